/*
 * Connects the symbol palette panel and the font symbol window to document editing. Each panel
 * signal lands in one handler. The handler checks that the document is not locked and, for most
 * buttons, that the inline text box is open. It then writes into or takes out of the text box
 * selection, runs an Insert command through the action hook, or applies an edit result through
 * EditingController. The lock comes from the current document's settings, while the editor, layer
 * and last press come from EditingController's context. The font symbol window is made lazily and
 * returns its text through intoDoc, which commits the open edit first and follows any layer change
 * the insertion caused.
 */
#include "shell/gui/PaletteController.h"

#include "edit/PaletteCommands.h"
#include "edit/SymbolPalette.h"
#include "edit/widgets/FontSymbolWindow.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/PropertyPanelWidget.h"
#include "edit/widgets/SymbolPalettePanel.h"
#include "music/EntryState.h"
#include "render/PageRender.h"
#include "shell/core/FontFile.h"
#include "shell/core/Language.h"
#include "shell/gui/EditingController.h"
#include "store/DocumentSet.h"
#include "store/DocumentUi.h"

#include <QAction>
#include <QInputDialog>

namespace tunola {

PaletteController::PaletteController(EditingController& editing, DocumentSet& set, DocumentUi& ui,
    Language& lang, EntryState& entry, const QString& notationFont, QWidget* window)
    : QObject(window)
    , m_editing(editing)
    , m_set(set)
    , m_ui(ui)
    , m_lang(lang)
    , m_entry(entry)
    , m_window(window)
{
    // The panel's text lookup goes through the same Language object as this controller, so its
    // captions follow the same translation.
    m_panel = new SymbolPalettePanel(
        [this](const QString& key) { return m_lang.GetLangText(key); }, notationFont);
    // Presses and remove requests for palette buttons and for library signs arrive as separate
    // signals, so each handler only deals with its own kind of input.
    connect(m_panel, &SymbolPalettePanel::pressed, this, &PaletteController::buttonPressed);
    connect(m_panel, &SymbolPalettePanel::removeWanted, this, &PaletteController::buttonRemoved);
    connect(m_panel, &SymbolPalettePanel::signPressed, this, &PaletteController::signPressed);
    connect(m_panel, &SymbolPalettePanel::signRemoveWanted, this, &PaletteController::signRemoved);
    connect(m_panel, &SymbolPalettePanel::specialChosen, this, &PaletteController::specialChosen);
    // A group file that cannot be read is passed over and named, once.
    connect(m_panel, &SymbolPalettePanel::groupsSkipped, this, [this](const QStringList& files) {
        // The message names the files; a text that is no key is shown as it stands.
        m_ui.showMessage(QStringLiteral("Msg_Tips"),
            m_lang.GetLangText(QStringLiteral("Err_SignGroupSkipped"))
                .replace(QStringLiteral("[V]"), files.join(u' ')));
    });
}

void PaletteController::setSignFolder(const QString& folder) { m_panel->setSignFolder(folder); }

// The font symbol window is only retranslated once it exists; showFontSymbols retranslates it
// again each time it is shown.
void PaletteController::retranslate()
{
    m_panel->retranslate();
    if (m_fontSymbols)
        m_fontSymbols->retranslate();
}

// With no current document nothing counts as locked, so callers fall through to their own checks
// on the editing context.
bool PaletteController::locked() const { return m_set.hasCurrent() && m_set.current().settings().locked; }

// Shared gate for writing into the text box. A lock is reported before a missing or hidden editor,
// and each refusal shows its own message key and returns false so the caller just stops.
bool PaletteController::editorReady()
{
    if (locked()) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
        return false;
    }
    EditContext* ctx = m_editing.context();
    if (!ctx || !ctx->editor.visible) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_NoInTextBox"));
        return false;
    }
    return true;
}

