#include "music/MidiImport.h"

#include "music/NoteWriter.h"
#include "render/CellTokens.h"
#include "render/NoteSyntax.h"
#include "render/TimeWalk.h"
#include "store/Numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tunola {

namespace {

    // ---------------------------------------------------------------- reading the bytes

    struct NoteEvent {
        int64_t tick = 0;
        uint8_t channel = 0;
        uint8_t key = 0;
        uint8_t velocity = 0; // 0 for a note-off
    };

    struct LyricEvent {
        int64_t tick = 0;
        QByteArray text;
    };

    struct RawTrack {
        QByteArray name;
        std::vector<NoteEvent> notes;
        std::vector<LyricEvent> lyrics; // meta type 5
        int64_t endTick = 0;
    };

    // Bounds-checked reading inside one chunk: every read fails rather than run past `end`.
    class Bytes {
    public:
        Bytes(const QByteArray& data, qsizetype from, qsizetype to)
            : m_data(reinterpret_cast<const uint8_t*>(data.constData()))
            , m_pos(from)
            , m_end(to)
        {
        }
        bool atEnd() const { return m_pos >= m_end; }
        bool byte(uint8_t& out)
        {
            if (m_pos >= m_end)
                return false;
            out = m_data[m_pos++];
            return true;
        }
        bool peek(uint8_t& out) const
        {
            if (m_pos >= m_end)
                return false;
            out = m_data[m_pos];
            return true;
        }
        bool skip(uint32_t n)
        {
            if (qsizetype(n) > m_end - m_pos)
                return false;
            m_pos += n;
            return true;
        }
        bool take(uint32_t n, QByteArray& out)
        {
            if (qsizetype(n) > m_end - m_pos)
                return false;
            out = QByteArray(reinterpret_cast<const char*>(m_data + m_pos), n);
            m_pos += n;
            return true;
        }
        // A variable-length quantity: at most four bytes of seven bits.
        bool vlq(uint32_t& out)
        {
            out = 0;
            for (int i = 0; i < 4; ++i) {
                uint8_t b = 0;
                if (!byte(b))
                    return false;
                out = (out << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    return true;
            }
            return false;
        }

    private:
        const uint8_t* m_data;
        qsizetype m_pos;
        qsizetype m_end;
    };

    uint32_t bigEndian(const QByteArray& d, qsizetype at, int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | uint8_t(d[at + i]);
        return v;
    }

    enum class TrackRead { Ok, CutShort, Damaged };

    TrackRead readTrack(Bytes in, bool cutShort, RawTrack& track)
    {
        int64_t tick = 0;
        uint8_t running = 0;
        // A track cut off by the end of the file gives what was read before the cut.
        const TrackRead incomplete = cutShort ? TrackRead::CutShort : TrackRead::Damaged;
        while (!in.atEnd()) {
            uint32_t delta = 0;
            if (!in.vlq(delta))
                return incomplete;
            tick += delta;
            uint8_t status = 0;
            if (!in.peek(status))
                return incomplete;
            if (status & 0x80) {
                in.skip(1);
            } else {
                if (!running)
                    return TrackRead::Damaged; // data without any status before it
                status = running;
            }
            if (status == 0xFF) {
                uint8_t type = 0;
                uint32_t length = 0;
                QByteArray data;
                if (!in.byte(type) || !in.vlq(length) || !in.take(length, data))
                    return incomplete;
                if (type == 0x03 && track.name.isEmpty())
                    track.name = data;
                // A file of a whole song has some thousands of syllables; more is not lyrics.
                constexpr size_t kMaxLyricEvents = 100000;
                if (type == 0x05 && track.lyrics.size() < kMaxLyricEvents)
                    track.lyrics.push_back({ tick, data });
                if (type == 0x2F)
                    break;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                uint32_t length = 0;
                if (!in.vlq(length) || !in.skip(length))
                    return incomplete;
                continue;
            }
            if (status >= 0xF1) {
                // System common and real-time messages do not belong in files; step over their data.
                const uint32_t data = (status == 0xF2) ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
                if (!in.skip(data))
                    return incomplete;
                continue;
            }
            running = status;
            const int kind = status & 0xF0;
            const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            uint8_t d[2] = { 0, 0 };
            for (int i = 0; i < dataBytes; ++i) {
                if (!in.byte(d[i]))
                    return incomplete;
                if (d[i] & 0x80)
                    return TrackRead::Damaged;
            }
            if (kind == 0x90 || kind == 0x80) {
                const uint8_t velocity = kind == 0x90 ? d[1] : 0;
                track.notes.push_back({ tick, uint8_t(status & 0x0F), d[0], velocity });
            }
        }
        track.endTick = tick;
        return TrackRead::Ok;
    }

