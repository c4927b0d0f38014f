/*
 * Ties the inline editor's text box, the property panel and the caret-sign label to the note-entry
 * functions. The constructor hooks the editor's key presses, filters the box's focus and show
 * events, and refreshes the caret sign and bar fill after each change, click or key release. Keys,
 * MIDI notes and palette buttons act on the shared EntryState, and `stateChanged` is emitted when
 * they report a change. Transposition works on the editor's text while the editor is shown;
 * otherwise it works through the editing commands on a copy of EntryState. `m_jiepai` is read from
 * the header when the box is shown and feeds the bar fill.
 */
#include "shell/gui/NoteEntryController.h"

#include "edit/BarCheck.h"
#include "edit/TransposeCommands.h"
#include "edit/widgets/CaretSignLabel.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/NoteTyping.h"
#include "edit/widgets/PropertyPanelWidget.h"
#include "edit/widgets/TransposeDialog.h"
#include "shell/core/Language.h"
#include "shell/gui/EditingController.h"
#include "store/DocumentSet.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace tunola {

NoteEntryController::NoteEntryController(EditingController& editing, DocumentSet& set, DocumentUi& ui,
    Language& lang, EntryState& entry, ShortcutKeys& shortcuts, QWidget* window)
    : QObject(window)
    , m_editing(editing)
    , m_set(set)
    , m_ui(ui)
    , m_lang(lang)
    , m_entry(entry)
    , m_shortcuts(shortcuts)
    , m_window(window)
{
    LFTextBox* box = m_editing.textBox();
    // The hook's result tells the editor whether note entry used the key; false leaves the key to
    // the editor.
    m_editing.setKeyHook([this](QKeyEvent* e) { return keyPressed(e); });
    // Focus, show and hide events of the box refresh the input method and caret sign, and a show
    // also rereads the time signature.
    box->installEventFilter(this);
    connect(box, &LFTextBox::changed, this, &NoteEntryController::showCaretSign);
    connect(box, &LFTextBox::mouseUp, this, &NoteEntryController::showCaretSign);
    // Keys the editor handles itself move the caret too (arrows, Home, End).
    connect(box, &LFTextBox::keyUp, this, &NoteEntryController::showCaretSign);
    connect(m_editing.panel(), &PropertyPanelWidget::modeChosen, this, [this] {
        updateInputMethod();
        showCaretSign();
    });

    m_barLabel = new QLabel;
    m_barLabel->setObjectName(QStringLiteral("labBarFill"));
    m_barLabel->setContentsMargins(8, 0, 8, 0);
    m_label = new CaretSignLabel;
    m_label->setToolTip(m_lang.GetLangText(QStringLiteral("Tip_CurSign")));
    // The label's delete works only while the editor is open, and it gives the focus back to the
    // text box.
    connect(m_label, &CaretSignLabel::deleteRequested, this, [this] {
        EditContext* ctx = m_editing.context();
        if (!ctx || !ctx->editor.visible)
            return;
        deleteCaretSign(*m_editing.textBox());
        m_editing.textBox()->setFocus();
        showCaretSign();
    });
}

// The style takes part in `noteMode`, so the input method must follow it.
void NoteEntryController::setKeyStyle(KeyStyle style)
{
    m_style = style;
    updateInputMethod();
}

bool NoteEntryController::noteMode() const
{
    // The panel shows the current document's choice; asking it makes no editing context early.
    return m_editing.panel()->mode() == TextMode::Note && m_style != KeyStyle::FreeInput;
}

bool NoteEntryController::keyPressed(QKeyEvent* e)
{
    EditContext* ctx = m_editing.context();
    // Without a context, with the editor hidden or outside note mode, the key goes back to the
    // editor unused.
    if (!ctx || !ctx->editor.visible || !noteMode())
        return false;
    const NoteEntryAction a = typeNoteKey(*m_editing.textBox(), *e, m_style, m_entry, m_shortcuts);
    if (a.stateChanged)
        Q_EMIT stateChanged();
    if (a.consumed)
        showCaretSign();
    return a.consumed;
}

void NoteEntryController::noteEntered(const NoteEntryAction& action)
{
    EditContext* ctx = m_editing.context();
    if (!ctx || !ctx->editor.visible)
        return;
    carryOut(*m_editing.textBox(), action, m_entry);
    showCaretSign();
}

void NoteEntryController::paletteButton(int button, bool shift)
{
    EditContext* ctx = m_editing.context();
    const bool open = ctx && ctx->editor.visible;
    // The button is handled even when the editor is closed (`open` false), so state buttons still
    // act. Text is written only when the editor is open and the action was consumed.
    const NoteEntryAction a = pressNoteButton(button, shift, open, m_entry);
    if (open && a.consumed) {
        carryOut(*m_editing.textBox(), a, m_entry);
        m_editing.textBox()->setFocus();
        showCaretSign();
    }
    // A note under the caret also counts as a change for the status line.
    if (a.stateChanged || a.caretNote.any())
        Q_EMIT stateChanged();
}

