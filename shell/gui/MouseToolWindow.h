#pragma once

#include <QFrame>
#include <functional>

class QToolButton;

// The mouse tool window (`picmousesel`): a small panel over the page view with the pointer tools and
// the zoom commands (buttons 27..35). Hidden, it keeps following the pointer, so that it shows up
// where the pointer is when Esc or a right click with the zoom pointer brings it.
namespace tunola {

class MouseToolWindow : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFirst = 27, kLast = 35;
    explicit MouseToolWindow(QWidget* parent);

    // `LoadTips` for the buttons.
    void retranslate(const std::function<QString(const QString& key)>& tr);
    QToolButton* button(int number) const;
    // Moves to the point of the parent (only while hidden: a shown window stays where it is).
    void follow(QPoint inParent);
    void showAt(QPoint inParent);
    // The point of the parent it stands for: where the zoom buttons zoom about.
    QPoint anchor() const { return m_anchor; }

    static QString tipKey(int number);

Q_SIGNALS:
    void chosen(int number);

private:
    void place(QPoint inParent);

    QList<QToolButton*> m_buttons; // 27..35
    QPoint m_anchor;
};

} // namespace tunola