    QString decodeName(const QByteArray& raw)
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = utf8.decode(raw);
        if (!utf8.hasError())
            return name.trimmed();
        // Names from Chinese systems are mostly in their code page; others are Latin-1.
        QStringDecoder chinese("GB18030");
        if (chinese.isValid()) {
            name = chinese.decode(raw);
            if (!chinese.hasError())
                return name.trimmed();
        }
        return QString::fromLatin1(raw).trimmed();
    }

    // ---------------------------------------------------------------- writing note text

    // A track's text grows with its events; a file that would make more than this is not music.
    constexpr qsizetype kMaxTrackText = 4 * 1024 * 1024;
    // The longest single note or silence written; longer ones are cut (a gap of hours in a file).
    constexpr int kMaxBarsPerDuration = 64;

    class TrackWriter {
    public:
        explicit TrackWriter(const MidiImportSettings& s)
            : m_s(s)
            , m_bar(s.barLength())
            , m_group(s.groupLength())
            , m_writer(s.preference)
        {
        }

        QString text;
        bool overflow = false;

        // Writes `t` beat units of `note` (-1 silence) ending at the absolute time `now`.
        void writeUntil(int note, double now)
        {
            // Triplets are told by the time since the last note boundary; everything else is
            // written up to `now` on the grid, so that rounding never adds up over a track.
            const double raw = now - m_lastBoundary;
            m_lastBoundary = now;
            constexpr double e = 1e-6;
            if ((raw >= 2.6 - e && raw <= 2.8 + e) || (raw >= 5.3 - e && raw <= 5.4 + e)) {
                writeTripletMember(note, raw);
            } else if (raw > 0) {
                closeTriplet();
                const double t = std::max(0.0, now - m_written);
                int total = roundHalfEven(t);
                const int cap = kMaxBarsPerDuration * m_bar;
                if (total > cap) {
                    total = cap;
                    m_written = now - total; // time lost to the cap is not owed to later notes
                }
                m_written += total;
                writeNormal(note, total);
            }
            m_chord.clear();
            overflow = overflow || text.size() > kMaxTrackText;
        }

        void addChordMember(int note) { m_chord += m_writer.NoteToText(note, 8); }

        void finish() { closeTriplet(); }

    private:
        struct Piece {
            int leftover = 0;
            bool barEnded = false;
            qsizetype start = 0;
        };

        static int largestValue(int units) { return units >= 8 ? 8 : units >= 4 ? 4 : units >= 2 ? 2 : 1; }

        void closeBarIfFull()
        {
            if (m_barPos >= m_bar) {
                text += u'/';
                m_barPos = 0;
                m_groupPos = 0;
                m_writer.clearMemory();
            }
        }

        void spaceAtGroup()
        {
            if (m_groupPos == m_group || m_groupPos >= 2 * m_group) {
                text += u' ';
                m_groupPos = 0;
            }
        }

        void writeNote(int note, int value, const QString& marks)
        {
            if (m_chord.isEmpty() || note < 0) {
                text += m_writer.NoteToText(note, value, marks);
                return;
            }
            text += marks + u'q' + m_writer.NoteToText(note, value) + m_chord + u'w';
        }

        Piece notePiece(int note, int v)
        {
            Piece p;
            if (m_barPos + v > m_bar) {
                const int fit = largestValue(m_bar - m_barPos);
                p.leftover = v - fit;
                v = fit;
            }
            spaceAtGroup();
            const int nextGroup = (m_groupPos / m_group + 1) * m_group;
            if (m_groupPos + v > nextGroup) {
                const int fit = largestValue(nextGroup - m_groupPos);
                p.leftover += v - fit;
                v = fit;
            }
            p.start = text.size();
            writeNote(note, v, {});
            m_groupPos += v;
            m_barPos += v;
            p.barEnded = m_barPos >= m_bar;
            closeBarIfFull();
            return p;
        }

