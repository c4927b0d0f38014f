/*
 * Joins one page view to per-document editing state. Each open document gets an EditContext
 * holding its selection, inline editor, text mode, layer fonts and undo ring. contextOf creates it
 * on demand, keyed by UndoRing::documentNumber. The floating text box with its OK and Cancel
 * buttons, the property panel and the menu actions call command functions that return an
 * EditResult. apply then shows the result's message, marks the document modified, redraws as asked
 * and refreshes the editor, panel and action states. forgetClosedDocuments must run after
 * documents close so their contexts and undo files go with them.
 */
#include "shell/gui/EditingController.h"

#include "edit/EditorText.h"
#include "edit/FontChoice.h"
#include "edit/LyricEntry.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "edit/RecordProperties.h"
#include "edit/SelectionCommands.h"
#include "edit/UndoCommands.h"
#include "edit/widgets/HistoryDialog.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/PropertyPanelWidget.h"
#include "shell/core/FontFile.h"
#include "shell/core/Language.h"
#include "shell/gui/PageView.h"
#include "shell/gui/SelectionController.h"
#include "store/DocumentSet.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <set>

namespace tunola {

namespace {
    // A twip is 1/1440 inch, so 15 twips per pixel means 96 pixels per inch for every editor
    // coordinate.
    constexpr double kTwipsPerPixel = 15;
    // More text than any score line holds: a paste beyond it is refused ("Err_StrTooLong").
    constexpr int kEditorCapacity = 60000;

    // Colours are kept as 0x00BBGGRR: 0x0000FF gives red 255. toBgr is the reverse and drops
    // alpha.
    QColor fromBgr(int32_t bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }
    int32_t toBgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
} // namespace

EditingController::EditingController(DocumentSet& set, PageViewer& view, DocumentUi& ui, Language& lang,
    const QString& workFolder, const QString& systemFont, QWidget* window)
    : QObject(window)
    , m_set(set)
    , m_view(view)
    , m_ui(ui)
    , m_lang(lang)
    , m_workFolder(workFolder)
    , m_systemFont(systemFont)
    , m_window(window)
    , m_zoom(view.zoom())
{
    QWidget* surface = m_view.surface();
    m_box = new LFTextBox(surface);
    m_box->setObjectName(QStringLiteral("txtTemp"));
    m_box->setTranslate([this](const QString& key) { return m_lang.GetLangText(key); });
    m_box->setInterfaceFont(systemFont);
    m_box->hide();
    // The filter lets eventFilter see the box's ShortcutOverride and focus events before the box
    // handles them.
    m_box->installEventFilter(this);
    m_box->setKeyHook([this](QKeyEvent* e) { return boxKey(e); });
    m_ok = new QToolButton(surface);
    m_cancel = new QToolButton(surface);
    m_ok->setObjectName(QStringLiteral("cmdEditOK"));
    m_cancel->setObjectName(QStringLiteral("cmdEditCancel"));
    for (QToolButton* b : { m_ok, m_cancel }) {
        // NoFocus keeps a click on OK or Cancel from taking focus from the box, so the undo ring's
        // editorFocusLost does not run before commit or cancel.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->hide();
    }
    connect(m_ok, &QToolButton::clicked, this, &EditingController::commit);
    connect(m_cancel, &QToolButton::clicked, this, &EditingController::cancel);
    connect(m_box, &LFTextBox::changed, this, &EditingController::boxChanged);
    connect(m_box, &LFTextBox::mouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) {
        // The middle button stores the text, as a quick alternative to Ctrl+Enter while writing notes.
        EditContext* ctx = context();
        if (b == Qt::MiddleButton && ctx && ctx->noteChosen())
            commit();
    });

