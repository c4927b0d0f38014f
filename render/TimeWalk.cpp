/*
 * Turns note text into a grid of cells: each line becomes a voice, and each note, chord, bar
 * repeat or whole-bar rest becomes a cell at a slot, a value v taking floor(10 x v) slots.
 * walkNoteText normalises line ends and runs a Walker that reads the text once. Marks before a
 * group gather in a prefix and duration characters set the value; closeGroup then reads the marks
 * after the group, applies dots and any tuplet factor, stores the cell and advances the slot
 * counter. Tuplet counts come from jsuandly, and cells are looked up by exact slot through
 * findCell.
 */
#include "render/TimeWalk.h"

#include "render/NoteSyntax.h"
#include "store/Numbers.h"

#include <algorithm>
#include <cmath>

namespace tunola {

using namespace syntax;

namespace {

    // Where the marks after a group end: the next note, a bar line, the line end or an opening
    // sign.
    bool isStop(QChar c)
    {
        return isNoteChar(c) || isBarLine(c) || c == QChar(kLineEnd) || c == QChar(kSignOpen);
    }

    // The value jsuandly counts for a duration character: 4, 2 or 1 for those listed, 8 for any
    // other.
    double plainValue(QChar c)
    {
        switch (c.unicode()) {
        case u'z':
        case u'v':
        case u'm':
            return 4;
        case u'x':
        case u'b':
        case u',':
            return 2;
        case u'c':
        case u'n':
        case u'.':
            return 1;
        default:
            return 8;
        }
    }

    // Index just after the closing character of a group opened at `from`, or the line end (exclusive).
    int groupEnd(const QString& t, int from, QChar closing)
    {
        // An unclosed group ends before the line end, which stays outside it so that the walker
        // still reads it.
        for (int j = from + 1; j < t.size(); ++j) {
            if (t[j] == closing)
                return j + 1;
            if (t[j] == QChar(kLineEnd))
                return j;
        }
        return int(t.size());
    }

    QChar smallGroupClose(QChar open)
    {
        if (open == u'!')
            return u'@';
        if (open == u'#')
            return u'$';
        return QChar(kSignClose);
    }

    // Largest power of two not above n (n >= 1).
    int powerOfTwoBelow(int n)
    {
        // For n = 5 or 7 this gives 4, for n = 3 it gives 2.
        int p = 1;
        while (p * 2 <= n)
            p *= 2;
        return p;
    }

    class Walker {
    public:
        explicit Walker(const QString& text)
            : t(text)
        {
        }

        CellGrid run();

    private:
        const QString& t;
        CellGrid grid;
        // Points into grid.voices; it is set again after each emplace_back, which may move the
        // vector's elements.
        VoiceCells* voice = nullptr;

        // Slot counter of the current line: one unit of value is ten slots.
        int s = 0;
        QString prefix; // P
        QString durations; // D
        double v = 8;
        double baseValue = 8;
        // endLine leaves it as it is, so it carries over into later lines.
        double barValue = 32; // B: the previous bar's value total
        double barSum = 0;
        bool noteSinceBar = false;

        // Note count of the open tuplet from jsuandly; 1 means none is open.
        int tupletN = 1;
        QChar tupletClose; // "V" or "R" while a tuplet is open
        int customRatio = -1;
        bool lastGroupNext = false; // the closing mark was read: the next group ends the tuplet
        bool tupletEnding = false; // the tuplet's last group has closed

        // Returns false so that callers can return its result directly.
        bool fail(const QString& why)
        {
            grid.ok = false;
            grid.error = why;
            // The line ends where the walk stopped, so that the groups before the error keep their slots.
            voice->endSlot = s;
            voice->lineEndSlot = s + kSlotsPerQuarter;
            // s is capped at kMaxSlots so an overlong line cannot push the highest slot past the
            // grid.
            grid.highestSlot = std::max(grid.highestSlot, std::min(s, kMaxSlots) + kSlotsPerQuarter);
            return false;
        }

