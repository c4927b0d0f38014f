/*
 * Builds and slices raw MIDI bytes for tests: hex text to bytes, one track chunk cut out of a
 * whole file, and the expected bytes of a track with no notes.
 */
#include "tests/music/MidiBytes_fixture.h"

#include "music/MidiWriter.h"

namespace tunola {

QByteArray hexBytes(const char* hex)
{
    QByteArray digits(hex);
    digits.replace(' ', QByteArray());
    return QByteArray::fromHex(digits);
}

QByteArray trackChunk(const QByteArray& file, int index)
{
    // Track chunks begin after the 14-byte header chunk, which is 8 bytes of type and length plus
    // a 6-byte body.
    qsizetype at = 14;
    auto length = [&](qsizetype pos) {
        return (uint32_t(uchar(file[pos])) << 24) | (uint32_t(uchar(file[pos + 1])) << 16)
            | (uint32_t(uchar(file[pos + 2])) << 8) | uint32_t(uchar(file[pos + 3]));
    };
    for (int i = 0; i < index && at + 8 <= file.size(); ++i)
        at += 8 + length(at + 4);
    if (at + 8 > file.size())
        return {};
    return file.mid(at, 8 + length(at + 4));
}

QByteArray emptyTrack(int channel, int tempo, int program)
{
    const int us = midiTempoMicroseconds(tempo);
    QByteArray t = hexBytes("4D54726B 0000000E 00 FF5103");
    // The tempo goes out as three big-endian bytes, and char() keeps the low byte of each shift,
    // so 500000 gives 07 A1 20.
    t.append(char(us >> 16)).append(char(us >> 8)).append(char(us));
    t.append('\0').append(char(0xC0 | channel)).append(char(program));
    t.append(hexBytes("00 FF2F00"));
    return t;
}

} // namespace tunola