    m_panel = new PropertyPanelWidget;
    m_panel->setTranslate([this](const QString& key) { return m_lang.GetLangText(key); });
    connect(m_panel, &PropertyPanelWidget::changeRequested, this, &EditingController::applyPanel);
    connect(m_panel, &PropertyPanelWidget::modeChosen, this, &EditingController::setMode);
    connect(m_panel, &PropertyPanelWidget::fontChosen, this, &EditingController::fontChosen);
    connect(m_panel, &PropertyPanelWidget::fontSizeChosen, this, &EditingController::fontSizeChosen);
    connect(m_panel, &PropertyPanelWidget::boldChosen, this, [this](bool on) { styleChosen("fb", on); });
    connect(m_panel, &PropertyPanelWidget::italicChosen, this, [this](bool on) { styleChosen("fi", on); });
    connect(m_panel, &PropertyPanelWidget::colourRequested, this, &EditingController::chooseFontColour);
    connect(m_panel, &PropertyPanelWidget::openLinkRequested, this, &EditingController::openLink);

    // The view reports each record's drawn box, so the selection's coordinates follow the current
    // layout.
    m_view.reportBox = [this](const RecordBox& b) {
        if (EditContext* ctx = context())
            ctx->selection.refresh(b.bh, b.x, b.y, b.w, b.h, b.angle, b.page);
    };
    connect(&m_view, &PageViewer::zoomChanged, this, &EditingController::zoomChanged);
    connect(&m_view, &PageViewer::pageDoubleClicked, this, [this](QPointF, Qt::MouseButton b) {
        // A double-click on a record opens it in the editor.
        EditContext* ctx = context();
        // Only a left double-click opens the editor, only with exactly one record selected, and
        // only when no editor is open yet.
        if (b == Qt::LeftButton && ctx && !ctx->editor.visible && ctx->selection.count() == 1)
            editRecord();
    });
    // Created before retranslate, which passes the call on to it when it exists.
    m_selectionTools = new SelectionController(*this, set, view, ui, lang, workFolder, window);
    retranslate();
}

EditingController::~EditingController()
{
    // The callback captures this; it is cleared so the view cannot call a destroyed controller.
    m_view.reportBox = nullptr;
    // Snapshots belong to open documents: they go with them.
    for (auto& [number, ctx] : m_contexts)
        ctx->undo.removeFiles();
}

EditContext* EditingController::context()
{
    if (!m_set.hasCurrent())
        return nullptr;
    return contextOf(m_set.current());
}

EditContext* EditingController::contextOf(Document& doc)
{
    // A new context starts with the panel's current mode and colour and the shared recent fonts,
    // so a newly opened document takes the user's latest choices.
    const int number = UndoRing::documentNumber(doc);
    auto it = m_contexts.find(number);
    if (it == m_contexts.end()) {
        auto ctx = std::make_unique<EditContext>(m_workFolder, number);
        ctx->setSystemFont(m_systemFont);
        ctx->mode = m_panel->mode();
        ctx->recentFonts = m_recentFonts;
        ctx->editor.foreColor = m_panel->colour();
        it = m_contexts.emplace(number, std::move(ctx)).first;
    }
    EditContext* ctx = it->second.get();
    // Zoom and twip scale are refreshed on every lookup, so the context of a document that was in
    // the background catches up when it is next used.
    ctx->ZoomX = ctx->ZoomY = m_view.zoom();
    ctx->twipsPerPixelX = ctx->twipsPerPixelY = kTwipsPerPixel;
    return ctx;
}

void EditingController::setActions(QAction* undo, QAction* redo, QAction* edit, QAction* del, QAction* clear)
{
    m_undo = undo;
    m_redo = redo;
    m_edit = edit;
    m_delete = del;
    m_clear = clear;
    // Any of the actions may be null; updateActions skips the null ones.
    updateActions();
}

void EditingController::retranslate()
{
    m_ok->setText(m_lang.GetLangText(QStringLiteral("OK")));
    m_cancel->setText(m_lang.GetLangText(QStringLiteral("Cancel")));
    m_ok->setToolTip(m_lang.GetLangText(QStringLiteral("Tip_EditOK")));
    m_cancel->setToolTip(m_lang.GetLangText(QStringLiteral("Tip_EditCancel")));
    m_panel->retranslate();
    if (m_selectionTools)
        m_selectionTools->retranslate();
}