        void addCell(Cell c)
        {
            if (!voice->cells.empty() && voice->cells.back().slot == c.slot) {
                // Only a group of no duration leaves the slot counter in place; keep both texts.
                Cell& last = voice->cells.back();
                last.text += c.text;
                if (last.kind == CellKind::Prefix || last.kind == CellKind::LineEnd)
                    last.kind = c.kind;
                return;
            }
            voice->cells.push_back(std::move(c));
        }

        bool closeGroup(QString text, int& i, CellKind kind);
        bool readChord(int& i);
        void endLine();
    };

    // i enters just after the group and leaves after the last mark taken into it.
    bool Walker::closeGroup(QString text, int& i, CellKind kind)
    {
        noteSinceBar = true;
        // 1. Marks after the note.
        int j = i;
        int resume = i;
        QString collected;
        int dots = 0;
        double lastAdd = 0;
        // Other characters wait in collected and join the text only when a recognised mark
        // follows; otherwise i goes back to resume and run reads them again as the next group's
        // prefix.
        while (j < t.size()) {
            QChar c = t[j];
            if (isStop(c))
                break;
            switch (c.unicode()) {
            case u';': {
                text += collected;
                collected.clear();
                // The first dot adds half the value, each further dot half the previous addition:
                // 8 becomes 12, 14, 15, and a fourth dot adds round(0.5) = 0 and is left out of
                // the text.
                double add = dots == 0 ? roundHalfEven(v / 2) : roundHalfEven(lastAdd / 2);
                ++dots;
                if (add != 0) {
                    v += add;
                    lastAdd = add;
                    text += c;
                }
                resume = ++j;
                continue;
            }
            case u'#': {
                text += collected;
                collected.clear();
                int e = groupEnd(t, j, u'$');
                text += t.mid(j, e - j);
                resume = j = e;
                continue;
            }
            case u' ':
            case u'D':
            case u'F':
            case u'p':
            case u'O':
                text += collected;
                collected.clear();
                text += c;
                resume = ++j;
                continue;
            default:
                collected += c;
                ++j;
            }
        }
        i = resume;

        // 2. Tuplet value.
        int r = 1;
        double factor = 1;
        if (tupletN != 1) {
            // With a custom ratio, two notes still take 2/3, other counts ratio/count. Without
            // one, 2 notes take 3, 4 take 3, 8 take 6 and others the largest power of two not
            // above the count: a triplet of 8s gets r = 2, factor 2/3, v = 5.33.
            if (customRatio >= 0) {
                if (tupletN == 2) {
                    factor = 2.0 / 3.0;
                    r = 6;
                } else {
                    r = customRatio;
                    factor = double(r) / tupletN;
                }
            } else {
                r = tupletN == 2 ? 3 : tupletN == 4 ? 3 : tupletN == 8 ? 6 : powerOfTwoBelow(tupletN);
                factor = double(r) / tupletN;
            }
            v *= factor;
        }

        // 3. The cell; "┌" and "ν" stand at the middle of their duration.
        Cell cell;
        cell.slot = s;
        cell.groupSlot = s;
        cell.kind = kind;
        cell.value = v;
        cell.baseValue = baseValue;
        cell.tupletFactor = factor;
        // The epsilon keeps rounding error in 10 x v from losing a slot, as for 8 x 0.8 = 6.4
        // giving 64.
        cell.span = int(std::floor(10 * v + 1e-9));
        // The glyph stands at the middle of the value, while marks written before it keep the
        // first slot in a Prefix cell: a whole-bar rest of 32 takes 320 slots with its glyph at s
        // + 160.
        if (kind == CellKind::BarRepeat || kind == CellKind::WholeBarRest) {
            int glyph
                = int(text.indexOf(kind == CellKind::BarRepeat ? QChar(kBarRepeat) : QChar(kWholeBarRest)));
            if (glyph > 0) {
                Cell before = cell;
                before.kind = CellKind::Prefix;
                before.text = text.left(glyph);
                addCell(before);
            }
            cell.slot = s + roundHalfEven(5 * v);
            cell.text = text.mid(std::max(glyph, 0));
        } else {
            cell.text = text;
        }
        addCell(cell);

        // 4. Advance, and land a finished tuplet on its grid.
        s += cell.span;
        // The tuplet's last group rounds s up to a multiple of 10 x r: three triplet 8s of 53
        // slots end at 159 and move to 160. r > 0 keeps a ratio of 0 out of the division.
        if (lastGroupNext) {
            if (tupletN > 1 && r > 0 && s % (10 * r) != 0)
                s = (s / (10 * r) + 1) * (10 * r);
            tupletEnding = true;
        }
        // The check comes after the advance, so the failing group's cell is already stored.
        if (s > kMaxSlots) {
            grid.tooLong = true;
            return fail(QStringLiteral("line too long"));
        }

        // 5.
        barSum += roundHalfEven(v);
        v = 8;
        baseValue = 8;
        prefix.clear();
        durations.clear();
        return true;
    }

