#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QKeySequence;
class QMenu;
class QWidget;

// The tool box in the main window: the line tools rewrite the inline editor's selected text (a
// left click wraps the selected notes, a right click removes the marks), the pop-up menu "pop1"
// chooses a whole line or one of its halves, the time-signature panel inserts its glyphs, and the
// Edit menu repeats the slurs and the tuplet. Nothing reaches the store before the editor's text is
// committed.
namespace tunola {

class DocumentSet;
class DocumentUi;
class EditingController;
class Language;
class ToolBoxPanel;

class LineToolsController : public QObject {
    Q_OBJECT
public:
    using MakeAction
        = std::function<QAction*(const QString& key, std::function<void()> run, const QKeySequence&)>;
    LineToolsController(
        EditingController& editing, DocumentSet& set, DocumentUi& ui, Language& lang, QWidget* window);

    ToolBoxPanel* panel() const { return m_panel; }
    void addEditItems(QMenu* edit, const MakeAction& make);
    void retranslate();

    // A left press on tool button `button` (the pop-up kinds show "pop1" at `at`).
    void toolPressed(int button, QPoint at);
    // A right release: the marks of the button go from the selection.
    void toolRemoved(int button);
    // An entry of "pop1" (0 complete, 1 left half, 2 right half, 3 cancel) for a line kind (0, 1, 3,
    // 4, 5: the first and second connection, endings "1.", "2." and one with its own label).
    void lineEntry(int kind, int entry);
    // "AddTo" of the time-signature panel.
    void addTimeSignature(int numerator, int denominator);

    // Tests answer the pop-up menu and the label window here instead of a person.
    std::function<int(QMenu&)> menuOpened; // the chosen entry, -1 for none
    // The label window: the bracket's stored parameter text in, the new one out (nothing: Cancel).
    std::function<std::optional<QString>(const QString& stored)> labelAsked;

Q_SIGNALS:
    void pitchPanelWanted();
    void midiImportWanted();

private:
    // The editor is shown and the document may change; otherwise says why.
    bool editorReady();
    void replaceSelection(const std::function<QString(const QString&)>& rewrite);
    bool setFF(const QString& label);
    void setCFF();

    EditingController& m_editing;
    DocumentSet& m_set;
    DocumentUi& m_ui;
    Language& m_lang;
    QWidget* m_window;
    ToolBoxPanel* m_panel = nullptr;
};

} // namespace tunola
