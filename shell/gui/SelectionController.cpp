/*
 * Turns mouse, key and wheel input on the page view's surface into selection work. An event filter
 * and the view's pagePressed signal drive a small state machine (m_mode with m_pressed, m_moved,
 * m_pressAt and m_lastAt). On press it decides whether a drag will pan, move, resize, rotate or
 * draw a band, and on release it commits the result through EditingController::apply. It also
 * draws the selection overlay and the records being dragged, runs the Shift/Ctrl go-to chooser,
 * arrow-key nudges, the clipboard commands and the right-click menu, and keeps the pointer shape
 * in step with the tool. Most entry points first call context(), which copies the current tool
 * into the editing context.
 */
#include "shell/gui/SelectionController.h"

#include "edit/ClipboardCopy.h"
#include "edit/LineCarry.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "edit/SelectionOverlay.h"
#include "edit/widgets/GotoPanel.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/SelLayerDialog.h"
#include "render/PageRender.h"
#include "shell/core/Language.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/MouseToolWindow.h"
#include "shell/gui/PageView.h"
#include "store/DocumentSet.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tunola {

namespace {
    // How far the pointer travels before a press becomes a drag (surface pixels).
    constexpr double kDragDistance = 3;

    // The position of each key gives the layer index used by layerNames, by the go-to chooser and
    // by the layer dialog.
    const char* const kLayerKeys[kLayerCount]
        = { "TitlePart", "NotePart", "WordPart", "MorePart", "GroupPart" };

    // A turning arrow for the rotation handle, when the pointer folder has no "rotate.ico".
    QCursor rotateCursor()
    {
        QPixmap pm(24, 24);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Each stroke is drawn twice, a wide white one under a thin black one, so the arrow shows
        // on dark and light pages alike. The hot spot is the centre.
        for (const auto& [colour, width] :
            { std::pair { QColor(Qt::white), 4.0 }, { QColor(Qt::black), 1.6 } }) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 270 * 16);
            p.drawLine(QPointF(15.5, 3), QPointF(15.5, 8.5));
            p.drawLine(QPointF(15.5, 8.5), QPointF(10.5, 7.5));
        }
        return QCursor(pm, 12, 12);
    }

    // A magnifying glass with a plus or a minus, for the zoom tool when the pointer folder has none.
    QCursor zoomCursor(bool in)
    {
        QPixmap pm(24, 24);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The same two-pass outline as the rotate arrow is used. The hot spot (10, 10) is the lens
        // centre, and the vertical bar of the plus is drawn only for zooming in.
        for (const auto& [colour, width] :
            { std::pair { QColor(Qt::white), 4.0 }, { QColor(Qt::black), 1.6 } }) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
            p.drawLine(QPointF(15, 15), QPointF(21, 21));
            p.drawLine(QPointF(7, 10), QPointF(13, 10));
            if (in)
                p.drawLine(QPointF(10, 7), QPointF(10, 13));
        }
        return QCursor(pm, 10, 10);
    }
} // namespace

SelectionController::SelectionController(EditingController& editing, DocumentSet& set, PageViewer& view,
    DocumentUi& ui, Language& lang, const QString& workFolder, QWidget* window)
    : QObject(&editing)
    , m_editing(editing)
    , m_set(set)
    , m_view(view)
    , m_ui(ui)
    , m_lang(lang)
    , m_workFolder(workFolder)
    , m_window(window)
{
    QWidget* surface = m_view.surface();
    // Mouse tracking delivers moves with no button held, which hover needs to change the pointer
    // over handles.
    surface->setMouseTracking(true);
    // The filter receives moves, releases, keys and the wheel; presses arrive through pagePressed
    // instead.
    surface->installEventFilter(this);
    m_goto = new GotoPanel(m_view.scrollArea());
    m_popup = new QMenu(window);
    m_popup->setObjectName(QStringLiteral("mnupop2"));
    connect(m_popup, &QMenu::aboutToHide, this, [this] {
        // After the chosen item has run.
        QMetaObject::invokeMethod(this, &SelectionController::releasePopup, Qt::QueuedConnection);
    });
    // The overlay closure captures this, and the destructor clears it so the view does not call
    // into a destroyed controller.
    m_view.overlay = [this](QPainter& p) { drawOverlay(p); };
    connect(&m_view, &PageViewer::pagePressed, this, &SelectionController::pressed);
    m_mouseTools = new MouseToolWindow(m_view.scrollArea());
    connect(m_mouseTools, &MouseToolWindow::chosen, this, &SelectionController::mouseToolChosen);
    retranslate();
    // The starting pointer is "edit".
    setPointer(QStringLiteral("edit"));
}

void SelectionController::retranslate()
{
    m_mouseTools->retranslate([this](const QString& key) { return m_lang.GetLangText(key); });
}

SelectionController::~SelectionController() { m_view.overlay = nullptr; }

