#pragma once

#include <QByteArray>

namespace tunola {

// Bytes from hex digits; spaces are for reading only.
QByteArray hexBytes(const char* hex);
// The whole chunk (type, length and body) of track `index` of a MIDI file.
QByteArray trackChunk(const QByteArray& file, int index);
// A track with only the tempo event, the program change and the end of track.
QByteArray emptyTrack(int channel, int tempo, int program);

} // namespace tunola
