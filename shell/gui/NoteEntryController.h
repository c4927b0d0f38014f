#pragma once

#include "edit/NoteEntry.h"
#include "music/EntryState.h"

#include <QObject>
#include <functional>

class QKeyEvent;
class QLabel;
class QWidget;

// Note entry in the main window: keys typed into the inline editor in note mode, notes from the
// MIDI keyboard, the note palette's text and caret buttons, the note before the caret shown in
// `labcur`, and transposition of the editor's selected text, the selected lines or the whole
// score. It only turns those events into the note-entry functions and the editing commands.
namespace tunola {

class CaretSignLabel;
class DocumentSet;
class DocumentUi;
class EditingController;
class Language;
class ShortcutKeys;
class TransposeDialog;

class NoteEntryController : public QObject {
    Q_OBJECT
public:
    NoteEntryController(EditingController& editing, DocumentSet& set, DocumentUi& ui, Language& lang,
        EntryState& entry, ShortcutKeys& shortcuts, QWidget* window);

    // The keyboard style of the style box; "FreeInput" leaves every key to the editor.
    void setKeyStyle(KeyStyle style);
    KeyStyle keyStyle() const { return m_style; }
    // Whether keys typed into the editor now become notes: "Note" chosen and a note layout.
    bool noteMode() const;

    // A key pressed in the inline editor; true when note entry used it.
    bool keyPressed(QKeyEvent* e);
    // Note text from the MIDI keyboard: written at the caret while the editor is shown.
    void noteEntered(const NoteEntryAction& action);
    // A button of the note palette.
    void paletteButton(int button, bool shift);
    // The pitch panel: the editor's selected text (all of it when nothing is selected in it), or
    // the selected lines when the editor is closed.
    void transpose(int semitones);
    // The transposition window: the selected lines or the whole score, by a number of semitones.
    void transposeDialog();
    // When set, called with the transpose window instead of showing it modally (tests drive it and
    // close it with accept() or reject()).
    std::function<void(TransposeDialog&)> dialogOpened;

    CaretSignLabel* caretLabel() const { return m_label; }
    // For the status line: how full the bar under the caret is.
    QLabel* barLabel() const { return m_barLabel; }

Q_SIGNALS:
    // The value, octave or sharps/flats changed: the status line shows them again.
    void stateChanged();

private:
    void showCaretSign();
    void showBarFill();
    void readTimeSignature();
    void updateInputMethod();
    bool eventFilter(QObject* watched, QEvent* event) override;

    EditingController& m_editing;
    DocumentSet& m_set;
    DocumentUi& m_ui;
    Language& m_lang;
    EntryState& m_entry;
    ShortcutKeys& m_shortcuts;
    QWidget* m_window;
    KeyStyle m_style = KeyStyle::NumberKeys;
    CaretSignLabel* m_label = nullptr;
    QLabel* m_barLabel = nullptr;
    int m_jiepai = -1; // the time signature of the document being edited
    int m_lastAmount = 2;
};

} // namespace tunola