EditContext* SelectionController::context() const
{
    // The tool belongs to the page view, whichever document it shows.
    EditContext* ctx = m_editing.context();
    // A null context is passed on unchanged, and callers stop on it.
    if (ctx)
        ctx->tool = m_tool;
    return ctx;
}

bool SelectionController::editable() const
{
    return m_set.hasCurrent() && !m_set.current().settings().locked;
}

QPointF SelectionController::pageTwips(QPointF surfacePx) const
{
    // Surface pixels are divided by the zoom and scaled to twips. At zoom 2, 100 px covers half
    // the twips it covers at zoom 1.
    return surfacePx * kTwipsPerPixel / m_view.zoom();
}

HandleSizes SelectionController::handleSizes() const
{
    // Handles keep their size on the screen at every zoom: small ones are hard to catch at 50 %.
    return { 7 * kTwipsPerPixel, 11 * kTwipsPerPixel };
}

QStringList SelectionController::layerNames() const
{
    QStringList names;
    for (const char* key : kLayerKeys)
        names << m_lang.GetLangText(QString::fromLatin1(key));
    return names;
}

// ---- pointer ----

void SelectionController::setPointer(const QString& request)
{
    m_pointer.set(request);
    QWidget* surface = m_view.surface();
    // A non-custom kind is cast straight to a Qt::CursorShape.
    if (m_pointer.kind() != MousePointer::kCustom) {
        surface->setCursor(QCursor(Qt::CursorShape(m_pointer.kind())));
        return;
    }
    const QString icon = m_pointer.icon();
    // A custom icon is looked up under MICO in the program folder first. Only when that file is
    // missing are the drawn or stock cursors used, chosen by the icon name's prefix; for example,
    // "zoomout.ico" gives the magnifier with a minus.
    const QString file = m_view.programFolder + QStringLiteral("/MICO/") + icon;
    if (QFileInfo::exists(file)) {
        surface->setCursor(QCursor(QPixmap(file)));
    } else if (icon.startsWith(QLatin1String("rotate"), Qt::CaseInsensitive)) {
        surface->setCursor(rotateCursor());
    } else if (icon.startsWith(QLatin1String("move"), Qt::CaseInsensitive)) {
        // The hand is closed while a pan runs, which is why pressed sets m_mode before calling
        // setPointer.
        surface->setCursor(m_mode == Mode::Pan ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    } else if (icon.startsWith(QLatin1String("zoom"), Qt::CaseInsensitive)) {
        surface->setCursor(zoomCursor(!icon.startsWith(QLatin1String("zoomout"), Qt::CaseInsensitive)));
    } else {
        surface->setCursor(Qt::CrossCursor);
    }
}

QString SelectionController::toolPointer() const
{
    switch (m_tool) {
    case PointerTool::Select:
        return QStringLiteral("default");
    case PointerTool::Text:
        return QStringLiteral("edit");
    case PointerTool::FreeSelect:
        return QStringLiteral("select");
    case PointerTool::Pan:
        return QStringLiteral("move.ico");
    case PointerTool::Zoom:
        return QStringLiteral("zoomin.ico");
    }
    // Reached only for a tool value outside the cases above.
    return QStringLiteral("default");
}

void SelectionController::setTool(PointerTool tool)
{
    // The window offers tools: once one is chosen, anywhere, it has done its work.
    m_mouseTools->hide();
    m_tool = tool;
    // context() is called here for its effect of copying the new tool into the editing context.
    context();
    setPointer(toolPointer());
    Q_EMIT toolChanged(tool);
}

void SelectionController::finishEditAndSelect()
{
    // This stops when there is no context or document, or when the inline edit refuses to end.
    // Otherwise the editor is closed and the band tool is taken.
    if (!context() || !m_set.hasCurrent() || !m_editing.finishEdit())
        return;
    m_editing.clearEditor();
    setTool(PointerTool::FreeSelect);
    m_editing.refresh();
}

QPoint SelectionController::inMouseToolParent(QPointF surfacePoint) const
{
    return m_view.surface()->mapTo(m_mouseTools->parentWidget(), surfacePoint.toPoint());
}

void SelectionController::toggleMouseTools()
{
    if (m_mouseTools->isVisible())
        m_mouseTools->hide();
    else
        m_mouseTools->showAt(m_mouseTools->anchor());
}

void SelectionController::zoomAt(bool in, QPoint surfacePoint)
{
    const QString refused = in ? m_view.zoomIn(surfacePoint) : m_view.zoomOut(surfacePoint);
    if (!refused.isEmpty())
        Q_EMIT m_view.zoomRefused(refused);
}

void SelectionController::mouseToolChosen(int button)
{
    // The anchor is in the coordinates of the tool window's parent; the zoom buttons zoom about
    // that point on the surface.
    const QPoint about = m_view.surface()->mapFrom(m_mouseTools->parentWidget(), m_mouseTools->anchor());
    // Ids as handled here: 27 text tool, 28 select tool and 30 pan tool; 31 only hides the window;
    // 29 ends editing and takes the band tool; 32 and 33 zoom in and out; 34 zooms automatically;
    // 35 gives actual size. Any other id is ignored.
    switch (button) {
    case 27:
    case 28:
    case 30:
    case 31:
        m_mouseTools->hide();
        if (button != 31)
            setTool(button == 27 ? PointerTool::Text : button == 28 ? PointerTool::Select : PointerTool::Pan);
        break;
    case 29:
        m_mouseTools->hide();
        finishEditAndSelect();
        break;
    case 32:
    case 33:
        zoomAt(button == 32, about);
        break;
    case 34:
        m_view.zoomAuto();
        break;
    case 35:
        // Actual size, the page back at its home place.
        m_view.setZoom(1);
        m_view.scrollArea()->horizontalScrollBar()->setValue(0);
        m_view.scrollArea()->verticalScrollBar()->setValue(0);
        m_view.layoutRulers();
        break;
    default:
        break;
    }
}

void SelectionController::hover(QPointF at)
{
    // The tool window is told of every move so it can follow the pointer.
    m_mouseTools->follow(inMouseToolParent(at));
    EditContext* ctx = context();
    if (!ctx || !m_set.hasCurrent())
        return;
    // The handles are the selecting tools': the zoom, pan and band pointers stay what they are.
    const bool selecting = m_tool == PointerTool::Select || m_tool == PointerTool::Text;
    // Handles count only on an editable document, so a locked one never shows resize or rotate
    // pointers.
    const int handle = editable() && selecting
        ? HitHandle(ctx->selection, viewTwips(at), m_set.current().CurPage, m_view.zoom(), handleSizes())
        : HandleNone;
    if (handle == HandleRotate) {
        setPointer(QStringLiteral("rotate.ico,tmp"));
    } else if (handle != HandleNone) {
        setPointer(QStringLiteral("%1,tmp").arg(handlePointerShape(handle)));
    } else if (m_pointer.temporary()) {
        setPointer(QStringLiteral("back"));
    }
}

// ---- mouse ----

bool SelectionController::eventFilter(QObject* watched, QEvent* event)
{
    // Only the page surface's events are handled; all others go to the base filter.
    if (watched != m_view.surface())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        moved(e->position(), e->buttons(), e->modifiers());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        released(e->position(), e->button(), e->modifiers());
        break;
    }
    case QEvent::KeyPress:
        // A consumed key returns true and so never reaches the surface; any other key passes on.
        if (keyPressed(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease:
        if (keyReleased(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // Shift with the wheel steps the page chooser; Ctrl with the wheel zooms, as everywhere.
        if (m_chooser.mode() == GotoChooser::Mode::Page && (e->modifiers() & Qt::ShiftModifier)) {
            // The horizontal delta is used when there is no vertical one. A negative notch, a
            // wheel turned towards the user, steps to the next page.
            const int notch = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
            if (notch != 0) {
                m_chooser.step(notch < 0 ? 1 : -1, int(m_set.pageCaptions().size()), kLayerCount);
                showChooser();
            }
            // With Shift held and the page chooser running, the wheel event is always consumed,
            // even at zero delta, so the view does not scroll.
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // Losing focus abandons the chooser and hides its panel without choosing anything.
        m_chooser.end();
        m_goto->hide();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SelectionController::pressed(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    EditContext* ctx = context();
    if (!ctx || !m_set.hasCurrent())
        return;
    // These fields are the drag state that moved and released read; they are set before any branch
    // so each path starts clean.
    m_pressed = true;
    m_moved = false;
    m_mode = Mode::None;
    m_pressAt = m_lastAt = at;
    // A press on the page elsewhere puts the mouse tool window away, as a click beside a menu does.
    if (button != Qt::RightButton)
        m_mouseTools->hide();
    if (button == Qt::MiddleButton) {
        m_mode = Mode::Pan;
        setPointer(QStringLiteral("move.ico"));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (m_tool == PointerTool::Zoom) {
        m_pressed = false;
        // With the zoom tool a click zooms in and Ctrl+click zooms out, about the pointer.
        // m_pressed is cleared so the release does nothing more.
        zoomAt(!(mods & Qt::ControlModifier), at.toPoint());
        return;
    }
    if (m_tool == PointerTool::Pan) {
        m_mode = Mode::Pan;
        setPointer(toolPointer()); // the closed hand while the page is held
        return;
    }
    // An open text editor must end first; if it refuses, the press is dropped.
    if (ctx->editor.visible && !m_editing.finishEdit()) {
        m_pressed = false;
        return;
    }
    Document& doc = m_set.current();
    const QPointF page = pageTwips(at);
    ctx->lastPress = page;
    if (m_tool == PointerTool::FreeSelect) {
        // The band tool draws a band wherever it starts, over records too.
        m_mode = Mode::Band;
        return;
    }
    // The tests run in order: a handle of the selection, then the selection itself, then any
    // record, then empty page. The first hit decides the drag mode.
    m_handle = editable()
        ? HitHandle(ctx->selection, viewTwips(at), doc.CurPage, m_view.zoom(), handleSizes())
        : HandleNone;
    if (m_handle != HandleNone) {
        m_mode = m_handle == HandleRotate ? Mode::Rotate : Mode::Resize;
        return;
    }
    if (HitEntry(ctx->selection, viewTwips(at), doc.CurPage, m_view.zoom()) >= 0) {
        // On the selection: a drag moves it; a click without a drag picks (at the release).
        m_mode = Mode::Move;
        m_wasSelected = true;
        return;
    }
    // Ctrl wins over Shift when both are held.
    const ClickShift shift = (mods & Qt::ControlModifier) ? ClickShift::Ctrl
        : (mods & Qt::ShiftModifier)                      ? ClickShift::Shift
                                                          : ClickShift::None;
    if (pickRecord(doc, *ctx, page.x(), page.y(), shift) != 0) {
        // A record not selected yet is selected at once, so that the same press can drag it.
        m_editing.apply(readcurrecord(doc, *ctx, page.x(), page.y(), shift, m_editing.viewHeight()));
        m_mode = Mode::Move;
        m_wasSelected = false;
        return;
    }
    m_mode = Mode::Click; // a drag turns it into a rubber band
}

void SelectionController::moved(QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    EditContext* ctx = context();
    // Moves with no button update the hover pointer. Moves with a button but no press of ours are
    // ignored.
    if (!m_pressed || buttons == Qt::NoButton || !ctx) {
        if (buttons == Qt::NoButton)
            hover(at);
        return;
    }
    // A pan works with any button, so the middle-button pan is handled before the left-button
    // check.
    if (m_mode == Mode::Pan) {
        QScrollArea* area = m_view.scrollArea();
        // m_lastAt is not updated while panning. The surface scrolls under the pointer, so the
        // offset from m_lastAt measures only the travel not yet scrolled.
        const QPointF travel = at - m_lastAt;
        // The surface moves under the pointer: its own coordinates shift with the scroll.
        area->horizontalScrollBar()->setValue(
            area->horizontalScrollBar()->value() - int(std::lround(travel.x())));
        area->verticalScrollBar()->setValue(
            area->verticalScrollBar()->value() - int(std::lround(travel.y())));
        return;
    }
    if (!(buttons & Qt::LeftButton) || m_mode == Mode::None)
        return;
    if (!m_moved) {
        // Nothing happens until the pointer is kDragDistance pixels from the press, so a shaky
        // click stays a click. At 2 px away it is still a click; at 3 px the drag starts.
        if (QLineF(m_pressAt, at).length() < kDragDistance)
            return;
        m_moved = true;
        // On the first real move, a click on empty page becomes a band. Move, resize and rotate
        // start a drag on an editable document, and on a locked one the press becomes inert.
        if (m_mode == Mode::Click)
            m_mode = Mode::Band;
        else if (m_mode != Mode::Band && editable()) // the band tool's band is drawn as it is
            startDrag();
        else if (m_mode != Mode::Band)
            m_mode = Mode::None;
    }
    // The travel is measured from the previous move, so each call drags by the increment,
    // converted to twips at the current zoom.
    const QPointF travel = (at - m_lastAt) * kTwipsPerPixel / m_view.zoom();
    m_lastAt = at;
    switch (m_mode) {
    case Mode::Move:
        // Shift holds the selection to its line, Ctrl to its column.
        DragEntries(ctx->selection, kAllEdges, (mods & Qt::ShiftModifier) ? 0 : travel.x(),
            (mods & Qt::ControlModifier) ? 0 : travel.y(), true);
        break;
    case Mode::Resize:
        DragEntries(ctx->selection, edgesOfHandle(m_handle), travel.x(), travel.y(), false);
        break;
    case Mode::Rotate:
        // Rotation follows the pointer's absolute position on the page, not the increment.
        RotateEntries(ctx->selection, pageTwips(at));
        break;
    default:
        break;
    }
    // The repaint lets drawOverlay show the new positions and the band.
    m_view.surface()->update();
}

void SelectionController::startDrag()
{
    EditContext* ctx = context();
    Document& doc = m_set.current();
    // m_moving holds the records drawn over the page during the drag; riders are appended as they
    // are found.
    m_moving = selectedRecords(doc, *ctx);
    QList<int> chosen = ctx->selection.records();
    // A moved notation line takes its lyrics and marks along (Alt: the line alone); they are shown
    // moving with it.
    m_riders.clear();
    // Alt is read from the application when the drag starts, not at the press.
    if (m_mode == Mode::Move && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier)) {
        LineCarry carry;
        carry.capture(doc, chosen, chosen);
        // The loop walks a copy of the selected lines, because chosen grows as riders are added.
        const QList<int> lines = chosen;
        for (int line : lines) {
            for (int rider : carry.carriedBy(line)) {
                m_riders.insert(rider, line);
                // A rider is drawn moving only when moveto reaches it (returns 1). It is hidden
                // from the page in either case.
                if (doc.moveto(rider) == 1)
                    m_moving.push_back(doc.tempdata().current());
                chosen << rider;
            }
        }
    }
    // The page without the dragged records; they are drawn over it from their draw lists.
    m_view.showWithout([chosen](int bh) { return chosen.contains(bh); });
}

void SelectionController::endDrag()
{
    m_moving.clear();
    m_riders.clear();
    m_mode = Mode::None;
}

void SelectionController::released(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (!m_pressed)
        return; // a release without a press on the page (a double-click's second half, a dialog's)
    m_pressed = false;
    EditContext* ctx = context();
    // Mode and moved are copied and reset first, so every return below leaves the state idle.
    const Mode mode = m_mode;
    const bool moved = m_moved;
    m_mode = Mode::None;
    m_moved = false;
    if (!ctx || !m_set.hasCurrent())
        return;
    if (button == Qt::MiddleButton || mode == Mode::Pan) {
        // Any pan ends here, and the tool's own pointer returns.
        setPointer(toolPointer());
        return;
    }
    if (button == Qt::RightButton && m_tool == PointerTool::Zoom) {
        // With the zoom tool a right click opens the mouse tool window at the pointer instead of
        // the menu.
        m_mouseTools->showAt(inMouseToolParent(at));
        return;
    }
    if (button == Qt::RightButton) {
        // A record under the pointer that is not selected yet is what the menu is about.
        Document& doc = m_set.current();
        const QPointF page = pageTwips(at);
        if (HitEntry(ctx->selection, viewTwips(at), doc.CurPage, m_view.zoom()) < 0
            && pickRecord(doc, *ctx, page.x(), page.y(), ClickShift::None) != 0) {
            // If the open editor refuses to end, no menu opens.
            if (ctx->editor.visible && !m_editing.finishEdit())
                return;
            m_editing.apply(
                readcurrecord(doc, *ctx, page.x(), page.y(), ClickShift::None, m_editing.viewHeight()));
        }
        preparePopup();
        // The menu opens at the pointer in global coordinates; releasePopup resets the enabled
        // states once it closes.
        m_popup->popup(m_view.surface()->mapToGlobal(at.toPoint()));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    switch (mode) {
    case Mode::Move:
    case Mode::Resize:
    case Mode::Rotate:
        // A real drag commits through ApplySelection, with Alt passed as its flag. A click without
        // a drag on an already selected record picks below. A record selected at the press needs
        // nothing more.
        if (moved) {
            endDrag();
            m_editing.apply(ApplySelection(m_set.current(), *ctx, bool(mods & Qt::AltModifier)));
        } else if (mode == Mode::Move && m_wasSelected) {
            // A click on the selection, which may hold records of other layers (a band takes every
            // layer): the record under the pointer is picked from any layer. A plain click keeps it
            // alone; Shift or Ctrl take it out.
            if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
                ctx->selection.clear();
            clickAt(at, Qt::ControlModifier);
        }
        break;
    case Mode::Band:
        bandEnded(at, mods);
        // The band tool is for one band: the pointer goes back to selecting.
        if (m_tool == PointerTool::FreeSelect)
            setTool(PointerTool::Select);
        break;
    case Mode::Click:
        clickAt(at, mods);
        break;
    default:
        break;
    }
    // Each left-button path ends with m_moving empty, so no dragged records are drawn over the
    // page afterwards.
    m_moving.clear();
    m_view.surface()->update();
}

void SelectionController::clickAt(QPointF at, Qt::KeyboardModifiers mods)
{
    EditContext* ctx = context();
    const ClickShift shift = (mods & Qt::ControlModifier) ? ClickShift::Ctrl
        : (mods & Qt::ShiftModifier)                      ? ClickShift::Shift
                                                          : ClickShift::None;
    const QPointF page = pageTwips(at);
    m_editing.apply(readcurrecord(m_set.current(), *ctx, page.x(), page.y(), shift, m_editing.viewHeight()));
}

void SelectionController::bandEnded(QPointF at, Qt::KeyboardModifiers mods)
{
    EditContext* ctx = context();
    // Normalising keeps a band dragged up or left a positive rectangle; both corners are then
    // turned into twips.
    const QRectF bandPx = QRectF(m_pressAt, at).normalized();
    const QRectF band(pageTwips(bandPx.topLeft()), pageTwips(bandPx.bottomRight()));
    BandModifier mod = BandModifier::None;
    std::optional<LayerChoice> choice;
    // Ctrl alone gives a Ctrl band. Shift, with or without Ctrl, first asks which layers to take;
    // a cancelled dialog leaves the choice empty and getselect gets null.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier)) {
        mod = BandModifier::Ctrl;
    } else if (mods & Qt::ShiftModifier) {
        mod = BandModifier::Shift;
        choice = askLayers();
    }
    const SelectOutcome out = getselect(m_set.current(), *ctx, band, mod, choice ? &*choice : nullptr);
    m_editing.apply(out.result);
    // getselect may ask for the banded area to be copied as a picture, which uses the pixel
    // rectangle.
    if (out.copyArea)
        copyArea(bandPx);
}

std::optional<LayerChoice> SelectionController::askLayers()
{
    // When chooseLayers is set, it is used instead of the dialog.
    if (chooseLayers)
        return chooseLayers();
    EditContext* ctx = context();
    // The dialog starts at the current layer, or at 1 when there is no context.
    std::optional<LayerChoice> choice = SelLayerDialog::ask(
        ctx ? ctx->CurLayer : 1, layerNames(), [this](const QString& key) { return m_lang.GetLangText(key); },
        m_window);
    // The keys go back to the page, so that the Ctrl+C that usually follows copies what was chosen;
    // without a window manager to hand it back, the main window would not even be active.
    if (m_window)
        m_window->activateWindow();
    m_view.surface()->setFocus(Qt::ActiveWindowFocusReason);
    return choice;
}

// ---- keys ----

bool SelectionController::keyPressed(QKeyEvent* e)
{
    EditContext* ctx = context();
    if (!ctx || !m_set.hasCurrent())
        return false;
    const int key = e->key();
    const bool arrow
        = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // This records whether Esc began on the page with the editor closed, so the release can tell
    // it apart from the Esc that closed the editor.
    if (!e->isAutoRepeat() && key == Qt::Key_Escape)
        m_escapePressed = !ctx->editor.visible;
    if (!e->isAutoRepeat() && key == Qt::Key_Control) {
        // Ctrl turns the zoom pointer round, and shows the arrow over the text tool.
        if (m_tool == PointerTool::Zoom)
            setPointer(QStringLiteral("zoomout.ico"));
        else if (m_tool == PointerTool::Text)
            setPointer(QStringLiteral("default"));
    }
    // Shift starts the page chooser and Ctrl the layer chooser. Any other non-arrow key abandons a
    // running chooser. Auto-repeat never restarts it.
    if (!e->isAutoRepeat()) {
        if (key == Qt::Key_Shift)
            m_chooser.start(GotoChooser::Mode::Page);
        else if (key == Qt::Key_Control)
            m_chooser.start(GotoChooser::Mode::Layer);
        else if (!arrow && m_chooser.active()) {
            m_chooser.end();
            m_goto->hide();
        }
    }
    // Arrows with Shift or Ctrl held step the chooser instead of nudging. Left and Up step back,
    // and step gets the page and layer counts as its bounds.
    if (arrow && m_chooser.active() && !ctx->editor.visible
        && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        m_chooser.step(
            key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1, int(m_set.pageCaptions().size()), kLayerCount);
        showChooser();
        return true;
    }
    // Ctrl with the key left of 1 makes the next layer current.
    if (key == Qt::Key_QuoteLeft && (e->modifiers() & Qt::ControlModifier)) {
        // From the last layer this wraps back to layer 0.
        const int next = (ctx->CurLayer + 1) % kLayerCount;
        m_editing.setLayer(next);
        Q_EMIT m_editing.layerChosen(next);
        return true;
    }
    // Plain arrows nudge the selection; the key release below commits it. When the nudger
    // declines, false lets the key reach the surface.
    if (arrow && !ctx->editor.visible && editable() && e->modifiers() == Qt::NoModifier) {
        if (!m_nudge.press(ctx->selection, key))
            return false;
        m_view.surface()->update();
        return true;
    }
    return false;
}

bool SelectionController::keyReleased(QKeyEvent* e)
{
    EditContext* ctx = context();
    if (!ctx || !m_set.hasCurrent())
        return false;
    const int key = e->key();
    // Releasing Ctrl gives the zoom and text tools their own pointer back, undoing the press.
    if (!e->isAutoRepeat() && key == Qt::Key_Control
        && (m_tool == PointerTool::Zoom || m_tool == PointerTool::Text))
        setPointer(toolPointer());
    if (!e->isAutoRepeat() && key == Qt::Key_Escape) {
        // Only an Esc pressed on the page: the release of the Esc that closed the editor comes
        // here too, once the page has the keys back.
        const bool mine = m_escapePressed && !ctx->editor.visible;
        m_escapePressed = false;
        if (mine) {
            toggleMouseTools();
            return true;
        }
    }
    // Releasing the modifier that started a shown chooser chooses: Shift a page, Ctrl a layer. A
    // chooser that was never shown ends without effect, and the key is consumed only when the
    // chooser was shown.
    if (!e->isAutoRepeat() && (key == Qt::Key_Shift || key == Qt::Key_Control)) {
        const bool shown = m_chooser.shown();
        const GotoChooser::Mode mode = m_chooser.mode();
        m_chooser.end();
        m_goto->hide();
        if (shown && mode == GotoChooser::Mode::Page && key == Qt::Key_Shift) {
            Q_EMIT pageChosen(m_chooser.pageIndex());
        } else if (shown && mode == GotoChooser::Mode::Layer && key == Qt::Key_Control) {
            m_editing.setLayer(m_chooser.layerIndex());
            Q_EMIT m_editing.layerChosen(m_chooser.layerIndex());
        }
        return shown;
    }
    // Alt abandons the chooser, so Alt combinations do not leave it running.
    if (key == Qt::Key_Alt) {
        m_chooser.end();
        m_goto->hide();
    }
    // m_nudge reports the release that ends a nudge, and only then is the moved selection applied.
    if (m_nudge.release(key, e->isAutoRepeat())) {
        m_editing.apply(ApplySelection(m_set.current(), *ctx));
        return true;
    }
    return false;
}

void SelectionController::showChooser()
{
    // The panel shows the page caption or layer name currently chosen, centred on the scroll area.
    const QString chosen = m_chooser.chosenName(m_set.pageCaptions(), layerNames());
    m_goto->setTexts(m_lang.GetLangText(QStringLiteral("Msg_Goto")), chosen);
    m_goto->showCentred(m_view.scrollArea()->rect());
}

// ---- drawing ----

void SelectionController::drawOverlay(QPainter& p)
{
    EditContext* ctx = context();
    if (!ctx || !m_set.hasCurrent())
        return;
    OverlayView view;
    view.page = m_set.current().CurPage;
    view.zoom = m_view.zoom();
    view.twipsPerPixel = kTwipsPerPixel;
    view.handles = handleSizes();
    // Dragged records are drawn from their draw lists over the page shown without them. m_pictures
    // is a member, so the access pointer given to m_dc stays valid after this call.
    if (!m_moving.empty()) {
        m_dc.settings = m_set.current().settings();
        m_dc.interfaceFont = m_view.interfaceFont;
        m_pictures = m_view.pictures(m_set.current(), false);
        m_dc.setPictureAccess(&m_pictures.access);
        drawMovingRecords(p, m_dc, m_moving, ctx->selection, view, m_riders);
    }
    DrawSelectionOverlay(p, ctx->selection, view);
    // The band appears only once the drag distance has been passed.
    if (m_mode == Mode::Band && m_moved)
        drawRubberBand(p, QRectF(m_pressAt, m_lastAt));
}

// ---- clipboard ----

void SelectionController::putOnClipboard(
    const QString& bufferText, const PictureFlavours& pictures, const QString& plainText)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(clipboardData(bufferText, pictures, plainText));
}

void SelectionController::copy()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    // With the text editor open, copy acts on its text instead of on records.
    if (ctx->editor.visible) {
        m_editing.textBox()->copy();
        return;
    }
    if (ctx->selection.isEmpty())
        return;
    // The records go to m_buffer and onto the clipboard as record text, pictures and plain text.
    CopySelData(m_set.current(), *ctx, m_buffer);
    putOnClipboard(m_buffer.text, selectionPictures(m_set.current(), *ctx, m_dc, m_view.layers, m_workFolder),
        selectionText(m_set.current(), *ctx));
    m_view.surface()->update();
}

void SelectionController::cut()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    if (ctx->editor.visible) {
        m_editing.textBox()->cut();
        return;
    }
    if (ctx->selection.isEmpty())
        return;
    // Cut is copy followed by delete, and it runs only on a non-empty selection.
    copy();
    m_editing.deleteRecords();
}

void SelectionController::paste()
{
    EditContext* ctx = context();
    if (!ctx || !m_set.hasCurrent())
        return;
    // A locked document refuses paste with a message, before the editor is considered.
    if (!editable()) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit"));
        return;
    }
    if (ctx->editor.visible) {
        m_editing.textBox()->paste();
        return;
    }
    // Records another Tunola copied come in through the clipboard; ours are the same text.
    QString text = recordsOnClipboard(
        QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr);
    // The system clipboard comes first; m_buffer is used when the clipboard holds no records.
    if (text.isEmpty())
        text = m_buffer.text;
    if (text.isEmpty())
        return;
    m_editing.apply(pasteRecords(m_set.current(), *ctx, text));
}

void SelectionController::copyPicture()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    if (ctx->selection.isEmpty()) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_SelectFirst"));
        return;
    }
    // Pictures only: no record text goes onto the clipboard.
    putOnClipboard(QString(), selectionPictures(m_set.current(), *ctx, m_dc, m_view.layers, m_workFolder));
}

