#include "music/MidiWriter.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tunola {

namespace {

    constexpr int kTicksPerQuarter = 480;
    // Items count slots of 1/80 quarter note, the grid of the note-line walk.
    constexpr int kTicksPerSlot = kTicksPerQuarter / 80;
    // A variable-length quantity has at most four 7-bit groups.
    constexpr int64_t kMaxDelta = 0x0FFFFFFF;
    // Members of one chord waiting for their note-off; more than a hand can hold already.
    constexpr size_t kMaxChordMembers = 50;

    void putBigEndian(QByteArray& out, uint32_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
    }

    void putDelta(QByteArray& out, int64_t slots)
    {
        const uint32_t ticks = uint32_t(std::clamp<int64_t>(slots * kTicksPerSlot, 0, kMaxDelta));
        char buf[4];
        int n = 0;
        uint32_t v = ticks;
        buf[n++] = char(v & 0x7F);
        while (v >>= 7)
            buf[n++] = char((v & 0x7F) | 0x80);
        while (n > 0)
            out.append(buf[--n]);
    }

    bool isKey(int note) { return note >= 1 && note <= 127; }

    void putNote(QByteArray& out, int64_t& pendingSlots, int status, int channel, int key, int velocity)
    {
        putDelta(out, pendingSlots);
        pendingSlots = 0;
        out.append(char(status | channel));
        out.append(char(key));
        out.append(char(velocity));
    }

    void putTrack(QByteArray& out, int channel, const MidiVoice& items, int program, uint32_t tempoUs)
    {
        const qsizetype start = out.size();
        out.append("MTrk", 4);
        putBigEndian(out, 0, 4);

        out.append('\0');
        out.append("\xFF\x51\x03", 3);
        putBigEndian(out, tempoUs, 3);
        out.append('\0');
        out.append(char(0xC0 | channel));
        out.append(char(std::clamp(program, 0, 127)));

        int64_t pending = 0; // slots since the last written event
        std::vector<int> members;
        for (const MidiItem& item : items) {
            if (item.slots <= 0) {
                if (isKey(item.note) && members.size() < kMaxChordMembers)
                    members.push_back(item.note);
                continue;
            }
            if (!isKey(item.note)) {
                // Rests only move time on; members before a rest have nothing to sound with.
                members.clear();
                pending += item.slots;
                continue;
            }
            for (int m : members)
                putNote(out, pending, 0x90, channel, m, 127);
            putNote(out, pending, 0x90, channel, item.note, 127);
            pending = item.slots;
            for (int m : members)
                putNote(out, pending, 0x80, channel, m, 0);
            putNote(out, pending, 0x80, channel, item.note, 0);
            members.clear();
        }
        putDelta(out, pending);
        out.append("\xFF\x2F\x00", 3);

        const uint32_t length = uint32_t(out.size() - start - 8);
        for (int i = 0; i < 4; ++i)
            out[start + 4 + i] = char((length >> (8 * (3 - i))) & 0xFF);
    }

} // namespace

int midiTempoMicroseconds(int tempo)
{
    if (tempo <= 0)
        tempo = 120;
    // 120 quarters per minute is 500000 us per quarter; the event holds three bytes.
    const double us = std::nearbyint(120.0 / tempo * 500000.0);
    return int(std::clamp(us, 1.0, double(0xFFFFFF)));
}

QByteArray buildMidiFile(const MidiSong& song)
{
    QByteArray out;
    out.reserve(16 * 32);
    out.append("MThd", 4);
    putBigEndian(out, 6, 4);
    putBigEndian(out, 1, 2);
    putBigEndian(out, kMidiTracks, 2);
    putBigEndian(out, kTicksPerQuarter, 2);
    const uint32_t tempoUs = uint32_t(midiTempoMicroseconds(song.tempo));
    for (int i = 0; i < kMidiTracks; ++i)
        putTrack(out, i, song.voices[i], song.programs[i], tempoUs);
    return out;
}

MidiWriteResult WriteMidiFile(const QString& path, const MidiSong& song)
{
    MidiWriteResult result;
    QSaveFile file(path);
    // Replace the target in one rename: a reader of the old file keeps it whole.
    file.setDirectWriteFallback(false);
    const QByteArray bytes = buildMidiFile(song);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.errorKey = QStringLiteral("Err_MIDFileIsOpened");
        result.detail = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tunola
