/*
 * Measures the bar around the caret: only the text between the nearest bar lines or line ends is
 * walked, and its length in slots is turned into beats of the time signature.
 */
#include "edit/BarCheck.h"

#include "render/NoteSyntax.h"
#include "render/TimeWalk.h"
#include "store/Properties.h"

namespace tunola {

BarFill barFillAt(const QString& text, int pos, int jiepai)
{
    BarFill fill;
    const auto time = readJiepai(jiepai);
    if (!time)
        return fill;
    // A pair (2, 1) gives 3 beats of type 4 (2 << 1), that is 3/4.
    fill.beats = time->first + 1;
    fill.beatType = 2 << time->second;
    fill.length = fill.beats;
    fill.known = true;

    pos = std::clamp(pos, 0, int(text.size()));
    int start = pos;
    while (start > 0 && !syntax::isBarLine(text[start - 1]) && text[start - 1] != u'\n' && text[start - 1] != u'\r')
        --start;
    int end = pos;
    while (end < text.size() && !syntax::isBarLine(text[end]) && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    const CellGrid grid = walkNoteText(text.mid(start, end - start));
    if (grid.voices.empty())
        return fill;
    const double quarters = double(grid.voices.front().endSlot) / kSlotsPerQuarter;
    // Quarters become beats of the signature: 3 quarters in 6/8 give 3 × 8 / 4 = 6 eighths.
    fill.filled = quarters * fill.beatType / 4;
    return fill;
}

} // namespace tunola
