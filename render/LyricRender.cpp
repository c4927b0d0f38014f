/*
 * Places one verse of lyrics under a voice's notes and draws it. drawVerse collects the voice's
 * note roles, maps each syllable to a note with syllableNotes, and positions each syllable with
 * placeVerse. It then draws the verse number, the syllables, hyphens across the gaps inside a word
 * and extender lines out to the last held note. verseLead and verseNumberRight together let
 * several verses right-align their numbers at one x. Hide and Show syllables switch dc.visibility
 * for everything drawn after them, so that state carries through the loop.
 */
#include "render/LyricRender.h"

#include "render/DrawContext.h"
#include "render/Primitives.h"
#include "render/TextCache.h"
#include "render/TextFont.h"
#include "render/TextLines.h"

#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    // A wide gap between two syllables of a word gets a hyphen every so many hyphen widths, so
    // that the eye still joins the halves across it.
    constexpr double kHyphenEvery = 12;
    // Air between a syllable and the extender line that follows it, in hyphen widths.
    constexpr double kExtenderGap = 0.3;

    // Empty text is given width 0 without being measured.
    double width(DrawContext& dc, const VerseStyle& s, const QString& text)
    {
        return text.isEmpty() ? 0 : MeasureTextWidth(dc, s.font, s.size, text);
    }

    QString shownText(const LyricSyllable& s)
    {
        QString shown = s.prefix + s.text;
        // The grave accent joins two words under one note with a space.
        shown.replace(u'`', u' ');
        return shown;
    }

    std::vector<NoteRole> rolesOf(const VoicePlacement& voice)
    {
        std::vector<NoteRole> roles;
        roles.reserve(voice.notes.size());
        for (const NotePosition& n : voice.notes)
            roles.push_back(n.role);
        return roles;
    }

    // For a vertical line, the rotation centre is first set to the centre of the text's box in
    // device coordinates, so the text turns about its own middle.
    void drawText(DrawContext& dc, const VerseStyle& s, const QString& text, double x, double y)
    {
        if (s.vertical) {
            const double h = measureTextPixels(dc, text, s.font, s.size).height() * dc.twipsPerPixelY;
            const QPointF p = dc.relative(x + width(dc, s, text) / 2, y + h / 2);
            dc.textRotation = true;
            dc.rotationX = p.x();
            dc.rotationY = p.y();
        }
        DrawAntiAliasText(dc, text, x, y, 1, 1, s.font, s.size, s.colour);
    }

    // The distance from a text's top down to its baseline, where the extender line is drawn.
    double baseline(DrawContext& dc, const VerseStyle& s)
    {
        return dc.textCache().font(s.font, textEmPixels(s.size), dc.fontStyle).ascent * dc.twipsPerPixelY;
    }

} // namespace

// A syllable is placed only if it is Text and its note index falls inside voice.notes; all others
// keep drawn false. The loop stops at whichever of syllables and notes runs out first. The centred
// part is centred on the note and the prefix is pushed out to its left. Example: a note at x 1000
// and 200 wide, a centred part 120 wide and a prefix 40 wide give x = 1000 + 100 - 60 - 40 = 1000.
std::vector<PlacedSyllable> placeVerse(DrawContext& dc, const LyricVerse& verse, const std::vector<int>& notes,
    const VoicePlacement& voice, const VerseStyle& style)
{
    std::vector<PlacedSyllable> placed(verse.syllables.size());
    for (size_t k = 0; k < verse.syllables.size() && k < notes.size(); ++k) {
        const LyricSyllable& s = verse.syllables[k];
        if (s.kind != LyricSyllable::Kind::Text || notes[k] < 0 || size_t(notes[k]) >= voice.notes.size())
            continue;
        const NotePosition& n = voice.notes[size_t(notes[k])];
        PlacedSyllable& p = placed[k];
        p.prefixWidth = width(dc, style, s.prefix);
        QString body = s.text;
        body.replace(u'`', u' ');
        const QString centred = style.whole ? withoutClosingMarks(body) : body.left(1);
        p.x = n.x + n.width / 2 - width(dc, style, centred) / 2.0 - p.prefixWidth;
        p.width = width(dc, style, shownText(s));
        p.drawn = true;
    }
    return placed;
}

// Measures only the first Text syllable, the same way placeVerse centres it: half its centred part
// plus its prefix. Returns 0 when the verse has no text syllable.
double verseLead(DrawContext& dc, const LyricVerse& verse, const VerseStyle& style)
{
    for (const LyricSyllable& s : verse.syllables) {
        if (s.kind != LyricSyllable::Kind::Text)
            continue;
        QString body = s.text;
        body.replace(u'`', u' ');
        const QString centred = style.whole ? withoutClosingMarks(body) : body.left(1);
        return width(dc, style, centred) / 2.0 + width(dc, style, s.prefix);
    }
    return 0;
}

