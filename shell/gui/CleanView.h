#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class QListWidget;
class QMainWindow;
class QShortcut;

// The clean page view ("Preview..."): the page alone in the main window, as it will print. The
// tool windows, tool bars, document tabs, page list and status line step aside; the page loses its
// rulers, margin frame and grid; a small panel that can be dragged anywhere turns pages, zooms,
// prints and ends the view.
namespace tunola {

class Language;
class PageViewer;

// The small panel: dragged with the left mouse button wherever it is not a button.
class CleanViewPanel : public QFrame {
    Q_OBJECT
public:
    explicit CleanViewPanel(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint m_grab;
    bool m_dragging = false;
};

class CleanView : public QObject {
    Q_OBJECT
public:
    // `aside` are the main window's own panels to hide besides its tool windows, tool bars and
    // status line (the document tabs, the page list). `pageList` turns the pages.
    CleanView(QMainWindow* window, PageViewer* view, QListWidget* pageList, QList<QWidget*> aside,
        const Language& lang, QObject* parent = nullptr);

    // Starts the view; nothing happens when it is already on.
    void start();
    // Ends it: everything that stepped aside comes back as it was.
    void end();
    bool isOn() const { return m_on; }

    void turnPage(int step); // -1 the page before, +1 the page after
    CleanViewPanel* panel() const { return m_panel; }
    QLabel* pageLabel() const { return m_pageLabel; }

    std::function<void()> print; // the panel's print button

private:
    void refreshPageLabel();

    QMainWindow* m_window;
    PageViewer* m_view;
    QListWidget* m_pageList;
    QList<QWidget*> m_aside;
    const Language& m_lang;
    CleanViewPanel* m_panel;
    QLabel* m_pageLabel;
    QShortcut* m_escape;
    bool m_on = false;
    // What stepped aside, to be shown again.
    QList<QPointer<QWidget>> m_hidden;
    bool m_rulers = true;
    bool m_frame = true;
    bool m_grid = false;
};

} // namespace tunola
