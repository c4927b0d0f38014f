#include "shell/gui/PageView.h"

#include "render/BarNumbers.h"
#include "render/PainterCanvas.h"
#include "render/Zoom.h"
#include "store/Document.h"

#include <QGridLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tunola {

namespace {
    // The text pictures of one zoom are of no use at another: a page zoomed through every step
    // to 350 % and back would otherwise hold those of every step (well over 100 MB for one page).
    // Outlines go with them and come back on the next draw.
    void forgetZoomedTexts(DrawContext& dc) { dc.textCache().clear(); }

    // Once the page of the new zoom has replaced the old one, the freed memory goes back to the
    // system: the allocator would otherwise keep it for itself, scattered between live blocks.
    void releaseFreedMemory()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }

    constexpr double kTwipsPerPixel = 15;
    constexpr int kRulerThickness = 22;
    // The view's background: the page itself is white paper; around it a quiet grey.
    const QColor kPaper(255, 255, 255);
    const QColor kDesk(0xe4, 0xe7, 0xeb);
} // namespace

// ---- surface ----

PageSurface::PageSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageSurface::setPicture(const QImage& picture)
{
    m_picture = picture;
    const QSize logical = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    setFixedSize(logical.isEmpty() ? QSize(1, 1) : logical);
    update();
}

void PageSurface::setCursorLine(double x, double top, double bottom)
{
    m_cursor = QLineF(x, top, x, bottom);
    m_cursorVisible = true;
    update();
}

void PageSurface::hideCursorLine()
{
    m_cursorVisible = false;
    update();
}

void PageSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), paper);
    p.drawImage(QPointF(0, 0), m_picture);
    if (overlay)
        overlay(p);
    if (m_cursorVisible) {
        p.setPen(QPen(QColor(220, 30, 30), 2));
        p.drawLine(m_cursor);
    }
}

void PageSurface::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    Q_EMIT pressed(e->position(), e->button(), e->modifiers());
    e->accept();
}

void PageSurface::mouseDoubleClickEvent(QMouseEvent* e)
{
    Q_EMIT doubleClicked(e->position(), e->button());
    e->accept();
}

void PageSurface::wheelEvent(QWheelEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        Q_EMIT zoomRequested(e->angleDelta().y() > 0 ? 1 : -1, e->position().toPoint());
        e->accept();
        return;
    }
    QWidget::wheelEvent(e);
}

// ---- rulers ----

RulerStrip::RulerStrip(RulerSide side, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
{
    if (side == RulerSide::Horizontal)
        setFixedHeight(kRulerThickness);
    else
        setFixedWidth(kRulerThickness);
}

void RulerStrip::setGeometryInfo(double startPx, int spacingTwips, const QString& font)
{
    m_start = startPx;
    m_spacing = spacingTwips;
    m_font = font;
    update();
}

void RulerStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    drawRuler(p, m_side, QSizeF(size()), m_start, m_spacing, m_font, kTwipsPerPixel);
}

// ---- view ----

PageViewer::PageViewer(QWidget* parent)
    : QWidget(parent)
{
    m_surface = new PageSurface;
    // Typing goes to the page: it takes the keyboard whenever the view is given the focus.
    m_surface->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_surface);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_surface);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    QPalette pal = m_scroll->palette();
    pal.setColor(QPalette::Window, kDesk);
    m_scroll->setPalette(pal);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(pal);

    m_hRuler = new RulerStrip(RulerSide::Horizontal);
    m_vRuler = new RulerStrip(RulerSide::Vertical);
    m_corner = new QWidget;
    m_corner->setFixedSize(kRulerThickness, kRulerThickness);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_corner, 0, 0);
    grid->addWidget(m_hRuler, 0, 1);
    grid->addWidget(m_vRuler, 1, 0);
    grid->addWidget(m_scroll, 1, 1);

    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PageViewer::layoutRulers);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PageViewer::layoutRulers);
    connect(m_surface, &PageSurface::zoomRequested, this, [this](int steps, QPoint at) {
        const QString refused = steps > 0 ? zoomIn(at) : zoomOut(at);
        if (!refused.isEmpty())
            Q_EMIT zoomRefused(refused);
    });
    m_surface->installEventFilter(this);
    m_surface->setFocusPolicy(Qt::ClickFocus);
    m_surface->overlay = [this](QPainter& p) {
        if (overlay)
            overlay(p);
    };
    connect(m_surface, &PageSurface::pressed, this, &PageViewer::pagePressed);
    connect(m_surface, &PageSurface::doubleClicked, this, &PageViewer::pageDoubleClicked);
}

