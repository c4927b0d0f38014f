// Random note text through the whole export path: the time walk, cell reading, the per-voice
// event lists and the file writer. Whatever the text, the conversion must not crash and the file
// must read back as a well-formed MIDI file whose length matches the events.
#include "music/MidiTiming.h"
#include "music/MidiWriter.h"
#include "music/ScoreToMidi.h"

#include <QBuffer>
#include <cstdlib>

using namespace tunola;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    PlayKey key;
    key.keyOffset = data[0] % 12;
    key.tempo = 1 + data[1] * 3;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    // Records are separated by a form feed, voices by CR LF as in a document.
    std::vector<Record> records;
    for (const QString& part : text.split(QChar(u'\f'))) {
        Record r;
        r.t = LayerNote;
        r.note = true;
        r.x = 100;
        r.w = 5000;
        r.y = 100;
        r.h = 700;
        r.datap = part;
        records.push_back(r);
    }

    ScoreToMidi conv;
    conv.setPlayKey(key);
    QBuffer cursor;
    cursor.open(QIODevice::WriteOnly);
    std::vector<TractRow> tract { { data[2] % 20, QString(), data[2] } };
    if (!conv.playSelection(records, tract, (data[2] & 1) ? &cursor : nullptr).ok)
        std::abort();
    if (cursor.size() % kCursorRecordSize)
        std::abort();

    const QByteArray file = buildMidiFile(conv.song());
    const std::optional<MidiTiming> timing = readMidiTiming(file);
    if (!timing)
        std::abort();
    int64_t longest = 0;
    for (int v = 0; v < kMidiTracks; ++v) {
        int64_t slots = 0;
        for (const MidiItem& item : conv.song().voices[v]) {
            if (item.slots < 0)
                std::abort();
            slots += item.slots;
        }
        longest = std::max(longest, slots);
    }
    if (longest * 6 < 0x0FFFFFFF && timing->totalTicks != longest * 6)
        std::abort();
    return 0;
}
