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

    void putTempo(QByteArray& out, int tempo)
    {
        out.append("\xFF\x51\x03", 3);
        putBigEndian(out, uint32_t(midiTempoMicroseconds(tempo)), 3);
    }

    // The events of one track as they are written: time moves on in `pending` slots, and the
    // tempo changes (track 0 only) go in between the notes where their slot falls.
    struct TrackWriter {
        QByteArray& out;
        int channel;
        const std::vector<TempoChange>& changes;
        size_t nextChange = 0;
        int64_t written = 0; // slot of the last event written
        int64_t pending = 0; // slots since then

        // Tempo changes up to the current time: before a note-off only those strictly before it,
        // before a note-on those at its time too, so at one instant the notes that end let go
        // first, the tempo changes and then the new notes sound.
        void tempoUpTo(bool atNow)
        {
            const int64_t now = written + pending;
            while (nextChange < changes.size()
                && (changes[nextChange].slot < now || (atNow && changes[nextChange].slot == now))) {
                const TempoChange& c = changes[nextChange++];
                putDelta(out, c.slot - written);
                putTempo(out, c.tempo);
                written = c.slot;
                pending = now - c.slot;
            }
        }

        void note(int status, int key, int velocity)
        {
            tempoUpTo(status == 0x90);
            putDelta(out, pending);
            written += pending;
            pending = 0;
            out.append(char(status | channel));
            out.append(char(key));
            out.append(char(velocity));
        }

        // The changes after the last note, then the end of the track.
        void end()
        {
            const int64_t now = written + pending;
            for (; nextChange < changes.size(); ++nextChange) {
                const TempoChange& c = changes[nextChange];
                putDelta(out, c.slot - written);
                putTempo(out, c.tempo);
                written = std::max(written, c.slot);
            }
            putDelta(out, std::max<int64_t>(now - written, 0));
            out.append("\xFF\x2F\x00", 3);
        }
    };

    void putTrack(QByteArray& out, int channel, const MidiVoice& items, int program, int tempo,
        const std::vector<TempoChange>& changes)
    {
        const qsizetype start = out.size();
        out.append("MTrk", 4);
        putBigEndian(out, 0, 4);

        out.append('\0');
        putTempo(out, tempo);
        out.append('\0');
        out.append(char(0xC0 | channel));
        out.append(char(std::clamp(program, 0, 127)));

        TrackWriter w { out, channel, changes };
        int64_t& pending = w.pending;
        std::vector<MidiItem> chord; // the members met so far, then the main note
        std::vector<int> held; // pitches left sounding for the next chord to carry on
        const auto contains = [](const std::vector<int>& v, int note) {
            return std::find(v.begin(), v.end(), note) != v.end();
        };
        for (size_t i = 0; i < items.size(); ++i) {
            const MidiItem& item = items[i];
            if (item.slots <= 0) {
                if (isKey(item.note) && chord.size() < kMaxChordMembers)
                    chord.push_back(item);
                continue;
            }
            std::vector<int> carried; // of the held pitches, those this item sounds on
            if (isKey(item.note)) {
                chord.push_back(item);
                // A pitch written twice in one chord sounds once: a second strike would leave one
                // note-on without its note-off.
                for (size_t a = 0; a < chord.size(); ++a)
                    for (size_t b = chord.size(); b-- > a + 1;)
                        if (chord[b].note == chord[a].note) {
                            chord[a].tied = chord[a].tied || chord[b].tied;
                            chord.erase(chord.begin() + std::ptrdiff_t(b));
                        }
                for (const MidiItem& m : chord)
                    if (m.tied && contains(held, m.note))
                        carried.push_back(m.note);
            }
            // Held pitches that nothing carries on end where this item starts.
            for (int h : held)
                if (!contains(carried, h))
                    w.note(0x80, h, 0);
            held.clear();
            if (!isKey(item.note)) {
                // Rests only move time on; members before a rest have nothing to sound with.
                chord.clear();
                pending += item.slots;
                continue;
            }
            for (const MidiItem& m : chord)
                if (!contains(carried, m.note))
                    w.note(0x90, m.note, 127);
            // Added, not set: when the previous chord is carried on whole, nothing was written
            // here and its time is still pending.
            pending += item.slots;
            // The pitches the next chord carries on are not released here.
            std::vector<int> next;
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (items[j].tied)
                    next.push_back(items[j].note);
                if (items[j].slots > 0)
                    break;
            }
            for (const MidiItem& m : chord) {
                if (contains(next, m.note))
                    held.push_back(m.note);
                else
                    w.note(0x80, m.note, 0);
            }
            chord.clear();
        }
        for (int h : held)
            w.note(0x80, h, 0);
        w.end();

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
    // A change at the very start is the tempo every track opens with: a second event at time 0
    // would be undone by the opening events of the tracks after it.
    int opening = song.tempo;
    std::vector<TempoChange> changes;
    for (const TempoChange& c : song.tempoChanges) {
        if (c.slot <= 0)
            opening = c.tempo;
        else
            changes.push_back(c);
    }
    std::stable_sort(changes.begin(), changes.end(),
        [](const TempoChange& a, const TempoChange& b) { return a.slot < b.slot; });
    const std::vector<TempoChange> none;
    for (int i = 0; i < kMidiTracks; ++i)
        putTrack(out, i, song.voices[i], song.programs[i], opening, i == 0 ? changes : none);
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