double EditingController::viewHeight() const
{
    // The page height times the zoom; 0 when no document is open.
    return m_set.hasCurrent() ? m_set.current().pich() * m_view.zoom() : 0;
}

// ---- answers of the commands ----

void EditingController::apply(const EditResult& r)
{
    if (!r.message.isEmpty())
        m_ui.showMessage(r.message.caption, r.message.text);
    if (r.changed)
        m_set.markModified();
    // Editor and Nothing only repaint the surface; Page lays the page out again through redraw.
    switch (r.redraw) {
    case Redraw::Reload:
        // The store was replaced: everything is read again, as when the document was opened; it
        // still differs from its file.
        m_set.loaddata();
        m_set.markModified();
        break;
    case Redraw::Page:
        m_view.redraw();
        break;
    case Redraw::Editor:
    case Redraw::Nothing:
        m_view.surface()->update();
        break;
    }
    // Runs after every result, even one that changed nothing, so the box, panel and actions always
    // match the context.
    showEditor();
    showPanel();
    updateActions();
}

void EditingController::showEditor()
{
    EditContext* ctx = context();
    reportLyricCounts();
    if (!ctx || !ctx->editor.visible) {
        // Hiding the box while it has focus would leave focus nowhere useful, so focus moves to
        // the page surface.
        const bool hadFocus = m_box->hasFocus();
        m_box->hide();
        m_ok->hide();
        m_cancel->hide();
        if (hadFocus)
            m_view.surface()->setFocus();
        return;
    }
    const InlineEditor& e = ctx->editor;
    // m_syncing makes boxChanged ignore any changed signals these setters send, so values pushed
    // into the box are not read back as user edits.
    m_syncing = true;
    m_box->setFontName(e.fontName);
    m_box->setFontSize(e.fontSize);
    m_box->setFontBold(e.bold);
    m_box->setFontItalic(e.italic);
    m_box->setForeColor(uint32_t(e.foreColor));
    m_box->setBackColor(uint32_t(toBgr(m_paper)));
    // The text is replaced only when it differs, so a refresh keeps the box's own undo step and
    // caret; a replacement clears m_textUndone.
    if (m_box->text() != e.text) {
        m_box->setText(e.text);
        m_textUndone = false;
    }
    m_syncing = false;
    placeEditor();
    m_box->show();
    m_box->raise();
    m_ok->show();
    m_cancel->show();
    m_ok->raise();
    m_cancel->raise();
    m_box->setFocus();
    // These are what boxChanged restores when a later change goes past kEditorCapacity.
    m_savedText = m_box->text();
    m_savedCaret = m_box->selStart();
    // Keep the editor in sight.
    m_view.scrollArea()->ensureWidgetVisible(m_box, 20, 20);
}

void EditingController::placeEditor()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    const InlineEditor& e = ctx->editor;
    // Twips become pixels: a left of 1500 twips is 100 px. The box is at least 20×16 px, so an
    // empty editor stays visible.
    const QRect box(int(std::lround(e.left / kTwipsPerPixel)), int(std::lround(e.top / kTwipsPerPixel)),
        std::max(20, int(std::lround(e.width / kTwipsPerPixel))),
        std::max(16, int(std::lround(e.height / kTwipsPerPixel))));
    m_box->setGeometry(box);
    // OK's right edge meets the editor's; Cancel one button further left; both a little below.
    const QSize okSize = m_ok->sizeHint();
    const QSize cancelSize = m_cancel->sizeHint();
    // The buttons sit kEditorButtonGap twips below the box; QRect::bottom is the last row inside,
    // hence the +1.
    const int below = box.bottom() + 1 + int(std::lround(kEditorButtonGap / kTwipsPerPixel));
    m_ok->setGeometry(box.right() + 1 - okSize.width(), below, okSize.width(), okSize.height());
    m_cancel->setGeometry(m_ok->x() - cancelSize.width() - 2, below, cancelSize.width(), cancelSize.height());
}