QImage PageViewer::render(Document& doc, int page, double zoom, bool frame, bool grid, bool thinCurves,
    PageResult* result, std::function<bool(int)> leaveOut)
{
    const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const QSize size(std::max(1, int(std::lround(doc.picw() / kTwipsPerPixel * zoom))),
        std::max(1, int(std::lround(doc.pich() / kTwipsPerPixel * zoom))));
    // Drawn at the screen's pixel ratio so that notes stay sharp at 200 % scaling.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(frame ? paper : kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PainterCanvas canvas(painter);
    m_dc.setScreen(&canvas);
    m_dc.setTarget(DrawTarget::Screen);
    m_dc.zoomX = m_dc.zoomY = zoom;
    m_dc.thinCurves = thinCurves;
    m_dc.interfaceFont = interfaceFont;
    m_dc.settings = doc.settings();
    // Bar numbers run on from earlier pages: their counts must exist before this page is drawn.
    clsDB& cursor = doc.tempdata();
    if (page == 0 || (cursor.select(Selection::barCountOnPage(page - 1)) && cursor.isEOF()))
        CountBar(doc);
    PageView view;
    view.page = page;
    view.layers = layers;
    view.showGrid = grid;
    view.showFrame = frame && showFrame && doc.settings().showFrame;
    // Only the page shown on the screen carries the row numbers, never an exported picture.
    view.showRowNumbers = frame && showRowNumbers;
    view.showBarLengths = frame && showBarLengths;
    view.gridX = gridX;
    view.gridY = gridY;
    view.programFolder = programFolder;
    // A page drawn for the screen shows pictures the user has not decided on as placeholders; a
    // picture for export leaves them out.
    m_pictures = pictures(doc, !frame);
    m_dc.setPictureAccess(&m_pictures.access);
    view.documentFolder = m_pictures.documentFolder;
    view.direct = &painter;
    if (frame && !leaveOut)
        view.reportBox = reportBox;
    view.leaveOut = std::move(leaveOut);
    PageResult r = printdata(doc, m_dc, view);
    m_dc.recordAngle = 0;
    m_dc.fontStyle = 0;
    m_dc.setScreen(nullptr);
    if (result)
        *result = r;
    return image;
}

PageResult PageViewer::drawPage(Document& doc, int page)
{
    m_doc = &doc;
    m_page = page;
    m_surface->paper = paper;
    m_surface->setPicture(render(doc, page, m_zoom, true, showGrid, true, &m_last));
    layoutRulers();
    if (const QStringList met = m_pictures.access.outsideMet(); !met.isEmpty() && outsidePicturesMet)
        outsidePicturesMet(doc, met);
    return m_last;
}

void PageViewer::redraw()
{
    if (m_doc)
        drawPage(*m_doc, m_page);
}

void PageViewer::clear()
{
    m_doc = nullptr;
    m_surface->setPicture(QImage());
}

