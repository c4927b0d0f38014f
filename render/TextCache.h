#pragma once

#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QString>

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
    struct FontEntry {
        QFont font;
        double ascent = 0;
        double height = 0; // ascent + descent
    };
    struct Outline {
        QPainterPath path; // winding fill, the top-left of the text box at (0, 0)
        bool outlined = false; // false: the font gives no outlines (draw the text directly)
    };

    // The font whose em is `emPixels` pixels at 96 dpi, style bits +1 bold, +2 italic.
    const FontEntry& font(const QString& family, double emPixels, int style);
    const Outline& outline(const QString& family, double emPixels, int style, const QString& text);
    // The advance width of the text in pixels.
    double advance(const QString& family, double emPixels, int style, const QString& text);

    void clear();
    // Outlines held now (at most maxTexts).
    qsizetype outlineCount() const { return outlines_.size(); }

    static constexpr int maxFonts = 256;
    static constexpr int maxTexts = 8192;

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

    QHash<FontKey, FontEntry> fonts_;
    QHash<TextKey, Outline> outlines_;
    QHash<TextKey, double> advances_;
};

} // namespace tunola