void SelectionController::copyArea(const QRectF& bandPx)
{
    // A band under one pixel wide or high copies nothing.
    if (!m_set.hasCurrent() || bandPx.width() < 1 || bandPx.height() < 1)
        return;
    Document& doc = m_set.current();
    const double zoom = m_view.zoom();
    const LayerSelection layers = m_view.layers;
    const QString folder = m_view.programFolder;
    m_dc.settings = doc.settings();
    m_dc.interfaceFont = m_view.interfaceFont;
    m_pictures = m_view.pictures(doc, true);
    m_dc.setPictureAccess(&m_pictures.access);
    const QString documentFolder = m_pictures.documentFolder;
    // The drawer captures the document reference and copied values, not the controller, and draws
    // the current page with the view's layers and folders.
    const PageDrawer page = [&doc, zoom, layers, folder, documentFolder](DrawContext& dc) {
        dc.zoomX = dc.zoomY = zoom; // the area is copied as the view shows it
        PageView view;
        view.page = doc.CurPage;
        view.layers = layers;
        view.programFolder = folder;
        view.documentFolder = documentFolder;
        printdata(doc, dc, view);
        dc.recordAngle = 0;
    };
    // toAlignedRect rounds the band outward to whole pixels.
    putOnClipboard(QString(), drawPictureFlavours(m_dc, bandPx.toAlignedRect(), page, m_workFolder));
}

