/*
 * Builds a MIDI file's time axis by reading its header and scanning every track for tempo meta
 * events and the tick of its last event, then converts between ticks and milliseconds. A
 * bounds-checked Reader walks each track chunk. walkTrack fills a shared tempo list and a shared
 * last tick, which readMidiTiming sorts and merges into a list starting at tick 0. ticksToMs sums
 * the tempo segments up to a tick, and msToTicks inverts it by finding the segment that holds a
 * time.
 */
#include "music/MidiTiming.h"

#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    // Reads bytes in [begin, end) of one chunk, and every read fails rather than pass end. It is
    // passed to walkTrack by value, so each track keeps its own position.
    class Reader {
    public:
        Reader(const QByteArray& data, qsizetype begin, qsizetype end)
            : d(data)
            , pos(begin)
            , end(end)
        {
        }

        bool atEnd() const { return pos >= end; }
        bool byte(int& out)
        {
            if (pos >= end)
                return false;
            out = uchar(d[pos++]);
            return true;
        }
        // Variable-length quantity, 7 bits per byte with the top bit marking more to come: 0x81
        // 0x00 gives 128. Running out of bytes, or a fourth byte with the top bit still set,
        // fails.
        bool varLen(int64_t& out)
        {
            out = 0;
            for (int i = 0; i < 4; ++i) {
                int b;
                if (!byte(b))
                    return false;
                out = (out << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    return true;
            }
            return false;
        }
        bool skip(int64_t n)
        {
            // Negative lengths and lengths past the chunk end fail, so a damaged length cannot
            // move pos outside the chunk.
            if (n < 0 || n > end - pos)
                return false;
            pos += qsizetype(n);
            return true;
        }

    private:
        const QByteArray& d;
        qsizetype pos;
        qsizetype end;
    };

    // No bounds check here; callers first make sure the bytes exist.
    uint32_t bigEndian(const QByteArray& d, qsizetype at, int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | uchar(d[at + i]);
        return v;
    }

    // Walks one track; adds its tempo events and returns the tick of its last event.
    bool walkTrack(Reader r, std::vector<MidiTiming::TempoChange>& tempos, int64_t& lastTick)
    {
        int64_t tick = 0;
        int status = 0;
        // status persists across events for running status; meta and system-exclusive events leave
        // it unchanged.
        while (!r.atEnd()) {
            int64_t delta;
            if (!r.varLen(delta))
                return false;
            tick += delta;
            int b;
            if (!r.byte(b))
                return false;
            if (b == 0xFF) {
                int type;
                int64_t len;
                if (!r.byte(type) || !r.varLen(len))
                    return false;
                // Set Tempo holds three big-endian bytes of microseconds per quarter. A tempo
                // event of any other length is skipped like other meta events.
                if (type == 0x51 && len == 3) {
                    int b0, b1, b2;
                    if (!r.byte(b0) || !r.byte(b1) || !r.byte(b2))
                        return false;
                    tempos.push_back({ tick, (b0 << 16) | (b1 << 8) | b2 });
                } else if (!r.skip(len)) {
                    return false;
                }
                lastTick = std::max(lastTick, tick);
                // End of Track stops the walk, and any bytes after it in the chunk are ignored.
                if (type == 0x2F)
                    return true;
                continue;
            }
            if (b == 0xF0 || b == 0xF7) {
                int64_t len;
                if (!r.varLen(len) || !r.skip(len))
                    return false;
                lastTick = std::max(lastTick, tick);
                continue;
            }
            int dataBytes;
            if (b & 0x80) {
                status = b;
                // Program change and channel pressure carry one data byte; other channel messages
                // carry two.
                dataBytes = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
            } else {
                // A data byte before any status byte cannot be placed, so the track is refused.
                if (!status)
                    return false;
                // Running status: this byte is already the first data byte.
                dataBytes = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 0 : 1;
            }
            if (!r.skip(dataBytes))
                return false;
            lastTick = std::max(lastTick, tick);
        }
        return true;
    }

} // namespace

double MidiTiming::ticksToMs(int64_t tick) const
{
    // SMPTE timing has a fixed tick rate: at 1000 ticks per second each tick is 1 ms.
    if (smpteTicksPerSecond > 0)
        return double(tick) * 1000.0 / smpteTicksPerSecond;
    double ms = 0;
    // Adds each tempo segment up to tick: at division 480 and 500000 us per quarter, tick 960
    // gives 960 * 500000 / 480000 = 1000 ms. Ticks at or before the first change, or an empty
    // list, give 0.
    for (size_t i = 0; i < tempos.size(); ++i) {
        const int64_t from = tempos[i].tick;
        if (tick <= from)
            break;
        const int64_t to = (i + 1 < tempos.size()) ? std::min(tick, tempos[i + 1].tick) : tick;
        ms += double(to - from) * double(tempos[i].usPerQuarter) / (1000.0 * division);
    }
    return ms;
}

