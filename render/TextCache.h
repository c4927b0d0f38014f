#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QTransform>

namespace tunola {

// Fonts, metrics and text outlines of the notation text, kept between draws. A cached page redraw
// draws the same syllables and digits over and over; turning them into outlines again on every draw
// was nearly all of its cost. Fonts are unhinted and resolved at 96 dpi, so an outline depends only
// on the family, the em size, the style and the text, and the cached one is exactly what a fresh
// conversion would give.
//
// Bounded: when a table is full it is emptied and fills again with what is drawn next.
class TextCache {
public:
    TextCache() = default;
    // Holds a pointer into its own tables.
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct FontEntry {
        QFont font; // made at kTextOversample times the em (render/TextFont.h)
        double ascent = 0; // pixels at the em
        double height = 0; // ascent + descent, pixels at the em
        // Advance widths of texts in this font, pixels at the em.
        QHash<QString, double> advances;
        // The raw fonts of its glyph runs brought down to the em, one per face the runs use: runs
        // of one face share one raw font, so a target can tell that they go together.
        QHash<QString, QRawFont> rawFonts;
    };
    struct Outline {
        QPainterPath path; // winding fill, the top-left of the text box at (0, 0)
        bool outlined = false; // false: the font gives no outlines (draw the text directly)
    };

    // The font whose em is `emPixels` pixels at 96 dpi, style bits +1 bold, +2 italic.
    const FontEntry& font(const QString& family, double emPixels, int style);
    const Outline& outline(const QString& family, double emPixels, int style, const QString& text);
    // The text's outline filled (anti-aliased, winding) in `colour` into a small premultiplied
    // picture, for a device transform `device`. A filled outline moved by whole pixels covers the
    // same pixels, so the picture serves every draw with the same linear transform and the same
    // fractions of the translation; drawn at `offset` + (floor(device.dx()), floor(device.dy()))
    // it gives the pixels that filling the outline there gives. Null when the text is not drawn
    // this way (no outline, a perspective transform or a very large picture).
    struct Stamp {
        QImage image;
        QPoint offset;
    };
    const Stamp* stamp(const QString& family, double emPixels, int style, const QString& text,
        const QTransform& device, uint32_t argb);

    // The text laid out once in its font: glyph runs with the baseline at the ascent, so that the
    // top-left of the text box is at (0, 0). For targets that take glyphs rather than outlines.
    const QList<QGlyphRun>& glyphRuns(const QString& family, double emPixels, int style, const QString& text);

    // The advance width of the text in pixels at the em.
    double advance(const QString& family, double emPixels, int style, const QString& text);

    void clear();
    // Outlines held now (at most maxTexts).
    qsizetype outlineCount() const { return outlines_.size(); }
    qsizetype stampCount() const { return stamps_.size(); }

    static constexpr int maxFonts = 256;
    static constexpr int maxTexts = 8192;
    static constexpr int maxStamps = 8192;
    static constexpr int maxStampSide = 512; // pixels

private:
    struct FontKey {
        QString family;
        double em;
        int style;
        bool operator==(const FontKey&) const = default;
    };
    struct TextKey {
        FontKey font;
        QString text;
        bool operator==(const TextKey&) const = default;
    };
    friend size_t qHash(const FontKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.family, k.em, k.style);
    }
    friend size_t qHash(const TextKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.font.family, k.font.em, k.font.style, k.text);
    }

    FontEntry& entry(const QString& family, double emPixels, int style);

    QHash<FontKey, FontEntry> fonts_;
    // The entry found last: layout asks for the same font many times in a row. Reset whenever
    // fonts_ changes, which may move its entries.
    FontKey lastKey_;
    FontEntry* last_ = nullptr;
    QHash<TextKey, Outline> outlines_;

    struct StampKey {
        TextKey text;
        double m11, m12, m21, m22, fx, fy;
        uint32_t argb;
        bool operator==(const StampKey&) const = default;
    };
    friend size_t qHash(const StampKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.text.font.family, k.text.font.em, k.text.font.style, k.text.text, k.m11,
            k.m12, k.m21, k.m22, k.fx, k.fy, k.argb);
    }
    QHash<StampKey, Stamp> stamps_;
    QHash<TextKey, QList<QGlyphRun>> runs_;
};

} // namespace tunola