void EditingController::readBox()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    InlineEditor& e = ctx->editor;
    // Commands read ctx->editor, not the box, so every command path calls readBox first.
    e.text = m_box->text();
    e.selStart = m_box->selStart();
    e.fontName = m_box->fontName();
    e.fontSize = m_box->fontSize();
    e.bold = m_box->fontBold();
    e.italic = m_box->fontItalic();
    e.foreColor = int32_t(m_box->foreColor());
    e.freeEdit = m_box->freeEdit();
}

void EditingController::boxChanged()
{
    if (m_syncing)
        return;
    m_textUndone = false;
    EditContext* ctx = context();
    if (!ctx || !ctx->editor.visible)
        return;
    // An over-long change is undone as a whole, back to the text and caret saved before it: a
    // paste reaching 60001 characters restores the earlier text.
    if (m_box->text().size() > kEditorCapacity) {
        m_syncing = true;
        m_box->setText(m_savedText);
        m_box->setSelection(m_savedCaret, 0);
        m_syncing = false;
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_StrTooLong"));
        return;
    }
    readBox();
    // After each change the editor's size is measured again and the box moved to match.
    GetTxtSize(*ctx, viewHeight());
    placeEditor();
    updateActions();
    reportLyricCounts();
}

void EditingController::reportLyricCounts()
{
    EditContext* ctx = context();
    // An invalid count gives an empty status line; statusText is emitted only when the line
    // changes, not on every key.
    const LyricCounts c = ctx && m_set.hasCurrent() ? lyricCounts(m_set.current(), *ctx) : LyricCounts {};
    const QString line = c.valid ? m_lang.GetLangText(QStringLiteral("Msg_LyricCounts"))
                                       .replace(QLatin1String("[V1]"), QString::number(c.syllables))
                                       .replace(QLatin1String("[V2]"), QString::number(c.notes))
                                 : QString();
    if (line != m_lyricStatus) {
        m_lyricStatus = line;
        Q_EMIT statusText(line);
    }
}

void EditingController::lyricsUnderLine()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // A notation line still in the editor is written first: the lyrics go under it.
    if (ctx->editor.visible) {
        readBox();
        // An editor with content is committed; an empty one goes through finishEdit, and a Cancel
        // answer there stops the command.
        if (!editorContent(ctx->editor.text).isEmpty())
            commit();
        else if (!finishEdit())
            return;
    }
    const EditResult r = LyricsUnderLine(m_set.current(), *ctx, viewHeight());
    if (r.ok) {
        // The hidden box still holds the line written before: the new verse starts empty, also for
        // the font choice, which reads the box.
        m_syncing = true;
        m_box->setText(QString());
        m_syncing = false;
        // setMode fills the font box again, now from the emptied box.
        setMode(ctx->mode);
        ctx->editor.text.clear();
    }
    apply(r);
    reportLyricCounts();
}

bool EditingController::boxKey(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Ctrl+Enter commits and Escape cancels; both keys are consumed.
    if (ctrl && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        commit();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    // What was there before this key: the editor's text comes back to it when the key overflows it.
    if (!ctrl && e->key() != Qt::Key_Z) {
        m_savedText = m_box->text();
        m_savedCaret = m_box->selStart();
        if (m_box->freeEdit())
            m_box->setFreeEdit(false);
    }
    // Other keys go to m_keyHook when one is set; without one the answer is false.
    return m_keyHook && m_keyHook(e);
}

bool EditingController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Keys the box edits with are its own, even where a menu item has them too (Delete,
            // the clipboard keys); Undo and Redo stay with the menu, which asks the box first.
            auto* k = static_cast<QKeyEvent*>(event);
            // Shift and the keypad flag are ignored, so Shift+Delete counts as Delete and
            // Ctrl+Shift+V as Ctrl+V.
            const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            const bool clipboard = mods == Qt::ControlModifier
                && (k->key() == Qt::Key_C || k->key() == Qt::Key_V || k->key() == Qt::Key_X
                    || k->key() == Qt::Key_A || k->key() == Qt::Key_Insert);
            // Accepting ShortcutOverride gives the key to the box instead of the menu: every key
            // without Ctrl or Alt, plus Ctrl+C, V, X, A and Insert. Ctrl+Z stays with the menu,
            // whose undo asks the box first.
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) || clipboard)
                event->accept();
            break;
        }
        case QEvent::FocusIn:
            // On focus the box may have its own text undo, so Undo is enabled.
            if (EditContext* ctx = context(); ctx && m_undo)
                m_undo->setEnabled(true);
            break;
        case QEvent::FocusOut:
            if (EditContext* ctx = context()) {
                // Losing focus is passed to the undo ring, and the actions follow its new state.
                ctx->undo.editorFocusLost();
                updateActions();
            }
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the box still receives every event.
    return QObject::eventFilter(watched, event);
}