int64_t MidiTiming::msToTicks(double ms) const
{
    if (ms <= 0)
        return 0;
    if (smpteTicksPerSecond > 0)
        return int64_t(std::llround(ms * smpteTicksPerSecond / 1000.0));
    // Finds the last segment starting at or before ms and steps from its start at that segment's
    // rate; the last segment runs on forever. At division 480 and 500000 us per quarter, 1000 ms
    // gives 960. Each test recomputes ticksToMs from tick 0.
    for (size_t i = 0; i < tempos.size(); ++i) {
        const double msPerTick = double(tempos[i].usPerQuarter) / (1000.0 * division);
        const double startMs = ticksToMs(tempos[i].tick);
        const bool last = i + 1 == tempos.size();
        if (last || ticksToMs(tempos[i + 1].tick) > ms)
            return tempos[i].tick + int64_t(std::llround((ms - startMs) / msPerTick));
    }
    return 0;
}

int64_t MidiTiming::lengthMs() const { return int64_t(std::llround(ticksToMs(totalTicks))); }

std::optional<MidiTiming> readMidiTiming(const QByteArray& file)
{
    // The 14 bytes cover the chunk tag, the header length and the format, track count and division
    // fields read below.
    if (file.size() < 14 || !file.startsWith("MThd"))
        return std::nullopt;
    const uint32_t headerLength = bigEndian(file, 4, 4);
    // headerLength must cover those three 16-bit fields and fit in the file; the first track chunk
    // starts right after it.
    if (headerLength < 6 || headerLength > uint32_t(file.size() - 8))
        return std::nullopt;
    MidiTiming timing;
    const int tracks = int(bigEndian(file, 10, 2));
    const uint32_t division = bigEndian(file, 12, 2);
    // With the top bit set, the high byte is a negative frame rate and the low byte is ticks per
    // frame: 0xE728 is 25 fps times 40, or 1000 ticks per second. A rate of 29 stands for 29.97
    // frames per second.
    if (division & 0x8000) {
        const int fps = 256 - int(division >> 8);
        const int perFrame = int(division & 0xFF);
        timing.smpteTicksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
        if (timing.smpteTicksPerSecond <= 0)
            return std::nullopt;
    } else {
        // A division of 0 ticks per quarter would divide by zero in the conversions.
        if (division == 0)
            return std::nullopt;
        timing.division = int(division);
    }

    std::vector<MidiTiming::TempoChange> tempos;
    qsizetype at = 8 + headerLength;
    // Each chunk uses up one of the header's track count, whatever its tag; chunks not tagged MTrk
    // are skipped by their length.
    for (int t = 0; t < tracks; ++t) {
        if (at + 8 > file.size())
            return std::nullopt;
        const uint32_t length = bigEndian(file, at + 4, 4);
        if (length > uint32_t(file.size() - at - 8))
            return std::nullopt;
        if (file.mid(at, 4) == "MTrk"
            && !walkTrack(Reader(file, at + 8, at + 8 + length), tempos, timing.totalTicks))
            return std::nullopt;
        at += 8 + length;
    }
    // The sort is stable, so at one tick a later track's tempo follows an earlier one's and wins
    // the merge.
    std::stable_sort(tempos.begin(), tempos.end(),
        [](const MidiTiming::TempoChange& a, const MidiTiming::TempoChange& b) { return a.tick < b.tick; });
    // The same tempo in every track of a format 1 file is one change, not sixteen.
    timing.tempos.push_back({ 0, 500000 });
    // Starts from 120 quarters per minute at tick 0. A change at the same tick as the last kept
    // one replaces its tempo, a change repeating the current tempo adds nothing, and zero tempos
    // are dropped.
    for (const MidiTiming::TempoChange& c : tempos) {
        if (c.usPerQuarter <= 0)
            continue;
        if (c.tick == timing.tempos.back().tick)
            timing.tempos.back().usPerQuarter = c.usPerQuarter;
        else if (c.usPerQuarter != timing.tempos.back().usPerQuarter)
            timing.tempos.push_back(c);
    }
    return timing;
}

} // namespace tunola