        // A dot worth v follows a note worth 2v and carries that note's underlines.
        bool dot(int v)
        {
            if (m_barPos + v > m_bar)
                return false;
            text += underlineCode(2 * v) + u';';
            m_groupPos += v;
            m_barPos += v;
            closeBarIfFull();
            return true;
        }

        bool continuation()
        {
            if (m_barPos + 8 > m_bar)
                return false;
            text += u':';
            m_groupPos = 0;
            m_barPos += 8;
            closeBarIfFull();
            return true;
        }

        void writeNormal(int note, int total)
        {
            qsizetype first = -1;
            qsizetype last = -1;
            int rem = total;
            while (rem > 0) {
                const int v = largestValue(rem);
                rem -= v;
                const Piece p = notePiece(note, v);
                if (first < 0)
                    first = p.start;
                last = p.start;
                rem += p.leftover;
                // Rests are written one by one: a dash or dot after a rest is not how rests read.
                if (p.leftover > 0 || p.barEnded || note < 0)
                    continue;
                if (v == 8) {
                    if (rem >= 8 && m_s.beatNote <= 4) {
                        while (rem >= 8 && continuation()) {
                            rem -= 8;
                            if (m_barPos == 0)
                                break;
                        }
                    } else if (rem >= 4 && rem <= 7 && dot(4)) {
                        rem -= 4;
                    }
                } else if (v == 4 && (rem == 2 || rem == 3) && dot(2)) {
                    rem -= 2;
                } else if (v == 2 && rem == 1 && dot(1)) {
                    rem -= 1;
                }
            }
            // One note written as several: tied from the first piece to the last, which playback
            // sounds as one note.
            if (note >= 0 && m_s.useTies && last > first) {
                text.insert(last, u'V');
                text.insert(first, u'Z');
            }
        }

        void writeTripletMember(int note, double t)
        {
            const int span = roundHalfEven(3 * t); // 8 or 16: the whole triplet
            if (m_triplet > 0 && span != m_tripletSpan)
                closeTriplet();
            if (m_triplet == 0) {
                spaceAtGroup();
                m_tripletSpan = span;
            }
            const QString marks = m_triplet == 0 ? QStringLiteral("T")
                : m_triplet == 2                 ? QStringLiteral("V")
                                                 : QString();
            writeNote(note, span / 2, marks);
            m_written += span / 3.0;
            if (++m_triplet == 3)
                endTriplet();
        }

        void endTriplet()
        {
            m_triplet = 0;
            m_groupPos += m_tripletSpan;
            m_barPos += m_tripletSpan;
            closeBarIfFull();
        }

        // A triplet the file left unfinished is filled with rests, so that its bar keeps its length.
        void closeTriplet()
        {
            if (m_triplet == 0)
                return;
            m_chord.clear();
            while (m_triplet < 3) {
                text += m_writer.NoteToText(
                    -1, m_tripletSpan / 2, m_triplet == 2 ? QStringLiteral("V") : QString());
                m_written += m_tripletSpan / 3.0;
                ++m_triplet;
            }
            endTriplet();
        }

        const MidiImportSettings& m_s;
        const int m_bar;
        const int m_group;
        NoteWriter m_writer;
        QString m_chord;
        double m_written = 0; // beat units written so far (triplet notes count their true share)
        double m_lastBoundary = 0;
        int m_barPos = 0;
        int m_groupPos = 0;
        int m_triplet = 0;
        int m_tripletSpan = 8;
    };

