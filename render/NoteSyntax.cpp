/*
 * Holds the character tables and tests for note text, and readers for a note record's exp
 * parameter. The string getters build each table once on first use. isNoteChar and isBarLine
 * answer the same membership by switch, so a character added to noteChars or barLineChars belongs
 * in its switch too. Duration and octave characters share one scheme read three ways, by
 * underlineCount, octaveDots and JSXGDYFenJie. parseNoteExp splits exp into per-voice lists that
 * the NoteExp accessors read by voice index, while barsCounted reads its one field straight from
 * the text.
 */
#include "render/NoteSyntax.h"

#include "store/Numbers.h"

namespace tunola::syntax {

const QString& noteChars()
{
    static const QString s = QStringLiteral("12345670:ol←↑→┌Σν");
    return s;
}

const QString& barLineChars()
{
    static const QString s = QStringLiteral("\"?{/€[]μ") + QChar(kRepeatStart3) + QChar(kRepeatEnd3)
        + QChar(kRepeatStart4) + QChar(kRepeatEnd4);
    return s;
}

const QString& notationChars()
{
    static const QString s = QStringLiteral("123 456;/€‰λμ┌ν  70asiopASΠΤDFIOqw<>:[!@#$%^&]{lL|}?")
        + QChar(u'"') + QStringLiteral("ΑΒΔΕ") + QStringLiteral("←↑→ΣαPe\\") + QStringLiteral("├┤┬┴┼═║╒╓╔");
    return s;
}

const QString& boxDigits()
{
    static const QString s = QStringLiteral("├┤┬┴┼═║╒╓╔");
    return s;
}

// Both are asked for every character of every cell, by the walk, the layout and the bar count:
// a switch instead of a search through the strings above, which name the same characters.
bool isNoteChar(QChar c)
{
    switch (c.unicode()) {
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'0':
    case u':':
    case u'o':
    case u'l':
    case u'←':
    case u'↑':
    case u'→':
    case u'┌':
    case u'Σ':
    case u'ν':
        return true;
    default:
        return false;
    }
}

bool isBarLine(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'?':
    case u'{':
    case u'/':
    case u'€':
    case u'[':
    case u']':
    case u'μ':
    case kRepeatStart3:
    case kRepeatEnd3:
    case kRepeatStart4:
    case kRepeatEnd4:
        return true;
    default:
        return false;
    }
}

bool isAccidental(QChar c) { return c == u'<' || c == u'>' || c == u'|'; }

bool isDigitNote(QChar c) { return c >= u'1' && c <= u'7'; }

bool isDurationChar(QChar c)
{
    switch (c.unicode()) {
    case u'z':
    case u'x':
    case u'c':
    case u'v':
    case u'b':
    case u'n':
    case u'm':
    case u',':
    case u'.':
        return true;
    default:
        return false;
    }
}

bool isOctaveMark(QChar c) { return c == u'8' || c == u'9' || c == u'*' || c == u'('; }

bool isSilentMark(QChar c)
{
    switch (c.unicode()) {
    case u'Y':
    case u'C':
    case u'E':
    case u'u':
    case u'U':
    case u'B':
    case u'N':
    case u'M':
        return true;
    default:
        return false;
    }
}

// Position in boxDigits, so "├" is 0 and "╔" is 9; -1 for any other character.
int boxDigitValue(QChar c) { return int(boxDigits().indexOf(c)); }

// The rows z/x/c, v/b/n and m/,/. share the counts 1, 2, 3 and differ only in octave (see
// octaveDots); B, N and M give the counts with no octave shift.
int underlineCount(QChar c)
{
    switch (c.unicode()) {
    case u'z':
    case u'v':
    case u'm':
    case u'B':
        return 1;
    case u'x':
    case u'b':
    case u',':
    case u'N':
        return 2;
    case u'c':
    case u'n':
    case u'.':
    case u'M':
        return 3;
    default:
        return 0;
    }
}

// Signed octave shift: 8 and 9 give +1 and +2; *, v, b and n give -1; (, m, comma and full stop
// give -2.
int octaveDots(QChar c)
{
    switch (c.unicode()) {
    case u'8':
        return 1;
    case u'9':
        return 2;
    case u'*':
    case u'v':
    case u'b':
    case u'n':
        return -1;
    case u'(':
    case u'm':
    case u',':
    case u'.':
        return -2;
    default:
        return 0;
    }
}

// Pixel widths of bar-line characters; 0 for a character that is no bar line.
int barLineWidthPx(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'μ':
    case u'{':
        return 4;
    case u'"':
        return 6;
    case u'[':
    case u']':
        return 10;
    case u'?':
        return 14;
    case kRepeatStart3:
    case kRepeatEnd3:
    case kRepeatStart4:
    case kRepeatEnd4:
        return 10;
    default:
        return 0;
    }
}