QImage PageViewer::exportPicture(Document& doc, int page)
{
    // Pictures never show the page frame, and slurs are filled crescents in them.
    QImage picture = render(doc, page, m_zoom, false, showGrid, false, nullptr);
    picture.setDevicePixelRatio(1);
    if (devicePixelRatioF() != 1.0)
        picture = picture.scaled((QSizeF(picture.size()) / devicePixelRatioF()).toSize(),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    redraw();
    return picture;
}

void PageViewer::showWithout(std::function<bool(int bh)> leaveOut)
{
    if (!m_doc)
        return;
    m_surface->setPicture(render(*m_doc, m_page, m_zoom, true, showGrid, true, nullptr, std::move(leaveOut)));
}

QImage PageViewer::renderPicture(Document& doc, int page, double zoom, bool frame)
{
    return render(doc, page, zoom, frame, false, true, nullptr);
}

void PageViewer::showPicture(const QImage& picture)
{
    m_surface->setPicture(picture);
    layoutRulers();
}

void PageViewer::scrollToY(double y) { m_scroll->verticalScrollBar()->setValue(int(std::lround(y))); }

void PageViewer::setZoom(double zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    forgetZoomedTexts(m_dc);
    redraw();
    releaseFreedMemory();
    Q_EMIT zoomChanged(m_zoom);
}

void PageViewer::applyZoom(double newZoom, QPoint at)
{
    const double old = m_zoom;
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    // The clicked point, or the middle of what is visible, stays where it is on the screen.
    const QPoint viewportPoint
        = at.x() >= 0 ? m_surface->mapTo(m_scroll->viewport(), at) : m_scroll->viewport()->rect().center();
    const QPointF surfacePoint = m_surface->mapFrom(m_scroll->viewport(), viewportPoint);
    m_zoom = newZoom;
    if (newZoom != old)
        forgetZoomedTexts(m_dc);
    redraw();
    releaseFreedMemory();
    const QPointF moved = surfacePoint * (newZoom / old);
    h->setValue(int(std::lround(moved.x() - viewportPoint.x())));
    v->setValue(int(std::lround(moved.y() - viewportPoint.y())));
    layoutRulers();
    Q_EMIT zoomChanged(m_zoom);
}

QString PageViewer::zoomIn(QPoint at)
{
    if (!m_doc)
        return {};
    const ZoomChange z = ZoomIn(m_zoom, m_doc->picw(), m_doc->pich());
    if (!z.changed)
        return z.messageKey;
    applyZoom(z.zoom, at);
    return {};
}

QString PageViewer::zoomOut(QPoint at)
{
    if (!m_doc)
        return {};
    const ZoomChange z = ZoomOut(m_zoom, m_doc->picw(), m_doc->pich());
    if (!z.changed)
        return z.messageKey;
    applyZoom(z.zoom, at);
    return {};
}

void PageViewer::zoomAuto()
{
    if (!m_doc || m_doc->picw() <= 0)
        return;
    const double available = (m_scroll->viewport()->width() - 24) * kTwipsPerPixel;
    applyZoom(ZoomAuto(available, m_doc->picw()), QPoint(-1, -1));
}

void PageViewer::zoomWholePage()
{
    if (!m_doc || m_doc->picw() <= 0 || m_doc->pich() <= 0)
        return;
    // The largest zoom step at which the whole page, height included, is in view.
    const double across = (m_scroll->viewport()->width() - 24) * kTwipsPerPixel / m_doc->picw();
    const double down = (m_scroll->viewport()->height() - 24) * kTwipsPerPixel / m_doc->pich();
    const double steps = std::floor(std::min(across, down) / kZoomStep);
    applyZoom(std::max(1.0, steps) * kZoomStep, QPoint(-1, -1));
}

void PageViewer::layoutRulers()
{
    m_hRuler->setVisible(showRuler);
    m_vRuler->setVisible(showRuler);
    m_corner->setVisible(showRuler);
    if (!showRuler)
        return;
    const QPoint origin = m_surface->mapTo(this, QPoint(0, 0));
    m_hRuler->setGeometryInfo(origin.x() - m_hRuler->x(), rulerSpacingX, interfaceFont);
    m_vRuler->setGeometryInfo(origin.y() - m_vRuler->y(), rulerSpacingY, interfaceFont);
}

void PageViewer::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutRulers();
}

bool PageViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The surface moves inside the scroll area when it is centred or resized.
    if (watched == m_surface && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        layoutRulers();
    if (watched == m_surface && event->type() == QEvent::ToolTip && barLengthTip) {
        // A bar marked for its length tells its count where the mouse rests on it.
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        const QPointF page(at.x() * kTwipsPerPixel / m_zoom, at.y() * kTwipsPerPixel / m_zoom);
        for (const BarLengthMark& m : m_last.barLengthMarks) {
            const QRectF band = m.area.adjusted(-3 * kTwipsPerPixel, -3 * kTwipsPerPixel, 3 * kTwipsPerPixel, 3 * kTwipsPerPixel);
            if (band.contains(page)) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), barLengthTip(m), m_surface);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tunola
