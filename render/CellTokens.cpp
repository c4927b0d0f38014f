/*
 * Splits one grid cell into tokens in a single left-to-right pass. Each step reads one character,
 * or one delimited group through takeGroup, and gives it a kind, so every token uses up at least
 * one character. noteTokenIndex then finds where the cell's note stands among them. The checks run
 * in a fixed order, so a character that passes several tests takes the first kind, and Glyph is
 * the fallback.
 */
#include "render/CellTokens.h"

#include "render/NoteSyntax.h"
#include "render/TimeWalk.h"

namespace tunola {

using namespace syntax;

namespace {

    // Contents of a group from `from` (the opening character) up to its closing character, which is
    // consumed; an unclosed group runs to the end of the cell.
    QString takeGroup(const QString& cell, int& i, QChar closing)
    {
        // On entry `i` is the index of the opening character, and it ends just past the closing
        // one. For the cell "!12@3" with i at 0, the result is "12" and i is left at 4.
        int start = i + 1;
        int end = int(cell.indexOf(closing, start));
        if (end < 0) {
            i = int(cell.size());
            return cell.mid(start);
        }
        i = end + 1;
        return cell.mid(start, end - start);
    }

} // namespace

std::vector<Token> tokenizeCell(const QString& cell)
{
    std::vector<Token> out;
    // There is at most one token per character, since every step uses up at least one.
    out.reserve(cell.size());
    int i = 0;
    const int n = int(cell.size());
    while (i < n) {
        QChar c = cell[i];
        Token t;
        t.ch = c;
        t.text = QString(c);
        // A counted-bar mark that stands alone, not straight after a bar line, gives no token, and
        // neither does a line end.
        if (c == QChar(kCountedBar) || c == QChar(kLineEnd)) {
            ++i;
            continue;
        }
        if (c == u'q') {
            QString inside = takeGroup(cell, i, u'w');
            // A leading layout code is dropped: "Y" followed by at most kChordLayoutDigits digits.
            // If two digits are allowed, "Y12ab" becomes "ab"; any further digits stay in the
            // text.
            if (inside.startsWith(u'Y')) {
                int k = 1;
                while (k < inside.size() && k <= kChordLayoutDigits && inside[k].isDigit())
                    ++k;
                inside = inside.mid(k);
            }
            t.kind = TokenKind::Chord;
            t.text = inside;
            out.push_back(t);
            continue;
        }
        if (c == u'!' || c == u'#' || c == QChar(kSignOpen)) {
            QChar close = c == u'!' ? QChar(u'@') : c == u'#' ? QChar(u'$') : QChar(kSignClose);
            t.kind = c == u'!' ? TokenKind::SmallBefore
                : c == u'#'    ? TokenKind::SmallAfter
                               : TokenKind::Signs;
            t.text = takeGroup(cell, i, close);
            out.push_back(t);
            continue;
        }
        // The groups above moved i themselves; every other token starts by using up its character
        // here.
        ++i;
        if (c == u'T' || c == QChar(kSecondTuplet)) {
            int k = i;
            while (k < n && cell[k].isDigit())
                ++k;
            // A tuplet needs at least one digit and a closing "Y". "T3Y" gives a Tuplet of 3 with
            // i past the Y, while a bare "T", or "T3" at the end of the cell, is read as a slur
            // opening.
            if (k > i && k < n && cell[k] == u'Y') {
                t.kind = TokenKind::Tuplet;
                t.number = cell.mid(i, k - i).toInt();
                i = k + 1;
            } else {
                t.kind = TokenKind::SlurOpen;
            }
            out.push_back(t);
            continue;
        }
        if (isBarLine(c)) {
            t.kind = TokenKind::BarLine;
            // A counted-bar mark straight after a bar line is used up together with it and sets
            // the token's counted flag.
            if (i < n && cell[i] == QChar(kCountedBar)) {
                t.counted = true;
                ++i;
            }
            out.push_back(t);
            continue;
        }
        if (isNoteChar(c)) {
            t.kind = TokenKind::Note;
        } else if (c == u'z' || c == u'x' || c == u'c') {
            t.kind = TokenKind::Duration;
            t.number = underlineCount(c);
        } else if (isOctaveMark(c)) {
            t.kind = TokenKind::Octave;
            t.number = octaveDots(c);
        } else if (isAccidental(c)) {
            t.kind = TokenKind::Accidental;
        } else if (c == u' ') {
            t.kind = TokenKind::Space;
        } else if (c == u';') {
            t.kind = TokenKind::Dot;
        } else if (c == u'\\' || c == u'P' || c == u'e') {
            t.kind = TokenKind::Visibility;
        } else if (c == u'Z' || c == u'Q') {
            t.kind = TokenKind::SlurOpen;
        } else if (c == u'V' || c == u'R') {
            t.kind = TokenKind::SlurClose;
        } else if (c == u'X' || c == u'W') {
            t.kind = TokenKind::SlurContinue;
        } else if (c == u't' || c == u'r' || c == u'y') {
            t.kind = TokenKind::Section;
        } else if (c == u'`' || c == u'~') {
            t.kind = TokenKind::SectionLabel;
        } else if (isSilentMark(c)) {
            t.kind = TokenKind::Silent;
        } else if (isDurationChar(c)) {
            // A combined mark the walk did not split (it stood after a note): no note to apply to.
            t.kind = TokenKind::Silent;
        } else {
            t.kind = TokenKind::Glyph;
        }
        out.push_back(t);
    }
    return out;
}

int noteTokenIndex(const std::vector<Token>& tokens)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Note || tokens[i].kind == TokenKind::Chord)
            return int(i);
    }
    return -1;
}

} // namespace tunola