// Page coordinates: lastPress wins when set, no document gives the fixed point 1500,1500, and
// otherwise the current page frame's top-left is moved by 600 on both axes, e.g. a frame at
// (720,720) gives (1320,1320).
QPointF PaletteController::insertPoint() const
{
    // Where the pointer last went down on the page; before any press, inside the frame's corner.
    EditContext* ctx = m_editing.context();
    if (ctx && ctx->lastPress)
        return *ctx->lastPress;
    if (!m_set.hasCurrent())
        return { 1500, 1500 };
    const Document& doc = m_set.current();
    const QRectF frame = pageFrame(doc.settings(), doc.picw(), doc.pich(), doc.CurPage);
    return frame.topLeft() + QPointF(600, 600);
}

// Three paths: 22 and 26 act on the document rather than the text box, a button with an Insert key
// runs that command, and every other button writes text into the open editor.
void PaletteController::buttonPressed(int button)
{
    if (button == 22 || button == 26) {
        if (!m_set.hasCurrent())
            return;
        if (locked()) {
            m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
            return;
        }
        // What the editor holds is stored first; a refused commit keeps the typing and stops here.
        if (!m_editing.finishEdit())
            return;
        // Cleared only after a successful commit, so both 22 and 26 start from an empty editor.
        m_editing.clearEditor();
        if (button == 22) {
            showFontSymbols();
            return;
        }
        // Inserting the ending may move the context to another layer. Comparing with the layer
        // read before apply detects that, and setLayer plus layerChosen bring the rest of the
        // window along.
        EditContext* ctx = m_editing.context();
        const int layer = ctx->CurLayer;
        m_editing.apply(insertPlainEnding(m_set.current(), *ctx, ctx->layerFont[LayerMore], insertPoint()));
        if (ctx->CurLayer != layer) {
            m_editing.setLayer(ctx->CurLayer);
            Q_EMIT m_editing.layerChosen(ctx->CurLayer);
        }
        return;
    }
    // A non-empty key means the button mirrors an Insert command; with no action hook, or no
    // action for the key, the press ends after the lock check.
    const QString key = paletteInsertKey(button);
    if (!key.isEmpty()) {
        if (locked()) {
            m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
            return;
        }
        if (QAction* a = action ? action(key) : nullptr)
            a->trigger();
        return;
    }
    if (!editorReady())
        return;
    LFTextBox& box = *m_editing.textBox();
    QString text;
    // The number comes from tupletAsked when set, otherwise from an editable list 2..12 whose
    // default index 4 is the entry 6. A cancelled dialog or a null mark from tupletRatioMark ends
    // the press.
    if (button == 88) {
        std::optional<QString> typed;
        if (tupletAsked) {
            typed = tupletAsked();
        } else {
            QStringList numbers;
            for (int i = 2; i <= 12; ++i)
                numbers << QString::number(i);
            bool ok = false;
            const QString t = QInputDialog::getItem(m_window, m_lang.GetLangText(QStringLiteral("ChgBeat")),
                m_lang.GetLangText(QStringLiteral("ChgBeat")), numbers, 4, true, &ok);
            if (ok)
                typed = t;
        }
        if (!typed)
            return;
        text = tupletRatioMark(*typed);
        if (text.isNull())
            return;
    } else {
        // Other buttons build their text from the current selection and the entry state's value; a
        // null result means the button has nothing to write.
        text = paletteInsertion(button, box.selText(), m_entry.value);
    }
    if (text.isNull())
        return;
    box.setSelText(text);
    // Focus returns to the text box so typing carries on after the click.
    box.setFocus();
}

// Removal is silent: unlike the press path, a hidden editor, a lock, an empty selection or a
// button with no removal character just returns without a message.
void PaletteController::buttonRemoved(int button)
{
    EditContext* ctx = m_editing.context();
    if (!ctx || !ctx->editor.visible || locked())
        return;
    LFTextBox& box = *m_editing.textBox();
    if (box.selLength() == 0 || paletteRemovalChar(button).isNull())
        return;
    box.setSelText(paletteRemoval(button, box.selText()));
    box.setFocus();
}