void EditingController::showPanel()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    if (ctx->selection.isEmpty()) {
        m_panel->clearBoxes();
    } else {
        UpdatePropertyChecks(*ctx);
        m_panel->showPanel(ctx->panel);
        clsDB& db = m_set.current().tempdata();
        QUrl link;
        // The link comes from the record CurRecord in the temporary store; when there is no such
        // record the panel gets an empty URL.
        if (db.select(Selection::byBh(ctx->CurRecord)) && !db.isEOF()) {
            link = linkTarget(db.current());
        }
        m_panel->setLink(link);
        // The proportions come from the first selected record's extents.
        if (const SelectionEntry* first = ctx->selection.find(ctx->selection.records().value(0)))
            m_panel->setProportions(first->x2 - first->x1, first->y2 - first->y1);
    }
    if (ctx->editor.visible)
        m_panel->showFont(ctx->editor.fontName, ctx->editor.fontSize, ctx->editor.bold, ctx->editor.italic);
    m_panel->setMode(ctx->mode);
    // The layer is announced only when one is set (0 or more).
    if (ctx->CurLayer >= 0)
        Q_EMIT layerChosen(ctx->CurLayer);
}

void EditingController::updateActions()
{
    EditContext* ctx = context();
    // A locked document disables all five actions.
    const bool locked = m_set.hasCurrent() && m_set.current().settings().locked;
    const bool editing = ctx && ctx->editor.visible;
    if (m_undo)
        m_undo->setEnabled(ctx && !locked && (ctx->undo.canUndo() || (editing && m_box->canUndoText())));
    if (m_redo)
        m_redo->setEnabled(ctx && !locked && ctx->undo.canRedo());
    if (m_edit)
        m_edit->setEnabled(ctx && !locked && ctx->selection.count() == 1);
    if (m_delete)
        m_delete->setEnabled(ctx && !locked && !ctx->selection.isEmpty());
    if (m_clear)
        m_clear->setEnabled(ctx && !locked);
    Q_EMIT actionsUpdated();
}

void EditingController::refresh()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    showEditor();
    showPanel();
    fillFontBox();
    updateActions();
}

// ---- the page ----

void EditingController::zoomChanged(double zoom)
{
    // The editor stands in page-view twips: it follows the page to the new zoom.
    EditContext* ctx = context();
    if (ctx && ctx->editor.visible && m_zoom > 0) {
        // The editor's twip box scales by the zoom ratio: at 1.0 a left of 3000 twips becomes 4500
        // at 1.5. m_zoom > 0 guards the division.
        const double k = zoom / m_zoom;
        ctx->editor.left *= k;
        ctx->editor.top *= k;
        ctx->editor.width *= k;
        ctx->editor.height *= k;
        placeEditor();
    }
    m_zoom = zoom;
}

// ---- commands ----

void EditingController::commit()
{
    EditContext* ctx = context();
    if (!ctx || !ctx->editor.visible)
        return;
    // The last keystrokes are copied into the editor before it is committed.
    readBox();
    apply(commitEditor(m_set.current(), *ctx));
}

void EditingController::cancel()
{
    EditContext* ctx = context();
    if (!ctx || !ctx->editor.visible)
        return;
    ctx->editor.hide();
    // An empty result only refreshes the editor, panel and actions after hiding.
    apply({});
}

