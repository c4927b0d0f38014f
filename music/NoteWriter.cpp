/*
 * Turns a MIDI note and a value into note text: accidental, octave-and-value prefix and degree
 * digit. NoteWriter's accidental memory decides whether an accidental is written at all.
 * valueIndex maps the values 8, 4, 2, 1 to 0..3, and every code table here is indexed that way.
 * Any other value falls back to the table's first, unmarked entry.
 */
#include "music/NoteWriter.h"

namespace tunola {

namespace {

    // Notes 36..95 span five octave bands, split at 48, 60, 72 and 84 in octavePrefix.
    constexpr int kLowest = 36;
    constexpr int kHighest = 95;

    int valueIndex(int value)
    {
        switch (value) {
        case 8:
            return 0;
        case 4:
            return 1;
        case 2:
            return 2;
        case 1:
            return 3;
        default:
            return -1;
        }
    }

    // Degree digit and accidental of each semitone above "1", written with sharps and with flats.
    constexpr char kSharpDigit[12] = { '1', '1', '2', '2', '3', '4', '4', '5', '5', '6', '6', '7' };
    constexpr char kFlatDigit[12] = { '1', '2', '2', '3', '3', '4', '5', '5', '6', '6', '7', '7' };
    constexpr bool kBlack[12]
        = { false, true, false, true, false, false, true, false, true, false, true, false };

} // namespace

QString valueCode(int value)
{
    static const char* const codes[4] = { "", "z", "x", "c" };
    const int i = valueIndex(value);
    return i < 0 ? QString() : QString::fromLatin1(codes[i]);
}

QString underlineCode(int value)
{
    static const char* const codes[4] = { "", "B", "N", "M" };
    const int i = valueIndex(value);
    return i < 0 ? QString() : QString::fromLatin1(codes[i]);
}

QString octavePrefix(int note, int value)
{
    const int v = valueIndex(value);
    if (note < kLowest || note > kHighest)
        return {};
    // Below 60 one character carries both the octave and the value, so valueCode is not added.
    // From 60 up the value code follows an octave digit, and 60..71 has no digit.
    if (note < 48) {
        static const char* const codes[4] = { "(", "m", ",", "." };
        return v < 0 ? QStringLiteral("(") : QString::fromLatin1(codes[v]);
    }
    if (note < 60) {
        static const char* const codes[4] = { "*", "v", "b", "n" };
        return v < 0 ? QStringLiteral("*") : QString::fromLatin1(codes[v]);
    }
    const QString code = valueCode(value);
    if (note < 72)
        return code;
    return (note < 84 ? QStringLiteral("8") : QStringLiteral("9")) + code;
}

QString NoteWriter::NoteToText(int note, int value, const QString& marks)
{
    // A rest never reads or changes the accidental memory.
    if (note == -1)
        return marks + valueCode(value) + u'0';
    if (note < kLowest || note > kHighest)
        return marks + valueCode(value) + u'o';

    // degree is the semitone above C. For example, note 61 gives 1, a black key: with sharps the
    // digit is '1' and the memory is kept on 60; with flats it is '2' on 62.
    const int degree = note % 12;
    const bool flats = m_preference == AccidentalPreference::Flats;
    QString accidental;
    if (kBlack[degree]) {
        // The memory is kept on the natural the accidental alters: C sharp on C, D flat on D.
        const int natural = flats ? note + 1 : note - 1;
        if (m_memory[natural]) {
            // Still in force from earlier in the bar.
        } else {
            m_memory[natural] = true;
            accidental = underlineCode(value) + (flats ? u'>' : u'<');
        }
    } else if (m_memory[note]) {
        m_memory[note] = false;
        accidental = underlineCode(value) + u'|';
    }
    const char digit = flats ? kFlatDigit[degree] : kSharpDigit[degree];
    // Note 73, value 4, sharps, no memory gives accidental "B<", prefix "8z" and digit '1', so the
    // result is "B<8z1".
    return marks + accidental + octavePrefix(note, value) + QChar::fromLatin1(digit);
}

} // namespace tunola
