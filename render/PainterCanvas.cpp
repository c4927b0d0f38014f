#include "render/PainterCanvas.h"

#include "render/DrawContext.h"
#include "render/TextCache.h"
#include "render/TextFont.h"
#include "store/Numbers.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tunola {

// The painter sizes a font again for its device's resolution; the text fonts are made for 96 dpi
// pixels, and the base transform already takes those to the device.
static QFont fontForDevice(const QFont& font, const QPainter& p)
{
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    if (dpi <= 0 || dpi == 96)
        return font;
    QFont f(font);
    f.setPointSizeF(font.pointSizeF() * 96.0 / dpi);
    return f;
}

PainterCanvas::PainterCanvas(QPainter& painter)
    : painter_(&painter)
    , base_(painter.worldTransform())
    , keepTransform_(painter.paintEngine() && painter.paintEngine()->type() != QPaintEngine::Raster)
{
}

PainterCanvas::~PainterCanvas() { flush(); }

void PainterCanvas::flush()
{
    if (held_.empty())
        return;
    QPainter& p = *painter_;
    if (p.isActive()) {
        const QColor c = QColor::fromRgba(heldColour_);
        if (p.pen().style() != Qt::SolidLine || p.pen().color() != c || p.pen().widthF() != 1)
            p.setPen(QPen(c, 1));
        for (const HeldGlyphs& h : held_) {
            QGlyphRun run;
            run.setRawFont(h.font);
            run.setGlyphIndexes(h.indexes);
            run.setPositions(h.positions);
            p.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    held_.clear();
}

void PainterCanvas::flushUnless(QRgb colour)
{
    if (!held_.empty() && colour != heldColour_)
        flush();
}

std::optional<QTransform> PainterCanvas::into(const QTransform& wanted) const
{
    // Raster surfaces keep their painter as they found it (the view draws on after the page).
    if (!keepTransform_)
        return std::nullopt;
    const QTransform& current = painter_->worldTransform();
    if (current == wanted)
        return QTransform();
    if (!wanted.isAffine() || !current.isAffine())
        return std::nullopt;
    bool invertible = false;
    const QTransform back = current.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    return wanted * back;
}

void PainterCanvas::setAntialias(bool on)
{
    // A PDF leaves smoothing to whatever shows it, and changing the hint makes the writer restate
    // its brush.
    if (painter_->paintEngine() && painter_->paintEngine()->type() == QPaintEngine::Pdf)
        return;
    if (painter_->testRenderHint(QPainter::Antialiasing) != on)
        painter_->setRenderHint(QPainter::Antialiasing, on);
}

void PainterCanvas::fillKeepingState(const QPainterPath& path, const QColor& colour)
{
    // QPainter::fillPath sets the brush and takes the pen away for every call, and a document
    // writer writes both out each time; left in place, they are written once for a run of fills.
    QPainter& p = *painter_;
    if (p.pen().style() != Qt::NoPen)
        p.setPen(Qt::NoPen);
    if (p.brush().style() != Qt::SolidPattern || p.brush().color() != colour)
        p.setBrush(colour);
    p.drawPath(path);
}

void PainterCanvas::fillPath(const QPainterPath& path, const QTransform& world, Colour colour, bool antialias)
{
    QPainter& p = *painter_;
    const QTransform wanted = world * base_;
    flushUnless(toQColor(colour).rgba());
    if (const std::optional<QTransform> m = into(wanted)) {
        setAntialias(antialias);
        fillKeepingState(m->isIdentity() ? path : m->map(path), toQColor(colour));
        return;
    }
    flush();
    if (keepTransform_) {
        p.setWorldTransform(wanted);
        setAntialias(antialias);
        fillKeepingState(path, toQColor(colour));
        return;
    }
    p.save();
    p.setWorldTransform(wanted);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.fillPath(path, toQColor(colour));
    p.restore();
}

// The factor a map scales lengths by in every direction; 0 when it stretches one way more.
static double uniformScale(const QTransform& m)
{
    const double sx = std::hypot(m.m11(), m.m12());
    const double sy = std::hypot(m.m21(), m.m22());
    return std::abs(sx - sy) <= 1e-9 * std::max(sx, sy) ? sx : 0;
}

void PainterCanvas::strokePath(
    const QPainterPath& path, const QTransform& world, Colour colour, double penWidth, bool antialias)
{
    QPainter& p = *painter_;
    const QTransform wanted = world * base_;
    QPen pen(toQColor(colour), penWidth);
    pen.setCapStyle(Qt::FlatCap);
    flushUnless(toQColor(colour).rgba());
    if (const std::optional<QTransform> m = into(wanted)) {
        // A mapped outline keeps its look when the pen is scaled with it; a zero-width pen stays
        // one device pixel wide whatever the scale.
        const double scale = uniformScale(*m);
        if (scale > 0) {
            pen.setWidthF(penWidth * scale);
            setAntialias(antialias);
            p.strokePath(m->isIdentity() ? path : m->map(path), pen);
            return;
        }
    }
    flush();
    if (keepTransform_) {
        p.setWorldTransform(wanted);
        setAntialias(antialias);
        p.strokePath(path, pen);
        return;
    }
    p.save();
    p.setWorldTransform(wanted);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.strokePath(path, pen);
    p.restore();
}

void PainterCanvas::drawImage(const QImage& image, const QRectF& box, const QTransform& world)
{
    flush();
    QPainter& p = *painter_;
    p.save();
    p.setWorldTransform(world * base_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(box, image);
    p.restore();
}

void PainterCanvas::drawPlainText(
    const QString& text, const QFont& font, const QPointF& topLeft, const QTransform& world, Colour colour)
{
    QPainter& p = *painter_;
    p.save();
    p.setWorldTransform(world * base_);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(fontForDevice(font, p));
    p.setPen(toQColor(colour));
    p.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
    p.restore();
}

// Whether a text may be drawn as a cached picture: a raster surface without a device pixel ratio
// (its world transform is its device transform), plain source-over drawing at full opacity.
static bool stampable(const QPainter& p)
{
    return p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster && p.device()
        && p.device()->devicePixelRatio() == 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver
        && p.opacity() == 1.0;
}

void PainterCanvas::drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
    double scaleY, const QString& fontName, double fontSize, Colour colour)
{
    if (!textAsText_) {
        QPainter& p = *painter_;
        if (keepTextPictures_ && stampable(p)) {
            // A page redraw fills the same outlines at the same places again; the filled outline
            // is kept as a picture and copied, which gives the same pixels.
            const shapes::TextShape t
                = shapes::textUnplaced(dc, text, x, y, scaleX, scaleY, fontName, fontSize);
            if (t.outlined) {
                const QTransform device = t.place * dc.worldTransform() * base_;
                const TextCache::Stamp* s = dc.textCache().stamp(
                    fontName, textEmPixels(fontSize), dc.fontStyle, text, device, toQColor(colour).rgba());
                if (s) {
                    p.save();
                    p.resetTransform();
                    p.drawImage(QPoint(int(std::floor(device.dx())) + s->offset.x(),
                                    int(std::floor(device.dy())) + s->offset.y()),
                        s->image);
                    p.restore();
                } else if (!t.path.isEmpty()) {
                    fillPath(t.path, t.place * dc.worldTransform(), colour, true);
                }
                return;
            }
        }
        ShapeCanvas::drawText(dc, text, x, y, scaleX, scaleY, fontName, fontSize, colour);
        return;
    }
    // No outline is made: the text is drawn from the font, whose glyphs are the outlines. A font
    // that gives no outlines is drawn the same way, as the fallback would.
    const shapes::TextShape t
        = shapes::textUnplaced(dc, text, x, y, scaleX, scaleY, fontName, fontSize, false);
    if (text.trimmed().isEmpty())
        return; // blanks only: nothing to see
    QPainter& p = *painter_;
    // The transform that places the outline places the glyphs the same way: the outline's origin
    // is the top-left of the text box, the glyph runs' baseline lies one ascent below it. The
    // runs are laid out once per text, in the font at its 96 dpi pixel size, which the glyphs keep
    // whatever the device's resolution. Texts of one size differ only by where they start, so the
    // transform of the last one is kept and the runs are moved instead.
    const QTransform wanted = t.place * dc.worldTransform() * base_;
    const QTransform before = p.worldTransform();
    const QRgb rgba = toQColor(colour).rgba();
    flushUnless(rgba);
    QPointF at(0, 0);
    const std::optional<QTransform> m = into(wanted);
    if (m && m->type() <= QTransform::TxTranslate) {
        at = QPointF(m->dx(), m->dy());
    } else {
        flush();
        p.setWorldTransform(wanted);
    }
    if (!p.testRenderHint(QPainter::TextAntialiasing))
        p.setRenderHint(QPainter::TextAntialiasing, true);
    const QList<QGlyphRun>& runs
        = dc.textCache().glyphRuns(fontName, textEmPixels(fontSize), dc.fontStyle, text);
    if (!keepTransform_) {
        // A raster surface gains nothing from holding texts back.
        const QColor c = toQColor(colour);
        if (p.pen().style() != Qt::SolidLine || p.pen().color() != c || p.pen().widthF() != 1)
            p.setPen(QPen(c, 1));
        for (const QGlyphRun& run : runs)
            p.drawGlyphRun(at, run);
        p.setWorldTransform(before);
        return;
    }
    heldColour_ = rgba;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        auto h
            = std::find_if(held_.begin(), held_.end(), [&](const HeldGlyphs& g) { return g.font == font; });
        if (h == held_.end())
            h = held_.insert(held_.end(), HeldGlyphs { font, {}, {} });
        h->indexes += run.glyphIndexes();
        for (const QPointF& pos : run.positions())
            h->positions.push_back(pos + at);
    }
}

} // namespace tunola
