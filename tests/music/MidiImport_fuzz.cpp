// Fuzz target: any bytes through the MIDI reader, with settings taken from the first byte.
#include "music/MidiImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    tunola::MidiImportSettings s;
    const uint8_t flags = data[0];
    s.useTies = flags & 1;
    s.ignoreChords = flags & 2;
    s.ignoreRests = flags & 4;
    s.beatNote = (flags & 8) ? 8 : 4;
    s.beats = 1 + (flags >> 4) % 12;
    s.preference
        = (flags & 0x80) ? tunola::AccidentalPreference::Flats : tunola::AccidentalPreference::Sharps;
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    (void)tunola::ReadMidiFile(file, s);
    return 0;
}