bool EditingController::finishEdit()
{
    EditContext* ctx = context();
    // true tells the caller that the editor is gone and it may go on; false means the user
    // cancelled.
    if (!ctx || !ctx->editor.visible)
        return true;
    readBox();
    if (!editorHasPendingEdit(*ctx)) {
        ctx->editor.hide();
        apply({});
        return true;
    }
    const Answer a = m_ui.ask(m_lang.GetLangText(QStringLiteral("Msg_Tips")),
        m_lang.GetLangText(QStringLiteral("Msg_EditBoxNotSave")), true);
    // Any answer other than Yes or No, such as closing the question, counts as Cancel.
    const PendingEditAnswer answer = a == Answer::Yes ? PendingEditAnswer::Yes
        : a == Answer::No                             ? PendingEditAnswer::No
                                                      : PendingEditAnswer::Cancel;
    const EditResult r = DoTxttemp(m_set.current(), *ctx, answer);
    apply(r);
    return r.ok;
}

void EditingController::commitEditedRecord() { commit(); }

void EditingController::clearEditor()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    ctx->editor.hide();
    ctx->CurRecord = -1;
    showEditor();
}

void EditingController::clearSelection()
{
    if (EditContext* ctx = context())
        ctx->selection.clear();
}

// contextOf creates the context if needed, so a snapshot works for any open document, not only the
// current one.
void EditingController::takeSnapshot(Document& doc) { undoSave(doc, *contextOf(doc)); }

void EditingController::forgetClosedDocuments()
{
    std::set<int> open;
    // Numbers of the documents still open; every context outside this set loses its undo files and
    // is erased.
    for (int i = 0; i < m_set.count(); ++i)
        open.insert(UndoRing::documentNumber(m_set.document(i)));
    for (auto it = m_contexts.begin(); it != m_contexts.end();) {
        if (open.count(it->first)) {
            ++it;
            continue;
        }
        it->second->undo.removeFiles();
        // erase returns the next iterator, so the loop stays valid while removing.
        it = m_contexts.erase(it);
    }
    refresh();
}

void EditingController::editRecord()
{
    EditContext* ctx = context();
    if (!ctx || !finishEdit())
        return;
    apply(EditRecord(m_set.current(), *ctx, viewHeight()));
    fillFontBox();
}

void EditingController::deleteRecords()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    apply(cmddelrecord(m_set.current(), *ctx));
}

void EditingController::clearLayer()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // Everything of a layer on the page goes at once: the user says so first, naming the layer.
    Document& doc = m_set.current();
    // The question is asked only when the document is unlocked and the layer has records on this
    // page; otherwise cmddelall runs directly and reports through its own result.
    if (!doc.settings().locked && doc.tempdata().select(Selection::layerOnPage(ctx->CurLayer, doc.CurPage))
        && !doc.tempdata().isEOF()) {
        static const char* const layers[] = { "TitlePart", "NotePart", "WordPart", "MorePart", "GroupPart" };
        QString question = m_lang.GetLangText(QStringLiteral("Msg_ClearLayerAsk"));
        // CurLayer is clamped to 0..4 to index the layer names: layer 1 uses the "NotePart" key.
        question.replace(QStringLiteral("[VAL]"),
            m_lang.GetLangText(QString::fromLatin1(layers[std::clamp(ctx->CurLayer, 0, 4)])));
        if (m_ui.ask(m_lang.GetLangText(QStringLiteral("Msg_Tips")), question, false) != Answer::Yes)
            return;
    }
    apply(cmddelall(doc, *ctx));
}

void EditingController::undo()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // The editor's own one-step undo comes first while it holds a change; a second Ctrl+Z goes on to
    // the document.
    if (ctx->editor.visible && m_box->canUndoText() && !m_textUndone) {
        m_box->undoText();
        m_textUndone = true;
        readBox();
        updateActions();
        return;
    }
    apply(undoCommand(m_set.current(), *ctx));
}

void EditingController::redo()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    apply(redoCommand(m_set.current(), *ctx));
}

