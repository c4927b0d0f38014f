#pragma once

#include "edit/EditContext.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class QToolBar;

// The main window's tool bar: one button per command, each with its tooltip key; a button whose
// command cannot run now is disabled and its tooltip says why (no score, nothing to undo, nothing
// selected, a locked score). Buttons only run commands the menus have already.
namespace tunola {

class DocumentSet;
class EditingController;
class Language;

struct ToolBarParts {
    QMainWindow* window = nullptr;
    DocumentSet* documents = nullptr;
    EditingController* editing = nullptr;
    Language* lang = nullptr;
    std::function<QAction*(const QString& key)> action; // a menu command by its caption key
    std::function<void()> redrawPage;
};

class ToolBarCommands : public QObject {
    Q_OBJECT
public:
    ToolBarCommands(ToolBarParts parts, QToolBar* bar, QObject* parent);

    // Tooltips from the language again, with the reasons of the disabled buttons.
    void retranslate();
    // The enabled state of the buttons this bar owns, and every reason, after a change.
    void refresh();

    // Commands of their own (the others are the menus').
    void refreshPage(); // empty every drawing cache and draw the page again
    void finishEdit(); // store a pending edit and close the editor
    void toggleToolBox();
    // The pointer tool's button shows as pressed.
    void showTool(PointerTool tool);

    QList<QAction*> actions() const;

private:
    struct Button {
        QAction* action;
        QString tip;
        std::function<QString()> reason; // empty: available
    };
    void add(QToolBar* bar, QAction* a, const char* tip, std::function<QString()> reason);
    void showTip(const Button& b);
    QString documentReason() const;

    ToolBarParts m_parts;
    QList<Button> m_buttons;
    QAction* m_refresh = nullptr;
    QAction* m_finish = nullptr;
    QAction* m_toolBox = nullptr;
    QAction* m_tools[5] = {}; // by PointerTool
    bool m_showing = false;
};

} // namespace tunola
