#pragma once

#include "edit/EditContext.h"

#include <QString>
#include <QStringList>

// The font box beside the page: what it lists for "Word" and "Note", and what choosing an entry
// does to the editing state.
namespace tunola {

// The separator entry between the recent fonts and the rest of the "Word" list.
inline const QString kFontSeparator = QStringLiteral("----------------------");

// "Word": the first eleven recent fonts, the separator when there are any, then every usable
// font. "Note": the notation font, then the usable fonts whose names begin with "LFNF".
QStringList fontBoxEntries(TextMode mode, const QStringList& recentFonts, const QStringList& usableFonts);

// The recent-font list as stored: each name followed by "|".
QStringList parseRecentFonts(const QString& text);
QString recentFontsText(const QStringList& fonts);

struct FontChoice {
    bool ignored = false; // the separator: the box shows the interface font again, nothing else
    bool applyToEditor = false; // the editor is shown: it takes the font and the focus
    QList<QPair<QString, QString>> selectionChange; // otherwise: "fn" applied to the selection
};

// A font chosen in the box: becomes the current layer's default (except the symbol fonts "LFss",
// "LFSS2"), joins the recent list (except notation fonts and names already there), and with
// "Note" chosen becomes the font of new notation text.
FontChoice chooseFont(EditContext& ctx, const QString& family);

// The "Word"/"Note" choice a layer starts with when the user turns to it: notation lines are
// written as notes, titles and lyrics as words (note entry's letter keys would otherwise eat a
// lyric's "e", "r", "m"...), and the other layer keeps whatever was chosen.
TextMode textModeForLayer(int layer, TextMode current);

} // namespace tunola
