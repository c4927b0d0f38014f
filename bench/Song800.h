/*
 * Builds score text as a chain of TAG(value)= pieces: a header of document fields, then two
 * records for each line of music, the notes and then the syllables under them. piece makes one
 * field, record strings one record's fields together in a fixed order, song assembles the header
 * and the records, and song800 fixes the length at 200 lines.
 */
#pragma once

// The benchmarks' long score: an 800-bar song with one syllable under every note, 48 bars a page
// (17 pages), as a score text; longer or shorter ones of the same kind for the scaling benchmarks.

#include <QString>

namespace tunola::bench {

inline QString piece(const char* tag, const QString& value)
{
    // For example piece("P", "3") gives "P(3)="; the value goes in exactly as given.
    return QString::fromLatin1(tag) + u'(' + value + QStringLiteral(")=");
}

inline QString record(double x, double y, double w, double h, int t, int p, const QString& fn, int fs,
    const QString& datap, bool note)
{
    // Only the position and size, T, P, the font name and size, DATAP and NOTE vary between
    // records; every other field is the same constant in each record.
    return piece("X", QString::number(x)) + piece("Y", QString::number(y)) + piece("W", QString::number(w))
        + piece("H", QString::number(h)) + piece("T", QString::number(t)) + piece("P", QString::number(p))
        + piece("FN", fn) + piece("FS", QString::number(fs)) + piece("FC", QStringLiteral("0"))
        + piece("FB", QStringLiteral("0")) + piece("FI", QStringLiteral("0")) + piece("BAK", QString())
        + piece("EXP", QStringLiteral("0,"))
        + piece("NOTE", note ? QStringLiteral("True") : QStringLiteral("False"))
        + piece("ANGLE", QStringLiteral("0")) + piece("ONLYID", QStringLiteral("0")) + piece("DATAP", datap);
}

// `lines` lines of four 4/4 bars, twelve lines a page, a lyric line under each.
inline QString song(int lines)
{
    QString sign;
    // The result is 42 fields, each ended by '|', all empty except fields 0, 4 and 33, which hold
    // "1".
    for (int i = 0; i < 42; ++i)
        sign += (i == 0 || i == 4 || i == 33 ? QStringLiteral("1") : QString()) + u'|';
    QString text = piece("NAME", QStringLiteral("Eight hundred bars")) + piece("JIEPAI", QStringLiteral("44"))
        + piece("DIAO", QStringLiteral("0")) + piece("SPEED", QStringLiteral("100"))
        + piece("COPYRIGHT", QString()) + piece("PICW", QStringLiteral("11907"))
        + piece("PICH", QStringLiteral("16839.9")) + piece("SIGN", sign)
        + piece("VER", QStringLiteral("6.2;")) + piece("NEXTONLYID", QStringLiteral("1"));
    const QString bars[] = { QStringLiteral("1 2 3 4"), QStringLiteral("5 z6z5 3 2"),
        QStringLiteral("1 *6 z*5z*6 1"), QStringLiteral("2 3 5 6") };
    const QString words = QStringLiteral("春风吹过山岗花开满坡燕子归来柳枝轻摆");
    for (int line = 0; line < lines; ++line) {
        const int page = line / 12;
        const double y = 900 + (line % 12) * 1280;
        QString notes, lyric;
        for (int b = 0; b < 4; ++b)
            notes += bars[(line + b) % 4] + QStringLiteral(" /");
        // One syllable per digit, with count starting again at zero for each line; every line has
        // 4 + 5 + 5 + 4 = 18 digits, the length of words, so each lyric line is the whole pool
        // once, in order.
        for (int n = 0, count = 0; n < notes.size(); ++n) {
            if (notes[n].isDigit())
                lyric += words[count++ % words.size()];
        }
        // W and H receive the right and bottom edges (10600, y + 600); the lyric record below
        // spans y + 780 to y + 1100.
        text += record(1300, y, 10600, y + 600, 1, page, QStringLiteral("LFMFont"), 16, notes, true);
        text += record(
            1300, y + 780, 10600, y + 1100, 2, page, QStringLiteral("DejaVu Sans"), 11, lyric, false);
    }
    return text;
}

// 200 lines of four bars make 800 bars.
inline QString song800() { return song(200); }

} // namespace tunola::bench