void SelectionController::voiceCopy()
{
    EditContext* ctx = context();
    if (!ctx)
        return;
    if (ctx->selection.isEmpty()) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_SelectFirst"));
        return;
    }
    bool ok = false;
    const QString prompt = m_lang.GetLangText(QStringLiteral("Msg_VoiceCopy"));
    const QString voices
        = QInputDialog::getText(m_window, prompt, prompt, QLineEdit::Normal, QStringLiteral("1,2"), &ok);
    if (!ok)
        return;
    tunola::voiceCopy(m_set.current(), *ctx, m_buffer, voices);
    // Only the voice text goes onto the clipboard, with no pictures.
    putOnClipboard(m_buffer.text, {});
}

void SelectionController::selectAll()
{
    EditContext* ctx = context();
    if (!ctx || !m_set.hasCurrent() || ctx->editor.visible)
        return;
    // The layer dialog decides what is selected; cancelling it selects nothing.
    const std::optional<LayerChoice> choice = askLayers();
    if (!choice)
        return;
    const SelectOutcome out = tunola::selectAll(m_set.current(), *ctx, *choice);
    m_editing.apply(out.result);
    // selectAll may ask for the selection to be copied as pictures as well.
    if (out.copySelection)
        copyPicture();
}

void SelectionController::makeGroup()
{
    if (EditContext* ctx = context())
        m_editing.apply(groupSelection(m_set.current(), *ctx));
}

