/*
 * Keeps notation text work between draws, keyed by font family, em size and style: fonts with
 * their ascent and box height, outlines, advance widths, rasterised stamps and laid-out glyph
 * runs. Every font lookup goes through entry(), which remembers the entry found last so runs of
 * requests for one font skip the hash. The later tables build on the earlier ones: a stamp fills
 * an outline, and outlines, advances and runs use the font entry. Each table is emptied whole when
 * full and refilled by later draws, so a returned reference lasts only until its table next
 * changes.
 */
#include "render/TextCache.h"

#include "render/TextFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>

namespace tunola {

TextCache::FontEntry& TextCache::entry(const QString& family, double emPixels, int style)
{
    if (last_ && lastKey_.em == emPixels && lastKey_.style == style && lastKey_.family == family)
        return *last_;
    FontKey key { family, emPixels, style };
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // Clearing at maxFonts (256) leaves last_ dangling for a moment; every miss reassigns
        // lastKey_ and last_ below, so it is never read in that state.
        if (fonts_.size() >= maxFonts)
            fonts_.clear();
        FontEntry e;
        e.font = oversampledFont(family, emPixels, style);
        e.ascent = oversampledAscent(e.font);
        e.height = oversampledBoxHeight(e.font);
        it = fonts_.insert(key, std::move(e));
    }
    lastKey_ = std::move(key);
    last_ = &*it;
    return *last_;
}

const TextCache::FontEntry& TextCache::font(const QString& family, double emPixels, int style)
{
    return entry(family, emPixels, style);
}

const TextCache::Outline& TextCache::outline(
    const QString& family, double emPixels, int style, const QString& text)
{
    TextKey key { { family, emPixels, style }, text };
    auto it = outlines_.constFind(key);
    if (it != outlines_.constEnd())
        return *it;
    const FontEntry& f = font(family, emPixels, style);
    Outline o;
    o.path = oversampledOutline(f.font, text);
    // An empty path counts as outlined only for a blank text, which has nothing to fill; a visible
    // text with no path is flagged so the caller draws it directly.
    o.outlined = !o.path.isEmpty() || text.trimmed().isEmpty();
    if (outlines_.size() >= maxTexts)
        outlines_.clear();
    return *outlines_.insert(std::move(key), std::move(o));
}

double TextCache::advance(const QString& family, double emPixels, int style, const QString& text)
{
    FontEntry& f = entry(family, emPixels, style);
    auto it = f.advances.constFind(text);
    if (it != f.advances.constEnd())
        return *it;
    // Stored in the font entry's own table, so these widths are dropped whenever fonts_ is
    // emptied.
    const double w = oversampledAdvance(f.font, text);
    if (f.advances.size() >= maxTexts)
        f.advances.clear();
    f.advances.insert(text, w);
    return w;
}

const TextCache::Stamp* TextCache::stamp(const QString& family, double emPixels, int style,
    const QString& text, const QTransform& device, uint32_t argb)
{
    // A perspective transform cannot be reproduced by moving one picture by whole pixels.
    if (device.type() == QTransform::TxProject)
        return nullptr;
    // For dx = 12.75 the key holds 0.75, so a later draw at 40.75 reuses the picture, placed 28
    // pixels further right. For dx = -3.25, floor gives -4 and the fraction is again 0.75.
    const double ix = std::floor(device.dx()), iy = std::floor(device.dy());
    // x - floor(x) is exact, so every draw at the same fractions gives the same key and picture.
    StampKey key { { { family, emPixels, style }, text }, device.m11(), device.m12(), device.m21(),
        device.m22(), device.dx() - ix, device.dy() - iy, argb };
    auto it = stamps_.constFind(key);
    // A cached null image records that the text cannot be stamped, so that work is not repeated.
    if (it != stamps_.constEnd())
        return it->image.isNull() ? nullptr : &*it;
    const Outline& o = outline(family, emPixels, style, text);
    Stamp st;
    if (o.outlined && !o.path.isEmpty()) {
        const QTransform frac(key.m11, key.m12, key.m21, key.m22, key.fx, key.fy);
        const QRectF box = frac.mapRect(o.path.controlPointRect());
        // A pixel of room on every side: anti-aliasing reaches into the pixels the box touches.
        const int left = int(std::floor(box.left())) - 1, top = int(std::floor(box.top())) - 1;
        // For a box from x = 2.3 to 9.6: left = 1 and width = 10 + 1 - 1 = 10.
        const int width = int(std::ceil(box.right())) + 1 - left,
                  height = int(std::ceil(box.bottom())) + 1 - top;
        // An empty or oversized box leaves the image null, and that null is still cached below.
        if (width > 0 && height > 0 && width <= maxStampSide && height <= maxStampSide) {
            st.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
            st.image.fill(Qt::transparent);
            QPainter p(&st.image);
            p.setRenderHint(QPainter::Antialiasing, true);
            // Applies the fractional transform first, then moves the box's corner pixel to the
            // picture's origin.
            p.setWorldTransform(frac * QTransform::fromTranslate(-left, -top));
            p.fillPath(o.path, QColor::fromRgba(argb));
            p.end();
            st.offset = QPoint(left, top);
        }
    }
    if (stamps_.size() >= maxStamps)
        stamps_.clear();
    const Stamp& in = *stamps_.insert(std::move(key), std::move(st));
    return in.image.isNull() ? nullptr : &in;
}

const QList<QGlyphRun>& TextCache::glyphRuns(
    const QString& family, double emPixels, int style, const QString& text)
{
    TextKey key { { family, emPixels, style }, text };
    auto it = runs_.constFind(key);
    if (it != runs_.constEnd())
        return *it;
    FontEntry& f = entry(family, emPixels, style);
    // Laid out as QPainter::drawText lays out a one-line text: no wrapping, tabs and all.
    QTextLayout layout(text, f.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The runs put the baseline one line ascent down, the line's ascent being the largest of the
    // fonts it uses; the text box's baseline is the ascent of the text's own font. The layout is
    // made in the oversampled font; the runs are brought down to the text's em, whose fractional
    // pixel size a raw font keeps.
    const double shift = line.isValid() ? f.ascent * kTextOversample - line.ascent() : 0;
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> at = run.positions();
        for (QPointF& p : at)
            p = QPointF(p.x(), p.y() + shift) / kTextOversample;
        run.setPositions(at);
        const QRawFont raw = run.rawFont();
        // Joins family, style name, weight and style with a separator character that text rarely
        // holds, so two different faces do not share a key.
        const QString face = raw.familyName() + u'\x1f' + raw.styleName() + u'\x1f'
            + QString::number(raw.weight()) + u'\x1f' + QString::number(int(raw.style()));
        auto scaled = f.rawFonts.find(face);
        if (scaled == f.rawFonts.end()) {
            QRawFont down = raw;
            // Brings the oversampled raw font back to the em, as the positions are divided above.
            down.setPixelSize(raw.pixelSize() / kTextOversample);
            scaled = f.rawFonts.insert(face, down);
        }
        run.setRawFont(*scaled);
    }
    if (runs_.size() >= maxTexts)
        runs_.clear();
    return *runs_.insert(std::move(key), std::move(runs));
}

void TextCache::clear()
{
    fonts_.clear();
    // last_ points into fonts_. lastKey_ may stay stale because the fast path needs last_ to be
    // non-null.
    last_ = nullptr;
    outlines_.clear();
    stamps_.clear();
    runs_.clear();
}

} // namespace tunola