void PaletteController::signPressed(const Sign& sign)
{
    if (!editorReady())
        return;
    LFTextBox& box = *m_editing.textBox();
    EditContext* ctx = m_editing.context();
    // On the note layer, kinds 1 to 3 go through AddSplSign with the brackets signBrackets gives
    // for that kind. Kind 0 there, and kinds 0 to 3 on other layers, are written as plain text.
    // Any other kind writes nothing but still refocuses the box.
    if (ctx->CurLayer == LayerNote && sign.kind >= 1 && sign.kind <= 3) {
        const SignBrackets b = signBrackets(sign.kind);
        box.AddSplSign(sign.chars, b.open, b.close);
    } else if (sign.kind >= 0 && sign.kind <= 3) {
        box.setSelText(sign.chars);
    }
    box.setFocus();
}

void PaletteController::specialChosen(const QString& text)
{
    EditContext* ctx = m_editing.context();
    // Unlike editorReady, this also needs a chosen note, and it checks the editor before the lock,
    // so a hidden editor is reported even on a locked document.
    if (!ctx || !ctx->editor.visible || !ctx->noteChosen()) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_NoInTextBox"));
        return;
    }
    if (locked()) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
        return;
    }
    m_editing.textBox()->setSelText(text);
    m_editing.textBox()->setFocus();
}

void PaletteController::showFontSymbols()
{
    // Made once with m_window as parent and kept in m_fontSymbols; later calls only retranslate it
    // and bring it to the front. Its messages go through the document UI, and its IntoDoc requests
    // come back to intoDoc.
    if (!m_fontSymbols) {
        m_fontSymbols = new FontSymbolWindow(
            usableFonts().all, [](const QString& family) { return canDrawFont(family); },
            [this](const QString& key) { return m_lang.GetLangText(key); }, m_window);
        m_fontSymbols->message
            = [this](const QString& key) { m_ui.showMessage(QStringLiteral("Msg_Tips"), key); };
        connect(m_fontSymbols, &FontSymbolWindow::intoDocWanted, this, &PaletteController::intoDoc);
    }
    m_fontSymbols->retranslate();
    m_fontSymbols->show();
    m_fontSymbols->raise();
    m_fontSymbols->activateWindow();
}

void PaletteController::intoDoc(const QString& font, const QString& typed, bool vertical)
{
    EditContext* ctx = m_editing.context();
    if (!ctx || !m_set.hasCurrent())
        return;
    // A refused commit keeps the typing and inserts nothing.
    if (!m_editing.finishEdit())
        return;
    const int layer = ctx->CurLayer;
    // The size the editor writes in: marks of a symbol font are as large as the notes they go with.
    const double size = ctx->editor.fontSize > 0 ? ctx->editor.fontSize : ctx->layerFontSize[layer];
    const EditResult r = fontSymbolIntoDoc(
        m_set.current(), *ctx, font, size, fontSymbolText(typed, vertical), insertPoint());
    m_editing.apply(r);
    // Same layer follow-up as for button 26: the insertion may have switched the context's layer.
    if (ctx->CurLayer != layer) {
        m_editing.setLayer(ctx->CurLayer);
        Q_EMIT m_editing.layerChosen(ctx->CurLayer);
    }
    // Closes the window only when the insertion succeeded and produced a record above zero;
    // otherwise it stays open for another try.
    if (r.ok && r.record > 0 && m_fontSymbols)
        m_fontSymbols->close();
}

void PaletteController::signRemoved(const Sign& sign)
{
    EditContext* ctx = m_editing.context();
    // Only on the note layer, the one where signPressed uses AddSplSign; CancelSplSign takes the
    // sign's characters back out.
    if (!ctx || !ctx->editor.visible || locked() || ctx->CurLayer != LayerNote)
        return;
    m_editing.textBox()->CancelSplSign(sign.chars);
    m_editing.textBox()->setFocus();
}

} // namespace tunola
