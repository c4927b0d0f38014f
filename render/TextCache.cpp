#include "render/TextCache.h"

#include "render/ShapeCanvas.h"

#include <QFontMetricsF>

namespace tunola {

const TextCache::FontEntry& TextCache::font(const QString& family, double emPixels, int style)
{
    FontKey key { family, emPixels, style };
    auto it = fonts_.constFind(key);
    if (it != fonts_.constEnd())
        return *it;
    if (fonts_.size() >= maxFonts)
        fonts_.clear();
    FontEntry e;
    e.font = shapes::fontWithEm(family, emPixels, style);
    const QFontMetricsF fm(e.font);
    e.ascent = fm.ascent();
    e.height = fm.height();
    return *fonts_.insert(std::move(key), std::move(e));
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
    o.path.setFillRule(Qt::WindingFill);
    // Qt places text by its baseline; the stored position is the top of the text box.
    o.path.addText(QPointF(0, f.ascent), f.font, text);
    o.outlined = !o.path.isEmpty() || text.trimmed().isEmpty();
    if (outlines_.size() >= maxTexts)
        outlines_.clear();
    return *outlines_.insert(std::move(key), std::move(o));
}

double TextCache::advance(const QString& family, double emPixels, int style, const QString& text)
{
    TextKey key { { family, emPixels, style }, text };
    auto it = advances_.constFind(key);
    if (it != advances_.constEnd())
        return *it;
    const double w = QFontMetricsF(font(family, emPixels, style).font).horizontalAdvance(text);
    if (advances_.size() >= maxTexts)
        advances_.clear();
    advances_.insert(std::move(key), w);
    return w;
}

void TextCache::clear()
{
    fonts_.clear();
    outlines_.clear();
    advances_.clear();
}

} // namespace tunola