void EditingController::history()
{
    EditContext* ctx = context();
    if (!ctx || !finishEdit())
        return;
    const EditResult kept = historyOpened(m_set.current(), *ctx);
    // A refused history shows its result through apply, and no dialog opens.
    if (!kept.ok) {
        apply(kept);
        return;
    }
    HistoryDialog dialog(
        [this](HistoryOrder order) {
            EditContext* c = context();
            return c ? historyEntries(*c, order) : QList<HistoryEntry> {};
        },
        [this](const QString& file) {
            if (EditContext* c = context())
                apply(historyLoad(m_set.current(), *c, file));
        },
        [this](const QString& key) { return m_lang.GetLangText(key); }, m_window);
    // At the right edge of the page area, a little below its top.
    dialog.adjustSize();
    const QPoint topRight = m_view.mapToGlobal(QPoint(m_view.width(), 0));
    // 1000 twips is 66 px (66.7 truncated) below the view's top, with the dialog 8 px in from the
    // view's right edge.
    dialog.move(topRight.x() - dialog.width() - 8, topRight.y() + int(1000 / kTwipsPerPixel));
    dialog.exec();
    // Looked up again after the modal dialog; afterwards the editor is closed and no record is
    // current.
    ctx = context();
    if (ctx) {
        ctx->editor.hide();
        ctx->CurRecord = -1;
    }
    m_view.redraw();
    refresh();
}

void EditingController::applyPanel()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // The panel's values go into ctx->panel before cmdPosChg reads them.
    m_panel->readPanel(ctx->panel);
    apply(cmdPosChg(m_set.current(), *ctx));
}

void EditingController::sendToSelection(const QList<QPair<QString, QString>>& changes)
{
    EditContext* ctx = context();
    // Changes are field/value pairs such as ("fs", "12"); with nothing selected nothing happens.
    if (!ctx || ctx->selection.isEmpty())
        return;
    apply(changeSelection(m_set.current(), *ctx, changes));
}

void EditingController::setLayer(int layer)
{
    EditContext* ctx = context();
    // Out-of-range layers, bounded by layerFont's size, and the current layer are ignored.
    if (!ctx || layer < 0 || layer >= int(ctx->layerFont.size()) || layer == ctx->CurLayer)
        return;
    ctx->CurLayer = layer;
    // Only while nothing is being typed: an open editor keeps the kind of text it holds.
    if (!ctx->editor.visible) {
        const TextMode mode = textModeForLayer(layer, ctx->mode);
        if (mode != ctx->mode)
            setMode(mode);
        m_panel->showFont(
            ctx->layerFont[layer], ctx->layerFontSize[layer], ctx->editor.bold, ctx->editor.italic);
    }
}

void EditingController::setMode(TextMode mode)
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    ctx->mode = mode;
    m_panel->setMode(mode);
    fillFontBox();
    if (ctx->editor.visible) {
        // The editor takes the box's font, and the swatch's colour for notes.
        readBox();
        // fillFontBox has just refreshed the panel, so the editor takes the font the panel now
        // shows.
        ctx->editor.fontName = m_panel->fontShown();
        if (mode == TextMode::Note)
            ctx->editor.foreColor = m_panel->colour();
        GetTxtSize(*ctx, viewHeight());
        showEditor();
    } else {
        // When not editing, focus goes back to the page.
        m_view.surface()->setFocus();
    }
}

void EditingController::fillFontBox()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // Trying every installed family takes a moment: once per run.
    if (!m_usableFontsRead) {
        const UsableFonts fonts = usableFonts();
        m_usableFonts = fonts.all;
        m_notationFonts = fonts.notationText;
        m_usableFontsRead = true;
    }
    const int layer = std::clamp(ctx->CurLayer, 0, 4);
    // The font shown is the editor's font while editing, else the note font on the note layer when
    // notes are chosen, else the layer's default.
    const QString shown = ctx->editor.visible     ? ctx->editor.fontName
        : layer == LayerNote && ctx->noteChosen() ? ctx->noteFont
                                                  : ctx->layerFont[layer];
    // Note mode lists only notation fonts, other modes list every usable font; the recent fonts
    // are one list shared by all documents.
    m_panel->setFontEntries(fontBoxEntries(ctx->mode, m_recentFonts,
                                ctx->mode == TextMode::Note ? m_notationFonts : m_usableFonts),
        shown);
    m_panel->showFont(shown, ctx->editor.visible ? ctx->editor.fontSize : ctx->layerFontSize[layer],
        ctx->editor.visible && ctx->editor.bold, ctx->editor.visible && ctx->editor.italic);
}