// Uses the first note whose role is Starts, or the voice's first note if none has that role. The
// reach is the larger of lead and half that note's width, so the numbers clear both the note and
// the widest first syllable.
double verseNumberRight(DrawContext& dc, const VoicePlacement& voice, double lead, const VerseStyle& style)
{
    if (voice.notes.empty())
        return 0;
    const NotePosition* first = &voice.notes.front();
    for (const NotePosition& n : voice.notes) {
        if (n.role == NoteRole::Starts) {
            first = &n;
            break;
        }
    }
    const double reach = std::max(lead, first->width / 2);
    return first->x + first->width / 2 - reach - width(dc, style, QStringLiteral(" "));
}

double drawVerse(DrawContext& dc, const LyricVerse& verse, const VoicePlacement& voice, double y,
    const VerseStyle& style, double numberRight, const std::function<void(double)>& beforeFirst)
{
    const std::vector<NoteRole> roles = rolesOf(voice);
    const std::vector<int> notes = syllableNotes(verse, roles);
    const std::vector<PlacedSyllable> placed = placeVerse(dc, verse, notes, voice, style);
    const double hyphen = width(dc, style, QStringLiteral("-"));

    // left starts at the first note, then moves to the number's left edge or the first syllable's
    // x, whichever lies further left.
    double left = voice.notes.empty() ? 0 : voice.notes.front().x;
    if (!verse.number.isEmpty() && !voice.notes.empty()) {
        left = numberRight - width(dc, style, verse.number);
        drawText(dc, style, verse.number, left, y);
    }

    bool first = true;
    for (size_t k = 0; k < verse.syllables.size(); ++k) {
        const LyricSyllable& s = verse.syllables[k];
        // Hide and Show only change visibility; they are never placed, so they are skipped before
        // placed[k] is read.
        if (s.kind == LyricSyllable::Kind::Hide) {
            dc.visibility = 0;
            continue;
        }
        if (s.kind == LyricSyllable::Kind::Show) {
            dc.visibility = 1;
            continue;
        }
        const PlacedSyllable& p = placed[k];
        if (!p.drawn)
            continue;
        if (first) {
            beforeFirst(p.x);
            first = false;
            left = std::min(left, p.x);
        }
        drawText(dc, style, shownText(s), p.x, y);
        const double end = p.x + p.width;

        if (s.hyphenAfter) {
            // The next syllable of the word, past any melisma notes.
            size_t j = k + 1;
            while (j < verse.syllables.size() && verse.syllables[j].kind != LyricSyllable::Kind::Text)
                ++j;
            // When the next syllable exists but is not drawn, no hyphen is drawn after this one.
            if (j < verse.syllables.size() && placed[j].drawn) {
                const double gap = placed[j].x - end;
                // Syllables that touch, or nearly, need no hyphen between them.
                if (gap >= hyphen) {
                    // Example: with a hyphen 50 wide and a gap of 1300, count = max(1, int(1300 /
                    // 600)) = 2. The hyphens are centred a quarter and three quarters of the way
                    // across the gap, at end + 325 and end + 975.
                    const int count = std::max(1, int(gap / (kHyphenEvery * hyphen)));
                    for (int i = 0; i < count; ++i) {
                        const double centre = end + gap * (2 * i + 1) / (2.0 * count);
                        drawText(dc, style, QStringLiteral("-"), centre - hyphen / 2, y);
                    }
                }
            } else if (j >= verse.syllables.size()) {
                // The word goes on in the next line of the score.
                drawText(dc, style, QStringLiteral("-"), end + hyphen / 2, y);
            }
        }
        if (s.extender) {
            // heldUntil gives the last note the syllable is held over. A line is drawn only when
            // that note lies past the syllable's own note and the line is at least one hyphen
            // long.
            const int last = heldUntil(verse, notes, k, roles);
            if (last > notes[k]) {
                const NotePosition& n = voice.notes[size_t(last)];
                const double from = end + kExtenderGap * hyphen;
                const double to = n.x + n.width;
                if (to - from >= hyphen) {
                    const double saved = dc.penWidth;
                    dc.penWidth = 1;
                    // The line is drawn one device pixel below the baseline with a 1-wide pen, and
                    // the previous pen width is restored afterwards.
                    const double line = y + baseline(dc, style) + dc.twipsPerPixelY;
                    DrawLine(dc, from, line, to, line, style.colour);
                    dc.penWidth = saved;
                }
            }
        }
    }
    return left;
}

} // namespace tunola