void SelectionController::delGroup()
{
    if (EditContext* ctx = context())
        m_editing.apply(ungroupSelection(m_set.current(), *ctx));
}

// ---- pop-up menu ----

void SelectionController::setPopupActions(const QList<QAction*>& actions)
{
    // A null entry stands for a separator. The list is kept so preparePopup and releasePopup can
    // find the actions.
    m_popupActions = actions;
    m_popup->clear();
    for (QAction* a : actions) {
        if (a)
            m_popup->addAction(a);
        else
            m_popup->addSeparator();
    }
}

void SelectionController::preparePopup()
{
    EditContext* ctx = context();
    const int count = ctx ? ctx->selection.count() : 0;
    const bool locked = !editable();
    for (QAction* a : m_popupActions) {
        if (!a)
            continue;
        // Actions are matched by their caption key property; an action with a key not listed here
        // keeps its state.
        const QString key = a->property(captionKeyProperty).toString();
        if (key == QLatin1String("Copy") || key == QLatin1String("Copy2CB")
            || key == QLatin1String("VoiceCopy"))
            a->setEnabled(count > 0);
        else if (key == QLatin1String("Cut") || key == QLatin1String("Delete"))
            a->setEnabled(count > 0 && !locked);
        else if (key == QLatin1String("Paste"))
            a->setEnabled(!locked
                && (!m_buffer.isEmpty()
                    || !recordsOnClipboard(
                        QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr)
                            .isEmpty()));
        else if (key == QLatin1String("Edit"))
            a->setEnabled(count == 1 && !locked);
        else if (key == QLatin1String("MakeGroup"))
            a->setEnabled(count > 1 && !locked);
        else if (key == QLatin1String("DelGroup"))
            a->setEnabled(hasGroupSelected() && !locked);
    }
}

bool SelectionController::hasGroupSelected() const
{
    EditContext* ctx = context();
    if (!ctx)
        return false;
    const auto& entries = ctx->selection.entries();
    // A free entry never counts as a group, whatever its layer.
    return std::any_of(
        entries.begin(), entries.end(), [](const SelectionEntry& e) { return !e.isFree() && e.layer == LayerGroup; });
}

void SelectionController::releasePopup()
{
    // These are re-enabled after the menu closes, so the states preparePopup set for the menu do
    // not stay on the actions.
    static const char* const managed[]
        = { "Copy", "Copy2CB", "VoiceCopy", "Cut", "Paste", "MakeGroup", "DelGroup" };
    for (QAction* a : m_popupActions) {
        if (!a)
            continue;
        const QString key = a->property(captionKeyProperty).toString();
        for (const char* m : managed)
            if (key == QLatin1String(m))
                a->setEnabled(true);
    }
    // "Edit" and "Delete" follow the selection through the editing side.
    m_editing.refresh();
}

} // namespace tunola