void NoteEntryController::transpose(int semitones)
{
    EditContext* ctx = m_editing.context();
    // No context or zero semitones does nothing.
    if (!ctx || semitones == 0)
        return;
    if (ctx->editor.visible) {
        // The line being edited is what the user looks at; the records behind it would be
        // written over by its text when it is stored.
        LFTextBox& box = *m_editing.textBox();
        const int start = box.selStart();
        const int length = box.selLength();
        if (length == 0)
            box.setSelection(0, int(box.units().items().size()) - 1);
        const TextTransposition done = transposeSelectedText(box, semitones, m_entry);
        // When a note leaves the range, the earlier selection comes back with a message;
        // `stateChanged` is still emitted.
        if (done == TextTransposition::OutOfRange) {
            box.setSelection(start, length);
            m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_NoteOutOfRange"));
        }
        box.setFocus();
        showCaretSign();
        Q_EMIT stateChanged();
        return;
    }
    // Lines on the page are not where the user types: what they are moved to leaves the value and
    // octave of the next typed note alone.
    EntryState untouched = m_entry;
    m_editing.applyResult(PitchUp(m_set.current(), *ctx, semitones, untouched));
}

void NoteEntryController::transposeDialog()
{
    EditContext* ctx = m_editing.context();
    // The open edit must be stored first. If finishEdit fails, no dialog opens.
    if (!ctx || !m_editing.finishEdit())
        return;
    Document& doc = m_set.current();
    int key = 0;
    // The key is the header's "diao" field, or 0 when there is no header row.
    if (doc.tempdata().select(Selection::header()) && !doc.tempdata().isEOF())
        key = doc.tempdata().fieldInt(QStringLiteral("diao"));
    TransposeDialog dialog([this](const QString& k) { return m_lang.GetLangText(k); }, !ctx->selection.isEmpty(),
        m_lastAmount, key, m_window);
    // With the hook set, the test closes the dialog, and its result is read afterwards.
    const int answer = dialogOpened ? (dialogOpened(dialog), dialog.result()) : dialog.exec();
    // Cancel, or neither key change nor semitones, returns before `m_lastAmount` is updated.
    if (answer != QDialog::Accepted || (!dialog.toKey() && dialog.semitones() == 0))
        return;
    // The context is fetched again after the dialog, and a null one stops the command.
    ctx = m_editing.context();
    if (!ctx)
        return;
    EntryState untouched = m_entry;
    // A key change leaves `m_lastAmount` as it was.
    if (dialog.toKey()) {
        m_editing.applyResult(transposeToKey(m_set.current(), *ctx, dialog.key(),
            dialog.keepSound() ? KeyChangeMode::KeepSound : KeyChangeMode::KeepDigits, dialog.wholeScore(),
            untouched));
        return;
    }
    // The amount is remembered and offered the next time the dialog opens.
    m_lastAmount = dialog.semitones();
    if (dialog.wholeScore())
        m_editing.applyResult(transposeDocument(m_set.current(), *ctx, dialog.semitones(), untouched));
    else
        m_editing.applyResult(PitchUp(m_set.current(), *ctx, dialog.semitones(), untouched));
}

void NoteEntryController::showCaretSign()
{
    EditContext* ctx = m_editing.context();
    LFTextBox* box = m_editing.textBox();
    // The label and the bar fill are emptied when there is no context, no chosen note or no open
    // editor.
    if (!ctx || !ctx->noteChosen() || !ctx->editor.visible) {
        m_label->showSign(QString(), QString(), 0);
        m_barLabel->clear();
        return;
    }
    m_label->showSign(caretSign(*box), box->fontName(), box->fontSize());
    showBarFill();
}

void NoteEntryController::showBarFill()
{
    const LFTextBox& box = *m_editing.textBox();
    // `pos` sums the text lengths of items 1 to the caret, skipping item 0. With lengths [x, 2, 1,
    // 3] and caret 2, pos is 3.
    int pos = 0;
    const std::vector<TextItem>& items = box.units().items();
    for (int i = 1; i <= box.units().caret() && i < int(items.size()); ++i)
        pos += int(items[i].text.size());
    // `m_jiepai` is -1 when the document had no header row.
    const BarFill fill = barFillAt(box.text(), pos, m_jiepai);
    if (!fill.known) {
        m_barLabel->clear();
        return;
    }
    // Up to 4 significant digits: 2.3333333 shows as "2.333".
    const auto beats = [](double v) { return QString::number(v, 'g', 4); };
    QString text = m_lang.GetLangText(QStringLiteral("BarFill"));
    text.replace(QStringLiteral("[V]"), beats(fill.filled));
    // [VAL] becomes the time signature, such as "3/4".
    text.replace(QStringLiteral("[VAL]"), QStringLiteral("%1/%2").arg(fill.beats).arg(fill.beatType));
    m_barLabel->setText(text);
    // Too long is a mistake; not yet full is a bar still being written.
    m_barLabel->setStyleSheet(fill.over() ? QStringLiteral("color: #c00000;")
            : fill.full()                 ? QStringLiteral("color: #207020;")
                                          : QString());
}

void NoteEntryController::readTimeSignature()
{
    // The value is reset first, so a missing document or header leaves -1.
    m_jiepai = -1;
    if (!m_set.hasCurrent())
        return;
    clsDB& db = m_set.current().tempdata();
    if (db.select(Selection::header()) && !db.isEOF())
        m_jiepai = db.fieldInt(QStringLiteral("jiepai"));
}

void NoteEntryController::updateInputMethod()
{
    // Note keys must arrive as keys, not as the input method's compositions.
    m_editing.textBox()->setImeMode(noteMode() ? LFTextBox::kImeOff : 0);
}

bool NoteEntryController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editing.textBox()
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::Show
            || event->type() == QEvent::Hide)) {
        if (event->type() == QEvent::Show)
            readTimeSignature();
        updateInputMethod();
        showCaretSign();
    }
    // The event is passed on to the base class in every case, so it is never swallowed here.
    return QObject::eventFilter(watched, event);
}

} // namespace tunola