    bool Walker::readChord(int& i)
    {
        // The chord runs from 'q' to just past 'w', or to the line end when no 'w' follows; its
        // text always ends with 'w'.
        int end = groupEnd(t, i, u'w');
        // The chord's value comes from the first duration character before its first note.
        double value = 8;
        QString codes;
        for (int j = i + 1; j < end; ++j) {
            QChar c = t[j];
            if (isNoteChar(c))
                break;
            if (isDurationChar(c)) {
                JSXGDYFenJie(c, codes, value, -1);
                break;
            }
        }
        QString text = prefix + codes + QStringLiteral("qY") + QString(kChordLayoutDigits, u'0');
        for (int j = i + 1; j < end; ++j) {
            QChar c = t[j];
            if (c == u'w')
                break;
            if (isDurationChar(c) || isOctaveMark(c)) {
                // Marks inside the chord go into the text through a throwaway value, so they leave
                // the chord's value unchanged.
                double dummy = 8;
                JSXGDYFenJie(c, text, dummy, -1);
                continue;
            }
            if (c == u'Y' || c == u'X' || c == u'C' || c == u'W' || c == u'E' || c == u'u' || c == u'B'
                || c == u'N' || c == u'M')
                continue;
            // A tuplet's closing mark inside the chord makes the chord the tuplet's last group.
            if (tupletN != 1 && c == tupletClose)
                lastGroupNext = true;
            text += c;
        }
        text += u'w';
        v = value;
        baseValue = value;
        // closeGroup starts after the chord, so marks after 'w' belong to it.
        i = end;
        return closeGroup(text, i, CellKind::Chord);
    }

    // Leftover prefix becomes a LineEnd cell of value 0, the line gets one quarter of slots after
    // its last group, and all per-line state except barValue starts afresh.
    void Walker::endLine()
    {
        if (!prefix.isEmpty()) {
            Cell c;
            c.slot = s;
            c.groupSlot = s;
            c.kind = CellKind::LineEnd;
            c.text = prefix;
            c.value = 0;
            c.baseValue = 0;
            addCell(c);
        }
        voice->endSlot = s;
        s += kSlotsPerQuarter;
        if (s % kSlotsPerQuarter == kSlotsPerQuarter - 1)
            s += 1;
        voice->lineEndSlot = s;
        grid.highestSlot = std::max(grid.highestSlot, s);
        s = 0;
        prefix.clear();
        durations.clear();
        v = 8;
        baseValue = 8;
        barSum = 0;
        noteSinceBar = false;
        tupletN = 1;
        customRatio = -1;
        lastGroupNext = false;
        tupletEnding = false;
    }