    MidiTrackText writeTrack(const std::vector<NoteEvent>& events, int64_t endTick, int division,
        const MidiImportSettings& s, bool& overflow)
    {
        MidiTrackText out;
        TrackWriter w(s);
        const double unitsPerTick = 8.0 / division;
        int current = -1; // the sounding (or last) note, moved by the transposition
        bool sounding = false;
        bool lastWasOn = false;
        int64_t lastTick = -1;
        double lastOff = 0;
        for (const NoteEvent& e : events) {
            const double now = double(e.tick) * unitsPerTick;
            const int key = int(e.key) + s.transpose;
            if (e.velocity > 0) {
                ++out.notes;
                if (e.tick == lastTick && lastWasOn && !s.ignoreChords) {
                    w.addChordMember(key);
                } else if (s.ignoreRests) {
                    w.writeUntil(current, now);
                    current = key;
                    sounding = true;
                } else {
                    // A note still sounding when the next starts ends there: melodies played
                    // legato overlap by a little.
                    w.writeUntil(sounding ? current : -1, now);
                    current = key;
                    sounding = true;
                }
                lastWasOn = true;
            } else {
                if (s.ignoreRests) {
                    if (key == current)
                        lastOff = now;
                } else if (sounding && key == current) {
                    w.writeUntil(current, now);
                    sounding = false;
                }
                lastWasOn = false;
            }
            lastTick = e.tick;
            if (w.overflow)
                break;
        }
        if (s.ignoreRests && current != -1 && !w.overflow)
            w.writeUntil(current, std::max(lastOff, 0.0));
        else if (sounding && !w.overflow)
            w.writeUntil(current, double(endTick) * unitsPerTick); // no note-off: it lasts to the end
        w.finish();
        overflow = w.overflow;
        out.text = w.text;
        return out;
    }

    // A syllable of a lyric event as a lyric line reads it. Karaoke files mark line and paragraph
    // breaks with "/" and "\\" in front; a trailing "-" says the word goes on; marks that would mean
    // something else in a lyric line stand as look-alikes.
    QString syllableOf(const QByteArray& raw)
    {
        QString s = decodeName(raw);
        while (!s.isEmpty() && (s[0] == u'/' || s[0] == u'\\' || s[0].isSpace()))
            s.remove(0, 1);
        s = s.trimmed();
        const bool goesOn = s.endsWith(u'-') && s.size() > 1;
        while (s.endsWith(u'-'))
            s.chop(1);
        s.replace(u' ', u'`');
        s.replace(u'/', QChar(0x2215));
        s.replace(u'|', QChar(0xFF5C));
        s.replace(u'-', QChar(0x2011));
        s.replace(u'_', QChar(0x203F));
        s.replace(u'\\', QChar(0xFF3C));
        if (s.isEmpty())
            return s;
        return goesOn ? s + u'-' : s;
    }

    // Puts each lyric event on the note of the written text that starts nearest its time: the
    // result has one entry per note position of the text. The text is walked bar by bar, so that
    // a long track stays within what one walk holds.
    std::vector<QString> placeLyrics(const QString& text, const std::vector<LyricEvent>& events, int division)
    {
        struct Position {
            int64_t slot = 0;
            bool note = false; // a note or chord is struck here (not a dash, a rest)
        };
        std::vector<Position> positions;
        int64_t barStart = 0;
        for (const QString& bar : text.split(u'/')) {
            const CellGrid grid = walkNoteText(bar + u'/');
            if (grid.voices.empty())
                continue;
            for (const Cell& c : grid.voices[0].cells) {
                const bool wholeBar = c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest;
                if (c.kind != CellKind::Note && c.kind != CellKind::Chord && !wholeBar)
                    continue;
                bool note = c.kind == CellKind::Chord;
                const std::vector<Token> tokens = tokenizeCell(c.text);
                const int n = noteTokenIndex(tokens);
                if (n >= 0 && syntax::isDigitNote(tokens[size_t(n)].ch))
                    note = true;
                positions.push_back({ barStart + (wholeBar ? c.groupSlot : c.slot), note });
            }
            barStart += grid.voices[0].endSlot;
        }
        std::vector<QString> out(positions.size());
        size_t from = 0;
        for (const LyricEvent& e : events) {
            const QString syllable = syllableOf(e.text);
            if (syllable.isEmpty())
                continue;
            const double at = double(e.tick) * kSlotsPerQuarter / division;
            // The nearest struck note from where the last syllable went on.
            size_t best = positions.size();
            for (size_t i = from; i < positions.size(); ++i) {
                if (!positions[i].note || !out[i].isEmpty())
                    continue;
                if (best == positions.size() || std::abs(positions[i].slot - at) < std::abs(positions[best].slot - at))
                    best = i;
                if (positions[i].slot > at)
                    break;
            }
            if (best == positions.size())
                break;
            out[best] = syllable;
            from = best + 1;
        }
        return out;
    }