// Splits a duration or octave character into its underline character (z, x or c) and octave
// character, appending the octave one to group and the underline one only when appendFlag is -1.
// value becomes 4, 2 or 1 for one, two or three underlines, and 8 for a bare octave mark. Example:
// 'b' with appendFlag -1 appends "x*", sets value 2 and returns 1.
int JSXGDYFenJie(QChar c, QString& group, double& value, int appendFlag)
{
    QChar underline;
    QChar octave;
    double v = -1;
    switch (c.unicode()) {
    case u'z':
        underline = u'z';
        v = 4;
        break;
    case u'x':
        underline = u'x';
        v = 2;
        break;
    case u'c':
        underline = u'c';
        v = 1;
        break;
    case u'v':
        underline = u'z';
        octave = u'*';
        v = 4;
        break;
    case u'b':
        underline = u'x';
        octave = u'*';
        v = 2;
        break;
    case u'n':
        underline = u'c';
        octave = u'*';
        v = 1;
        break;
    case u'm':
        underline = u'z';
        octave = u'(';
        v = 4;
        break;
    case u',':
        underline = u'x';
        octave = u'(';
        v = 2;
        break;
    case u'.':
        underline = u'c';
        octave = u'(';
        v = 1;
        break;
    case u'8':
    case u'9':
    case u'*':
    case u'(':
        octave = c;
        v = 8;
        break;
    default:
        // Other characters leave group and value untouched and return 0.
        return 0;
    }
    if (appendFlag == -1 && !underline.isNull())
        group += underline;
    if (!octave.isNull())
        group += octave;
    value = v;
    // The octave is returned with the sign opposite to octaveDots: '8' -1, '9' -2, '*' 1, '(' 2,
    // no octave 0.
    switch (octave.unicode()) {
    case u'8':
        return -1;
    case u'9':
        return -2;
    case u'*':
        return 1;
    case u'(':
        return 2;
    default:
        return 0;
    }
}

bool isyinfu(QChar c, const QString& set) { return set.contains(c); }

// One-based position in set, so 0 means absent.
int isyinfu2(QChar c, const QString& set) { return int(set.indexOf(c)) + 1; }

QString stripInternal(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Drops every kLineEnd and kCountedBar character, keeping all others in order.
        if (c.unicode() != kLineEnd && c.unicode() != kCountedBar)
            out += c;
    }
    return out;
}

QStringList splitVoices(const QString& text)
{
    QString t = text;
    // CRLF is folded first so it makes one break, not two; an empty text still yields one empty
    // voice.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

namespace {
    QString item(const QStringList& list, int i)
    {
        // Negative and out-of-range indexes read as empty.
        return i >= 0 && i < list.size() ? list.at(i) : QString();
    }
}

double NoteExp::fontSize(int voice, double recordSize) const
{
    std::optional<double> v = parseNumber(item(fontSizes, voice));
    // Missing, unreadable or non-positive sizes fall back to the record's size.
    return v && *v > 0 ? *v : recordSize;
}

// An unreadable entry adds no space.
double NoteExp::extraSpacePx(int voice) const { return parseNumber(item(extraSpace, voice)).value_or(0); }

QString NoteExp::title(int voice) const { return item(titles, voice); }

bool NoteExp::barLineDetached(int voice) const { return item(barOption, voice) == QLatin1String("1"); }

QString NoteExp::kind(int voice) const { return item(kinds, voice); }
QString NoteExp::clef(int voice) const { return item(clefs, voice); }

NoteExp parseNoteExp(const QString& exp)
{
    NoteExp e;
    QString text = exp.isEmpty() ? QStringLiteral("0,") : exp;
    // Empty text stands for "0,", so equal bars are off and bars are counted; the padding commas
    // only lengthen the list, as value() already reads missing fields as empty.
    QStringList f = (text + QStringLiteral(",,,,,,,,")).split(u',');
    e.equalBars = f.value(0) == QLatin1String("1");
    // Any field 1 other than "0", the empty one included, counts bars.
    e.counted = f.value(1) != QLatin1String("0");
    // A bracket kind that is not a whole number becomes 1.
    e.bracketKind = parseWhole(f.value(2)).value_or(1);
    // An empty field 3 leaves sectionLabels empty rather than holding one empty entry.
    if (!f.value(3).isEmpty())
        e.sectionLabels = f.value(3).split(u';');
    e.fontSizes = f.value(4).split(u'|');
    e.extraSpace = f.value(5).split(u'|');
    e.titles = f.value(6).split(u'|');
    e.barOption = f.value(7).split(u'|');
    e.kinds = f.value(8).split(u'|');
    e.clefs = f.value(9).split(u'|');
    return e;
}

bool barsCounted(QStringView exp)
{
    // Field 1 as parseNoteExp reads it: an empty text stands for "0,", missing fields are empty.
    const qsizetype first = exp.indexOf(u',');
    // No comma means field 1 is missing and read as empty, so bars count; "0,0,1" is not counted,
    // "0," is.
    if (first < 0)
        return true;
    const qsizetype second = exp.indexOf(u',', first + 1);
    const QStringView field = second < 0 ? exp.mid(first + 1) : exp.mid(first + 1, second - first - 1);
    return field != u"0";
}

} // namespace tunola::syntax