void EditingController::fontChosen(const QString& family)
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // Recent fonts are copied into the context and back, so all documents share one list.
    ctx->recentFonts = m_recentFonts;
    const FontChoice c = chooseFont(*ctx, family);
    m_recentFonts = ctx->recentFonts;
    // An ignored choice puts the system font back in the panel at size 0, with bold and italic as
    // the buttons already show.
    if (c.ignored) {
        m_panel->showFont(
            m_systemFont, 0, m_panel->boldButton()->isChecked(), m_panel->italicButton()->isChecked());
        return;
    }
    // The warning does not stop the choice.
    if (!canDrawFont(family))
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_NotTTFFont"));
    // While editing the editor takes the font; otherwise it goes to the selection as a change.
    if (c.applyToEditor) {
        m_box->setFontName(family);
        readBox();
        GetTxtSize(*ctx, viewHeight());
        showEditor();
        return;
    }
    sendToSelection(c.selectionChange);
}

void EditingController::fontSizeChosen(double points)
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // The layer's size is stored even while editing, so later text on that layer starts with it.
    ctx->layerFontSize[std::clamp(ctx->CurLayer, 0, 4)] = points;
    if (ctx->editor.visible) {
        m_box->setFontSize(points);
        readBox();
        GetTxtSize(*ctx, viewHeight());
        showEditor();
        return;
    }
    // A size of 12.5 is sent as ("fs", "12.5").
    sendToSelection({ { QStringLiteral("fs"), QString::number(points) } });
}

void EditingController::styleChosen(const char* field, bool on)
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    if (ctx->editor.visible) {
        // "fb" means bold; any other field means italic.
        if (QLatin1String(field) == QLatin1String("fb"))
            m_box->setFontBold(on);
        else
            m_box->setFontItalic(on);
        readBox();
        GetTxtSize(*ctx, viewHeight());
        showEditor();
        return;
    }
    sendToSelection(
        { { QString::fromLatin1(field), on ? QStringLiteral("true") : QStringLiteral("false") } });
}

void EditingController::chooseFontColour()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    const QColor chosen = QColorDialog::getColor(fromBgr(m_panel->colour()), m_window);
    // Cancelling the dialog gives an invalid colour, and nothing changes.
    if (!chosen.isValid())
        return;
    const int32_t bgr = toBgr(chosen);
    m_panel->setColour(bgr);
    // The colour is stored even without an open editor, so the next new text uses it.
    ctx->editor.foreColor = bgr;
    if (ctx->editor.visible) {
        m_box->setForeColor(uint32_t(bgr));
        return;
    }
    sendToSelection({ { QStringLiteral("fc"), QString::number(bgr) } });
}

void EditingController::chooseBackColour()
{
    const QColor chosen = QColorDialog::getColor(m_paper, m_window);
    if (!chosen.isValid())
        return;
    // The paper colour lives in the controller, not in a document; the view and the box are given
    // it.
    m_paper = chosen;
    m_view.paper = chosen;
    m_box->setBackColor(uint32_t(toBgr(chosen)));
    m_view.redraw();
}

void EditingController::openLink()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    clsDB& db = m_set.current().tempdata();
    if (!db.select(Selection::byBh(ctx->CurRecord)) || db.isEOF())
        return;
    const QUrl url = linkTarget(db.current());
    // An invalid link does nothing; a valid one opens only after a Yes.
    if (!url.isValid())
        return;
    // Only on the user's word, with the address in front of them.
    const QString question
        = m_lang.GetLangText(QStringLiteral("Msg_OpenLink")) + QStringLiteral("\n\n") + url.toDisplayString();
    if (m_ui.ask(m_lang.GetLangText(QStringLiteral("Msg_Tips")), question, false) == Answer::Yes)
        QDesktopServices::openUrl(url);
}

} // namespace tunola