    // The lyrics of a file go to the voice whose notes start where the syllables do: the track
    // that holds them when it has notes, else the voice that matches the most of them.
    void attachLyrics(std::vector<MidiTrackText>& tracks, const std::vector<const RawTrack*>& sources,
        const std::vector<LyricEvent>& lyrics, int ownTrack, int division)
    {
        if (lyrics.empty() || tracks.empty())
            return;
        int target = ownTrack >= 0 && ownTrack < int(tracks.size()) && tracks[size_t(ownTrack)].notes > 0 ? ownTrack : -1;
        if (target < 0) {
            size_t bestHits = 0;
            for (size_t t = 0; t < sources.size() && t < tracks.size(); ++t) {
                if (!sources[t])
                    continue;
                size_t hits = 0;
                for (const LyricEvent& e : lyrics)
                    hits += std::any_of(sources[t]->notes.begin(), sources[t]->notes.end(),
                        [&](const NoteEvent& n) { return n.velocity > 0 && n.tick == e.tick; });
                if (hits > bestHits) {
                    bestHits = hits;
                    target = int(t);
                }
            }
        }
        if (target < 0)
            return;
        std::vector<QString> placed = placeLyrics(tracks[size_t(target)].text, lyrics, division);
        if (std::any_of(placed.begin(), placed.end(), [](const QString& s) { return !s.isEmpty(); }))
            tracks[size_t(target)].lyrics = std::move(placed);
    }

} // namespace

int MidiImportSettings::barLength() const
{
    const int d = beatNote > 0 ? beatNote : 4;
    return std::max(1, roundHalfEven(32.0 / d * beats));
}

