/*
 * Rewrites note text one character at a time. Octave and value marks set the state for the next
 * note only, and accidentals and mark characters wait for it. Each digit note is turned into a
 * pitch, moved and written back through NoteWriter. Accidentals are remembered per pitch index in
 * `table` until a line break or bar line clears it together with the writer's memory, so a later
 * note of the same pitch in that bar keeps the accidental. Anything not recognised is copied as it
 * stands.
 */
#include "music/Transpose.h"

#include "music/NoteWriter.h"
#include "render/NoteSyntax.h"
#include "store/Numbers.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tunola {

namespace {

    // Indexed by the digit minus '1' and added to `base`; the note then subtracts 1, so '1' at
    // base 60 gives index 61 and pitch 60 before the shift.
    constexpr int kDegreeIndex[7] = { 1, 3, 5, 6, 8, 10, 12 };

    bool isRestLike(QChar c)
    {
        switch (c.unicode()) {
        case u'0':
        case u'o':
        case u'l':
        case u'←':
        case u'↑':
        case u'→':
        case syntax::kHiddenNote:
            return true;
        default:
            return false;
        }
    }

    bool isMark(QChar c)
    {
        switch (c.unicode()) {
        case u'Z':
        case u'Q':
        case u'r':
        case u'T':
        case u'V':
        case u'R':
        case u'y':
            return true;
        default:
            return false;
        }
    }

    // One step only: with +1, 4 becomes 8 and 8 stays; with -1, 2 becomes 1 and 1 stays.
    int changedValue(int value, int change)
    {
        if (change > 0 && value < 8)
            return value * 2;
        if (change < 0 && value > 1)
            return roundHalfEven(value / 2.0);
        return value;
    }

} // namespace

std::optional<QString> ZhuanDiao(
    const QString& text, int semitones, int valueChange, AccidentalPreference preference, EntryState* entry)
{
    NoteWriter writer(preference);
    std::array<int8_t, 251> table {};
    QString out;
    out.reserve(text.size() + text.size() / 4);
    QString marks;
    int base = 60;
    int value = 8;
    bool pending = false;
    int pendingValue = 0;
    int entryOctave = entry ? entry->octave : 59;
    int entryValue = entry ? entry->value : 8;

    const auto flushMarks = [&] {
        out += marks;
        marks.clear();
    };
    const auto forget = [&] {
        pending = false;
        table.fill(0);
        writer.clearMemory();
    };
    const auto setOctave = [&](int b, int octave) {
        base = b;
        entryOctave = octave;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'8':
            setOctave(72, 71);
            continue;
        case u'9':
            setOctave(84, 83);
            continue;
        case u'(':
            setOctave(36, 35);
            value = 8;
            continue;
        case u'm':
        case u',':
        case u'.':
            setOctave(36, 35);
            value = c == u'm' ? 4 : c == u',' ? 2 : 1;
            continue;
        case u'*':
            setOctave(48, 47);
            value = 8;
            continue;
        case u'v':
        case u'b':
        case u'n':
            setOctave(48, 47);
            value = c == u'v' ? 4 : c == u'b' ? 2 : 1;
            continue;
        // Older texts mark the low octaves with these; they mean what the playback reads them as,
        // and are written back with the marks of today.
        case u'%':
        case u'&':
        case u'+':
            setOctave(48, 47);
            continue;
        case u'^':
        case u')':
        case u'=':
            setOctave(36, 35);
            continue;
        case u'z':
            value = 4;
            continue;
        case u'x':
            value = 2;
            continue;
        case u'c':
            value = 1;
            continue;
        // Held for the next digit note only: its value +1, -1 or 0 is then written into table at
        // that note's pitch index.
        case u'<':
        case u'>':
        case u'|':
            pending = true;
            pendingValue = c == u'<' ? 1 : c == u'>' ? -1 : 0;
            continue;
        case u'B':
        case u'N':
        case u'M':
            // The underline code of an accidental is written again with the accidental, if the
            // note still needs one.
            if (i + 1 < text.size() && syntax::isAccidental(text[i + 1]))
                continue;
            out += c;
            continue;
        case u'\r':
        case u'\n':
            // Each line is a voice of its own: its accidentals do not reach the next.
            flushMarks();
            forget();
            out += c;
            continue;
        case syntax::kSignOpen: {
            // Signs above a note are pictures, even where they look like digits.
            const qsizetype close = text.indexOf(QChar(syntax::kSignClose), i + 1);
            // Without a closing sign, the rest of the text is copied as it stands.
            const qsizetype end = close < 0 ? text.size() : close + 1;
            out += QStringView(text).mid(i, end - i);
            i = end - 1;
            continue;
        }
        default:
            break;
        }
        if (isMark(c)) {
            marks += c;
            continue;
        }
        if (syntax::isDigitNote(c) || isRestLike(c)) {
            const int v = changedValue(value, valueChange);
            entryValue = v;
            if (isRestLike(c)) {
                out += marks + valueCode(v) + c;
            } else {
                const int index = base + kDegreeIndex[c.unicode() - u'1'];
                // Trace: '<' then '1' at base 60 sets table[61] to 1, so note = 61 + 1 - 1 +
                // semitones; a plain '1' later in the same bar reads table[61] again and gets the
                // same raised pitch.
                if (pending)
                    table[index] = int8_t(pendingValue);
                const int note = index + table[index] - 1 + semitones;
                // Returning here leaves `entry` untouched, since it is updated only after the
                // whole text is read.
                if (note < 36 || note > 95)
                    return std::nullopt;
                out += writer.NoteToText(note, v, marks);
            }
            marks.clear();
            pending = false;
            // Octave and value marks apply to one note: the next one starts again at base 60 and
            // value 8.
            base = 60;
            value = 8;
            continue;
        }
        if (syntax::isBarLine(c)) {
            // A mark before a bar line (the end of a section bracket) stays before it.
            flushMarks();
            forget();
        }
        out += c;
    }
    flushMarks();
    if (entry) {
        // Only a whole-octave shift moves the entry octave, kept within 35..83: 71 + 12 gives 83,
        // and 83 + 12 stays 83.
        if (semitones == 12 || semitones == -12)
            entryOctave = std::clamp(entryOctave + semitones, 35, 83);
        entry->octave = entryOctave;
        entry->value = entryValue;
    }
    return out;
}

} // namespace tunola