    CellGrid Walker::run()
    {
        grid.voices.emplace_back();
        voice = &grid.voices.back();
        int i = 0;
        const int n = int(t.size());
        while (i < n) {
            // Tuplet state is cleared only here, once closeGroup has finished the last group and
            // its marks.
            if (tupletEnding) {
                tupletN = 1;
                customRatio = -1;
                lastGroupNext = false;
                tupletEnding = false;
                tupletClose = QChar();
            }
            const QChar c = t[i];
            const int pos = i++;
            if (c == QChar(kLineEnd)) {
                endLine();
                // walkNoteText ends the text with a line end, so no empty voice follows the last
                // line.
                if (i < n) {
                    grid.voices.emplace_back();
                    voice = &grid.voices.back();
                }
                continue;
            }
            switch (c.unicode()) {
            case u' ':
            case u'\\':
            case u'P':
            case u'e':
                prefix += c;
                continue;
            case u'T':
            case kSecondTuplet: {
                tupletClose = c == u'T' ? QChar(u'V') : QChar(u'R');
                // A count of 0 stops the walk with an error and returns the grid as far as it got.
                tupletN = jsuandly(pos, t, tupletClose);
                lastGroupNext = false;
                if (tupletN == 0) {
                    fail(QStringLiteral("tuplet count 0"));
                    return grid;
                }
                prefix += c + QString::number(tupletN) + u'Y';
                continue;
            }
            case u'i': {
                int ratio = 0;
                bool any = false;
                // Digits are read only while the ratio is below 100000, which keeps it from
                // overflowing an int; an "i" without digits leaves the previous ratio.
                while (i < n && boxDigitValue(t[i]) >= 0 && ratio < 100000) {
                    ratio = ratio * 10 + boxDigitValue(t[i++]);
                    any = true;
                }
                if (any)
                    customRatio = ratio;
                continue;
            }
            case u'Y':
            case u'C':
            case u'E':
            case u'u':
            case u'B':
            case u'N':
            case u'M':
            case u'U':
                continue;
            case u'!':
            case u'#':
            // Groups opened by '!', '#' or the sign mark go whole into the prefix, up to their own
            // closing character.
            case kSignOpen: {
                int e = groupEnd(t, pos, smallGroupClose(c));
                prefix += t.mid(pos, e - pos);
                i = e;
                continue;
            }
            case u'q':
                i = pos;
                if (!readChord(i))
                    return grid;
                continue;
            case kBarRepeat:
                prefix += c;
                // A bar repeat lasts as long as the previous bar's total, 32 before any bar line
                // has been counted.
                v = barValue;
                baseValue = barValue;
                if (!closeGroup(prefix, i, CellKind::BarRepeat))
                    return grid;
                continue;
            case kWholeBarRest:
                prefix += c;
                v = 32;
                baseValue = 32;
                if (!closeGroup(prefix, i, CellKind::WholeBarRest))
                    return grid;
                continue;
            case kHiddenNote:
                // A hidden note drops the durations read, counts 8 and is written as 'l'.
                durations.clear();
                v = 8;
                baseValue = 8;
                if (!closeGroup(prefix + u'l', i, CellKind::Note))
                    return grid;
                continue;
            default:
                break;
            }
            if (isDurationChar(c)) {
                JSXGDYFenJie(c, durations, v, -1);
                baseValue = v;
                continue;
            }
            if (tupletN != 1 && c == tupletClose) {
                lastGroupNext = true;
                prefix += c;
                continue;
            }
            // kCountedBar records that notes came since the last bar line; the bar's rounded sum,
            // at least 1, becomes the value of the next bar repeat.
            if (isBarLine(c)) {
                prefix += c;
                if (noteSinceBar)
                    prefix += QChar(kCountedBar);
                noteSinceBar = false;
                double sum = roundHalfEven(barSum);
                barValue = sum < 1 ? 1 : sum;
                barSum = 0;
                continue;
            }
            if (isNoteChar(c)) {
                if (!closeGroup(prefix + durations + c, i, CellKind::Note))
                    return grid;
                continue;
            }
            // Any other character is carried in the next group's prefix.
            prefix += c;
        }
        return grid;
    }

} // namespace

QString CellGrid::cell(int slot, int voice) const
{
    const Cell* c = findCell(slot, voice);
    return c ? c->text : QString();
}

const Cell* CellGrid::findCell(int slot, int voice) const
{
    // An out-of-range voice gives null, and cell then gives an empty string.
    if (voice < 0 || voice >= int(voices.size()))
        return nullptr;
    const auto& cells = voices[voice].cells;
    // Binary search by slot, which relies on the voice's cells being in slot order; only a cell
    // starting exactly at slot is found, not one whose span covers it.
    auto it
        = std::lower_bound(cells.begin(), cells.end(), slot, [](const Cell& c, int s) { return c.slot < s; });
    return it != cells.end() && it->slot == slot ? &*it : nullptr;
}

CellGrid walkNoteText(const QString& text)
{
    // CRLF breaks become kLineEnd and one more is appended so that endLine closes the last line;
    // empty text still gives one voice.
    QString t = stripInternal(text);
    t.replace(QLatin1String("\r\n"), QString(QChar(kLineEnd)));
    t += QChar(kLineEnd);
    Walker w(t);
    return w.run();
}

// Adds the values of the notes and chords from the opening mark into total and finds the largest,
// then returns the smallest n from 2 to 50 for which total is n times a power of two the largest
// allows, or 0.
int jsuandly(int pos, const QString& text, QChar closing)
{
    // Start after the previous note (or chord end), so that duration marks written before the
    // opening mark still count for the first note.
    int start = pos;
    while (start > 0) {
        QChar c = text[start - 1];
        if (isNoteChar(c) || c == u'w' || c == QChar(kLineEnd))
            break;
        --start;
    }
    double total = 0;
    double largest = 0;
    double current = 8;
    double previous = 0;
    int notes = 0;
    bool onlyExtensions = true; // every note since the first was ":"
    bool closed = false;
    bool lastCounted = false; // the note after the closing mark has been counted
    for (int j = start; j < text.size(); ++j) {
        QChar c = text[j];
        if (c == QChar(kLineEnd))
            break;
        if (c == u'!' || c == u'#') {
            j = groupEnd(text, j, c == u'!' ? QChar(u'@') : QChar(u'$')) - 1;
            continue;
        }
        // After the closing mark the next note or chord is the last one counted, and the one after
        // it stops the count.
        if (c == closing && j > pos) {
            closed = true;
            continue;
        }
        if (isDurationChar(c)) {
            current = plainValue(c);
            continue;
        }
        if (c == u'q') {
            if (lastCounted)
                break;
            int e = groupEnd(text, j, u'w');
            double value = 8;
            for (int k = j + 1; k < e; ++k) {
                if (isNoteChar(text[k]))
                    break;
                if (isDurationChar(text[k])) {
                    value = plainValue(text[k]);
                    break;
                }
            }
            bool closesInside = false;
            for (int k = j + 1; k < e; ++k) {
                if (text[k] == closing)
                    closesInside = true;
            }
            lastCounted = closed || closesInside;
            closed = closed || closesInside;
            total += value;
            largest = std::max(largest, value);
            previous = value;
            ++notes;
            onlyExtensions = false;
            current = 8;
            j = e - 1;
            continue;
        }
        // A dot adds half the previous note's value, without the further halving that closeGroup
        // gives later dots.
        if (c == u';') {
            total += previous / 2;
            continue;
        }
        if (isNoteChar(c)) {
            if (lastCounted)
                break;
            lastCounted = closed;
            total += current;
            // While only ':' notes follow the first, they lengthen it: an 8 held by two ':' gives
            // largest 24.
            if (c == u':' && notes > 0 && onlyExtensions)
                largest += current; // the first note held on: its written length grows
            else
                largest = std::max(largest, current);
            if (c != u':' && notes > 0)
                onlyExtensions = false;
            previous = current;
            ++notes;
            current = 8;
        }
    }
    // k is the highest power of two tried: 3 for a largest value of 8, so e runs from 0 to 3.
    int k = 0;
    if (largest == 32)
        k = 8;
    else if (largest == 16)
        k = 4;
    else if (largest == 8)
        k = 3;
    else if (largest == 4)
        k = 2;
    else if (largest == 2)
        k = 1;
    // Three 8s give total 24: n = 2 matches none of 2, 4, 8, 16, and n = 3 matches 24 with e = 3,
    // so the count is 3.
    for (int n = 2; n <= 50; ++n) {
        for (int e = 0; e <= k; ++e) {
            if (std::abs(total - n * std::pow(2.0, e)) < 1e-9)
                return n;
        }
    }
    return 0;
}

} // namespace tunola
