/*
 * Turns one time-walk cell into what it sounds like, scanning it left to right once. Octave marks
 * set the base for the next digit, accidental marks are stored per written pitch in the caller's
 * table until a bar line clears it, and tie marks update the caller's TieState; ornaments, tuplet
 * counts and chord layout digits are skipped. The last note read is the result, and earlier notes
 * become chord members when the cell ends on a note.
 */
#include "music/GetDiao.h"

#include "render/NoteSyntax.h"
#include "render/TimeWalk.h"

namespace tunola {

namespace {

    // Written pitch index of the degrees 1..7 above the octave base: the major scale.
    constexpr int kDegreeIndex[7] = { 1, 3, 5, 6, 8, 10, 12 };

    // The layout's chord marker "qY" and its digits mean nothing for pitch; the "q" stays.
    QString withoutChordLayout(const QString& cell)
    {
        const QString marker = QStringLiteral("qY");
        if (!cell.contains(marker))
            return cell;
        QString out;
        out.reserve(cell.size());
        for (qsizetype i = 0; i < cell.size(); ++i) {
            out += cell[i];
            // Keeps each "q" but drops the "Y" after it and the kChordLayoutDigits characters that
            // follow.
            if (cell[i] == u'q' && i + 1 < cell.size() && cell[i + 1] == u'Y')
                i += 1 + kChordLayoutDigits;
        }
        return out;
    }

    qsizetype skipTo(const QString& s, qsizetype from, QChar close)
    {
        // Returns the index of the closing mark, which the caller's loop then steps past; with no
        // closing mark the rest of the cell is skipped.
        const qsizetype at = s.indexOf(close, from + 1);
        return at < 0 ? s.size() : at;
    }

} // namespace

DiaoResult GetDiao(const QString& rawCell, AccidentalTable& accidentals, int keyOffset, TieState& tie)
{
    const QString cell = withoutChordLayout(rawCell);
    DiaoResult result;
    std::vector<int> notes;
    bool lastWasNote = false;
    bool noteOrRest = false;
    // Octave base for the next digit, reset to 60 after each note.
    int base = 60;
    bool pending = false;
    int pendingValue = 0;

    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char16_t c = cell[i].unicode();
        switch (c) {
        case u'!': // small notes are ornaments, not played
            i = skipTo(cell, i, u'@');
            continue;
        case u'#':
            i = skipTo(cell, i, u'$');
            continue;
        case u'T':
        case syntax::kSecondTuplet: // the tuplet count the layout wrote up to "Y"
            i = skipTo(cell, i, u'Y');
            continue;
        case u'8':
            base = 72;
            continue;
        case u'9':
            base = 84;
            continue;
        case u'*':
        case u'%':
        case u'&':
        case u'+':
        case u'v':
        case u'b':
        case u'n':
            base = 48;
            continue;
        case u'(':
        case u'^':
        case u')':
        case u'=':
        case u'm':
        case u',':
        case u'.':
            base = 36;
            continue;
        case u'<':
            pending = true;
            pendingValue = 1;
            continue;
        case u'>':
            pending = true;
            pendingValue = -1;
            continue;
        case u'|':
            pending = true;
            pendingValue = 0;
            continue;
        case u'0':
            result.note = 0;
            noteOrRest = true;
            lastWasNote = false;
            continue;
        case u':':
            // A continuation wins over anything else in the cell.
            return { -1, {}, {} };
        case u'o':
        case u'l':
        case u'←':
        case u'↑':
        case u'→':
            // These stand for a rest only when no note or rest was read before them.
            if (!noteOrRest) {
                result.note = 0;
                lastWasNote = false;
            }
            continue;
        case u'Q':
        case u'Z':
            tie = TieState::Started;
            continue;
        case u'V':
        case u'R':
            // These also close tuplets; only a tie that was started can end here, or the notes of
            // a tuplet of one pitch would melt into one.
            if (tie != TieState::None)
                tie = TieState::Ending;
            continue;
        default:
            break;
        }
        if (c >= u'1' && c <= u'7') {
            // With no key offset or accidental, "1" gives 60+1+0-1 = 60 and "5" gives 60+8-1 = 67;
            // after "8" the "1" gives 72.
            const int index = base + kDegreeIndex[c - u'1'];
            // An accidental written before the digit is stored for this pitch, so later notes of
            // the same pitch keep it up to the bar line.
            if (pending)
                accidentals[index] = int8_t(pendingValue);
            result.note = index + keyOffset + accidentals[index] - 1;
            notes.push_back(result.note);
            result.degrees.push_back(c - u'0');
            noteOrRest = true;
            lastWasNote = true;
            pending = false;
            base = 60;
            continue;
        }
        if (syntax::isBarLine(cell[i]))
            accidentals.fill(0);
    }
    // For "135" with no key offset: the notes 60, 64 and 67 give note 67, chord members 60 and 64,
    // and degrees 1, 3, 5; a cell ending on a rest gets no chord members.
    if (lastWasNote && notes.size() > 1)
        result.chordMembers.assign(notes.begin(), notes.end() - 1);
    return result;
}

} // namespace tunola
