/*
 * Builds the font box's entry list and applies a chosen font to the editing state. chooseFont
 * updates the layer default, the recent list and the notation font in ctx. It then either gives
 * the font to the visible editor or returns an "fn" change for the caller to apply to the
 * selection. parseRecentFonts and recentFontsText turn the stored recent list into a list and
 * back.
 */
#include "edit/FontChoice.h"

#include <algorithm>

namespace tunola {

namespace {
    constexpr int kRecentShown = 11;

    bool isNotationFont(const QString& f)
    {
        // Exactly "LFMFont", or any family beginning with "LFNF", counts as a notation font.
        return f == QLatin1String("LFMFont") || f.startsWith(QLatin1String("LFNF"));
    }
} // namespace

QStringList fontBoxEntries(TextMode mode, const QStringList& recentFonts, const QStringList& usableFonts)
{
    QStringList out;
    if (mode == TextMode::Note) {
        // "LFMFont" heads the list even when it is not among the usable fonts, and each "LFNF"
        // name is added once.
        out << QStringLiteral("LFMFont");
        for (const QString& f : usableFonts)
            if (f.startsWith(QLatin1String("LFNF")) && !out.contains(f))
                out << f;
        return out;
    }
    // mid caps the list at eleven; a shorter recent list is shown whole.
    out = recentFonts.mid(0, kRecentShown);
    if (!out.isEmpty())
        out << kFontSeparator;
    out << usableFonts;
    return out;
}

// SkipEmptyParts drops the empty piece after the trailing "|" and any doubled separators.
QStringList parseRecentFonts(const QString& text) { return text.split(u'|', Qt::SkipEmptyParts); }

QString recentFontsText(const QStringList& fonts)
{
    QString out;
    for (const QString& f : fonts)
        out += f + u'|';
    return out;
}

FontChoice chooseFont(EditContext& ctx, const QString& family)
{
    FontChoice c;
    if (family.isEmpty() || family == kFontSeparator) {
        c.ignored = true;
        return c;
    }
    if (family != QLatin1String("LFss") && family != QLatin1String("LFSS2"))
        ctx.layerFont[std::clamp(ctx.CurLayer, 0, 4)] = family;
    // The stored list grows without limit; only the box shows just its first eleven.
    if (!isNotationFont(family) && !ctx.recentFonts.contains(family))
        ctx.recentFonts << family;
    if (ctx.noteChosen())
        ctx.noteFont = family;
    if (ctx.editor.visible) {
        ctx.editor.fontName = family;
        c.applyToEditor = true;
    } else {
        c.selectionChange << QPair<QString, QString>(QStringLiteral("fn"), family);
    }
    return c;
}

TextMode textModeForLayer(int layer, TextMode current)
{
    switch (layer) {
    case LayerNote:
        return TextMode::Note;
    case LayerTitle:
    case LayerWord:
        return TextMode::Word;
    default:
        return current;
    }
}

} // namespace tunola