std::optional<std::vector<MidiTrackText>> ReadMidiFile(
    const QByteArray& file, const MidiImportSettings& settings, MidiReadReport* report)
{
    MidiReadReport ignored;
    MidiReadReport& rep = report ? *report : ignored;
    const auto refuse = [&rep](const QString& why) -> std::optional<std::vector<MidiTrackText>> {
        rep.refusal = why;
        return std::nullopt;
    };
    if (file.size() < 14 || !file.startsWith("MThd"))
        return refuse(QStringLiteral("it does not start with a MIDI header chunk (MThd)"));
    const uint32_t headerLength = bigEndian(file, 4, 4);
    if (headerLength < 6 || headerLength > uint32_t(file.size() - 8))
        return refuse(QStringLiteral("its header chunk claims %1 bytes").arg(headerLength));
    const int format = int(bigEndian(file, 8, 2));
    const int declared = int(bigEndian(file, 10, 2));
    const int division = int(bigEndian(file, 12, 2));
    if (format != 0 && format != 1)
        return refuse(QStringLiteral("it is of format %1; formats 0 and 1 are read").arg(format));
    if (declared < 1)
        return refuse(QStringLiteral("its header declares no tracks"));
    if (division == 0)
        return refuse(QStringLiteral("its division (ticks per quarter note) is 0"));
    // Division in SMPTE frames (top bit) has no beats to count in.
    if (division & 0x8000)
        return refuse(QStringLiteral("it counts its time in SMPTE frames, not in beats"));
    if (format == 1 && declared > kMaxMidiTracks)
        return refuse(QStringLiteral("it has %1 tracks; at most %2 are read").arg(declared).arg(kMaxMidiTracks));
    if (format == 0 && declared != 1)
        return refuse(QStringLiteral("it is of format 0 but declares %1 tracks").arg(declared));

    std::vector<RawTrack> raw;
    qsizetype pos = 8 + qsizetype(headerLength);
    bool cutShort = false;
    int chunks = 0;
    while (int(raw.size()) < declared && !cutShort) {
        if (file.size() - pos < 8)
            break; // the file ends before the declared tracks: keep what came
        ++chunks;
        const QByteArray type = file.mid(pos, 4);
        const qsizetype length = qsizetype(bigEndian(file, pos + 4, 4));
        pos += 8;
        qsizetype end = pos + length;
        if (end > file.size()) {
            end = file.size();
            cutShort = true;
        }
        if (type != "MTrk") {
            // Chunks of other kinds are for other programs.
            pos = end;
            continue;
        }
        RawTrack track;
        const TrackRead r = readTrack(Bytes(file, pos, end), cutShort, track);
        if (r == TrackRead::Damaged)
            return refuse(QStringLiteral("track %1 (chunk %2) is damaged").arg(raw.size() + 1).arg(chunks));
        if (r == TrackRead::CutShort || cutShort)
            rep.warnings << QStringLiteral("the file ends inside track %1: what followed is missing")
                                .arg(raw.size() + 1);
        raw.push_back(std::move(track));
        pos = end;
    }
    if (raw.empty())
        return refuse(QStringLiteral("it holds no track chunk (MTrk)"));
    if (int(raw.size()) < declared && !cutShort)
        rep.warnings << QStringLiteral("the file ends after %1 of its %2 tracks").arg(raw.size()).arg(declared);

    std::vector<MidiTrackText> tracks;
    bool overflow = false;
    int overflowTrack = 0;
    if (format == 0) {
        // One track holds every channel: each channel becomes a voice of its own.
        const RawTrack& all = raw.front();
        for (int ch = 0; ch < 16 && !overflow; ++ch) {
            std::vector<NoteEvent> events;
            for (const NoteEvent& e : all.notes)
                if (e.channel == ch)
                    events.push_back(e);
            if (std::none_of(events.begin(), events.end(), [](const NoteEvent& e) { return e.velocity > 0; }))
                continue;
            MidiTrackText t = writeTrack(events, all.endTick, division, settings, overflow);
            t.name = decodeName(all.name);
            t.channel = ch;
            tracks.push_back(std::move(t));
        }
        overflowTrack = 1;
        if (tracks.empty()) {
            MidiTrackText t;
            t.name = decodeName(all.name);
            tracks.push_back(t);
        }
        // The voices of one track: the lyrics go to the channel whose notes they fit.
        std::vector<RawTrack> byChannel;
        for (const MidiTrackText& t : tracks) {
            RawTrack r;
            for (const NoteEvent& e : all.notes)
                if (e.channel == t.channel)
                    r.notes.push_back(e);
            byChannel.push_back(std::move(r));
        }
        std::vector<const RawTrack*> sources;
        for (const RawTrack& r : byChannel)
            sources.push_back(&r);
        if (!overflow)
            attachLyrics(tracks, sources, all.lyrics, -1, division);
    } else {
        for (const RawTrack& r : raw) {
            MidiTrackText t = writeTrack(r.notes, r.endTick, division, settings, overflow);
            t.name = decodeName(r.name);
            tracks.push_back(std::move(t));
            overflowTrack = int(tracks.size());
            if (overflow)
                break;
        }
        std::vector<const RawTrack*> sources;
        for (const RawTrack& r : raw)
            sources.push_back(&r);
        for (size_t i = 0; i < raw.size() && !overflow; ++i)
            attachLyrics(tracks, sources, raw[i].lyrics, int(i), division);
    }
    if (overflow)
        return refuse(QStringLiteral("track %1 holds more notes than a score can take").arg(overflowTrack));
    return tracks;
}

std::optional<std::vector<MidiTrackText>> ReadMidiFile(
    const QString& path, const MidiImportSettings& settings, MidiReadReport* report)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (report)
            report->refusal = QStringLiteral("it cannot be read");
        return std::nullopt;
    }
    if (f.size() > kMaxMidiFileBytes) {
        if (report)
            report->refusal = QStringLiteral("it is too large (at most %1 MB are read)").arg(kMaxMidiFileBytes >> 20);
        return std::nullopt;
    }
    return ReadMidiFile(f.readAll(), settings, report);
}

int preferredMidiTrack(const std::vector<MidiTrackText>& tracks)
{
    if (tracks.empty())
        return -1;
    for (int i = int(tracks.size()) - 1; i >= 0; --i)
        if (tracks[i].name.contains(QStringLiteral("melody"), Qt::CaseInsensitive))
            return i;
    for (int i = 0; i < int(tracks.size()); ++i)
        if (tracks[i].notes > 0)
            return i;
    return 0;
}

} // namespace tunola
