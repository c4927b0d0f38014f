/*
 * Turns presses on the line tool box into rewrites of the inline editor's selected text. Each
 * press first passes editorReady, which checks that the document is not locked and the editor is
 * shown. After that, either a fixed rewrite runs through replaceSelection, or, for buttons 0 to 5,
 * the pop-up "pop1" picks an entry that lineEntry maps to a set of marks. Ending brackets (kinds 3
 * to 5) also change the context's PendingExp: setFF places a section label and setCFF clears one,
 * both before the editor's text changes. When set, the test hooks menuOpened and labelAsked answer
 * in place of the pop-up and the label window.
 */
#include "shell/gui/LineToolsController.h"

#include "edit/HouseLabel.h"
#include "edit/LineTools.h"
#include "edit/widgets/HouseSettingsDialog.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/ToolBoxPanel.h"
#include "render/Marks.h"
#include "shell/core/Language.h"
#include "shell/gui/EditingController.h"
#include "store/DocumentSet.h"
#include "store/DocumentUi.h"

#include <QAction>
#include <QFontDatabase>
#include <QKeySequence>
#include <QMenu>

namespace tunola {

namespace {

    // The marks of the two connections, by pop-up entry: whole, left half, right half.
    const char16_t* const kFirstLine[3] = { u"ZXCV", u"ZXCC", u"XXCV" };
    // Indexed by pop-up entries 0 to 2 for kind 1, as kFirstLine is for kind 0; entry 3 never
    // indexes either table.
    const char16_t* const kSecondLine[3] = { u"QWER", u"QWEE", u"WWER" };

} // namespace

LineToolsController::LineToolsController(
    EditingController& editing, DocumentSet& set, DocumentUi& ui, Language& lang, QWidget* window)
    : QObject(window)
    , m_editing(editing)
    , m_set(set)
    , m_ui(ui)
    , m_lang(lang)
    , m_window(window)
{
    // The panel is made without a parent; MainWindow puts it into its tool dock. Its captions come
    // through this lookup, which reads m_lang at the time of each call.
    m_panel = new ToolBoxPanel([this](const QString& key) { return m_lang.GetLangText(key); });
    connect(m_panel, &ToolBoxPanel::pressed, this, &LineToolsController::toolPressed);
    connect(m_panel, &ToolBoxPanel::removeWanted, this, &LineToolsController::toolRemoved);
    connect(m_panel, &ToolBoxPanel::timeSignatureWanted, this, &LineToolsController::addTimeSignature);
}

void LineToolsController::addEditItems(QMenu* edit, const MakeAction& make)
{
    // These Edit menu items skip the pop-up: both slur lines go straight to entry 0, the whole
    // line, and Anylines acts as a press on button 2.
    edit->addAction(make(QStringLiteral("No.1Legatolines"), [this] { lineEntry(0, 0); }, {}));
    edit->addAction(make(QStringLiteral("No.2Legatolines"), [this] { lineEntry(1, 0); }, {}));
    edit->addAction(make(QStringLiteral("Anylines"), [this] { toolPressed(2, {}); }, {}));
}

void LineToolsController::retranslate() { m_panel->retranslate(); }

bool LineToolsController::editorReady()
{
    // A locked document is refused before the editor is looked at, so its message wins when both
    // apply.
    if (m_set.hasCurrent() && m_set.current().settings().locked) {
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

void LineToolsController::replaceSelection(const std::function<QString(const QString&)>& rewrite)
{
    LFTextBox& box = *m_editing.textBox();
    const QString before = box.selText();
    const QString after = rewrite(before);
    if (after != before) {
        // The rewritten notes stay selected, so that another tool can go over them at once.
        const int start = qMin(box.selStart(), box.selStart() + box.selLength());
        box.setSelText(after);
        const int end = box.selStart();
        box.setSelection(start, end - start);
    }
    // Focus goes back to the editor whether or not the text changed.
    box.setFocus();
}

void LineToolsController::toolPressed(int button, QPoint at)
{
    // Buttons 12 to 14 open panels and need no editor, so they are handled before editorReady and
    // never show its messages.
    switch (button) {
    case 12:
        m_panel->timeSignaturePanel()->setVisible(!m_panel->timeSignaturePanel()->isVisible());
        return;
    case 13:
        Q_EMIT pitchPanelWanted();
        return;
    case 14:
        Q_EMIT midiImportWanted();
        return;
    default:
        break;
    }
    // A refused press still releases the button, so it does not stay down.
    if (!editorReady()) {
        m_panel->release(button);
        return;
    }
    switch (button) {
    case 2:
        replaceSelection([](const QString& s) { return lines3(s); });
        return;
    case 9:
        replaceSelection([](const QString& s) { return BHYY(s, true, QStringLiteral("!@#$")); });
        return;
    case 10:
        replaceSelection([](const QString& s) { return BHYY(s, true, QStringLiteral("#$!@")); });
        return;
    case 11:
        replaceSelection([](const QString& s) { return BHxian(s, true); });
        return;
    default:
        break;
    }
    // Any other button above 5, and any negative one, does nothing; 0 to 5 go on to the pop-up.
    if (button < 0 || button > 5)
        return;
    // "pop1": the whole line, the half that continues on the next line, the half that began on
    // the previous one.
    QMenu pop(m_window);
    pop.setObjectName(QStringLiteral("pop1"));
    const char* const entries[4] = { "LineComplete", "LineLeft", "LineRight", "Cancel" };
    for (int i = 0; i < 4; ++i) {
        QAction* a = pop.addAction(m_lang.GetLangText(QString::fromLatin1(entries[i])));
        // The entry index is stored in each action, so the answer maps back to 0 to 3 whatever the
        // translated captions are.
        a->setData(i);
    }
    int chosen = -1;
    // When a test has set menuOpened, its answer replaces the real menu.
    if (menuOpened) {
        chosen = menuOpened(pop);
    } else {
        // 100 twips below the pointer, as a menu under a button is placed.
        QAction* a = pop.exec(at + QPoint(0, 7));
        chosen = a ? a->data().toInt() : -1;
    }
    // The button is released before any rewrite, also when the menu is dismissed and chosen stays
    // -1.
    m_panel->release(button);
    // Entry 3 is passed on as well; lineEntry treats it as removing the marks of that kind.
    if (chosen >= 0)
        lineEntry(button, chosen);
}

void LineToolsController::lineEntry(int kind, int entry)
{
    // Checked again here because the Edit menu calls this directly, without going through
    // toolPressed.
    if (entry < 0 || entry > 3 || !editorReady())
        return;
    if (kind == 0 || kind == 1) {
        // For kinds 0 and 1, entries 0 to 2 take their marks from the table, while entry 3 strips
        // the slur marks with clines.
        const auto marks = kind == 0 ? kFirstLine : kSecondLine;
        if (entry == 3)
            replaceSelection([kind](const QString& s) {
                return clines(s, QString::fromUtf16(kind == 0 ? kFirstSlur : kSecondSlur));
            });
        else
            replaceSelection(
                [m = QString::fromUtf16(marks[entry])](const QString& s) { return lines(s, m); });
        return;
    }
    // Only the endings are left: kind 3 labelled "1.", kind 4 "2.", and kind 5 with a label typed
    // in the label window.
    if (kind < 3 || kind > 5)
        return;
    if (entry == 3) {
        toolRemoved(kind);
        return;
    }
    // The right half gets fixed marks and places no label, since its bracket began on an earlier
    // line.
    if (entry == 2) {
        replaceSelection([](const QString& s) { return lines(s, QStringLiteral("ttuy")); });
        return;
    }
    // Kind 5 gets an empty label, which makes setFF ask the label window for one.
    const QString label = kind == 3 ? QStringLiteral("1.") : kind == 4 ? QStringLiteral("2.") : QString();
    const QString glyph = kind == 3 ? QStringLiteral("`")
        : kind == 4                 ? QStringLiteral("~")
                                    : QStringLiteral("U");
    // The label is placed before the text is rewritten; a Cancel in the label window leaves both
    // alone.
    if (!setFF(label))
        return;
    // Entry 0 takes the complete ending marks and entry 1 the left half.
    const QString marks = entry == 0 ? endingMarksComplete() : endingMarksLeft();
    replaceSelection([marks, glyph](const QString& s) { return lines(s, marks, glyph); });
}

bool LineToolsController::setFF(const QString& label)
{
    EditContext* ctx = m_editing.context();
    LFTextBox& box = *m_editing.textBox();
    // The caret stands at the moving end of the selection: brackets inside it are not before it.
    const QString selected = box.selText();
    // Each 'r' in the selected text counts as one bracket inside the selection.
    const int inside = int(selected.count(u'r'));
    // Example: GetCurFF 5 with a forward selection holding 2 'r' gives before 3. A backward
    // selection (selLength below 0) subtracts nothing.
    const int before = box.GetCurFF() - (box.selLength() > 0 ? inside : 0);
    QString text;
    if (label.isEmpty()) {
        // A bracket written over itself shows its own label; a new one starts from the defaults.
        const QString stored = inside == 0 ? QString() : houseLabelAt(ctx->PendingExp, before);
        // labelAsked, when a test sets it, stands in for the dialog; both return nothing on
        // Cancel, and then no label is placed.
        const std::optional<QString> asked = labelAsked
            ? labelAsked(stored)
            : HouseSettingsDialog::ask(
                stored, ctx->layerFont[LayerMore], QFontDatabase::families(),
                QStringLiteral("Msg_InputHouseName"),
                [this](const QString& key) { return m_lang.GetLangText(key); }, m_window);
        if (!asked)
            return false;
        text = *asked;
    } else {
        SectionLabel s;
        s.label = label;
        // A fixed label goes through sectionLabelText as a SectionLabel with only its label set.
        text = sectionLabelText(s);
    }
    // Whether the selection held no bracket is passed on with the position and text, and the new
    // PendingExp replaces the old one.
    ctx->PendingExp = placeSectionLabel(ctx->PendingExp, before, text, inside == 0);
    return true;
}

void LineToolsController::setCFF()
{
    EditContext* ctx = m_editing.context();
    LFTextBox& box = *m_editing.textBox();
    // An empty editor has no bracket to clear.
    if (box.text().isEmpty())
        return;
    const QString selected = box.selText();
    const int inside = int(selected.count(u'r'));
    // The bracket whose start is selected, else the one the caret is in.
    int k = box.GetCurFF();
    // Example: GetCurFF 5 with 2 'r' selected forwards gives k = 5 - 2 + 1 = 4; with none selected
    // k stays 5.
    if (inside > 0)
        k = k - (box.selLength() > 0 ? inside : 0) + 1;
    ctx->PendingExp = tunola::setCFF(ctx->PendingExp, k);
}

void LineToolsController::toolRemoved(int button)
{
    if (!editorReady())
        return;
    switch (button) {
    case 0:
        replaceSelection([](const QString& s) { return clines(s, QStringLiteral("ZXCV")); });
        break;
    case 1:
        replaceSelection([](const QString& s) { return clines(s, QStringLiteral("QWER")); });
        break;
    case 2:
        replaceSelection([](const QString& s) { return clines3(s); });
        break;
    case 3:
    case 4:
    case 5:
        // setCFF reads the selection, so it must run before replaceSelection rewrites it.
        setCFF();
        replaceSelection([](const QString& s) { return clines(s, endingMarksComplete()); });
        break;
    case 9:
        replaceSelection([](const QString& s) { return BHYY(s, false, QStringLiteral("!@")); });
        break;
    case 10:
        replaceSelection([](const QString& s) { return BHYY(s, false, QStringLiteral("#$")); });
        break;
    case 11:
        replaceSelection([](const QString& s) { return BHxian(s, false); });
        break;
    default:
        break;
    }
}

void LineToolsController::addTimeSignature(int numerator, int denominator)
{
    if (!editorReady())
        return;
    // When timeSignatureGlyphs returns nothing for the pair, nothing is inserted.
    const QString glyphs = timeSignatureGlyphs(numerator, denominator);
    if (glyphs.isEmpty())
        return;
    LFTextBox& box = *m_editing.textBox();
    // Unlike replaceSelection, this replaces the selection with the glyphs but does not select
    // them afterwards.
    box.setSelText(glyphs);
    box.setFocus();
}

} // namespace tunola
