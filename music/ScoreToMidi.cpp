#include "music/ScoreToMidi.h"

#include "music/TempoMark.h"
#include "render/Marks.h"

#include "render/TimeWalk.h"
#include "store/Numbers.h"

#include <QtEndian>
#include <algorithm>
#include <iterator>
#include <map>

namespace tunola {

namespace {

    constexpr int kLowestNote = 36;
    constexpr int kHighestNote = 95;

    // A voice's cells in slot order as the conversion reads them. A bar repeat or whole-bar rest
    // is drawn at the middle of its bar but is silent from the bar's start, so its glyph is read at
    // the group's first slot, together with any marks standing there.
    //
    // Where a voice's line ends its last note ends too, even when a longer voice keeps the record
    // going: a short line is followed by silence, not by its last note held on.
    struct SoundCell {
        int slot;
        QString text;
        bool lineEnd = false; // no text of its own: only the end of the voice
    };

    std::vector<SoundCell> soundCells(const VoiceCells& voice)
    {
        std::vector<SoundCell> out;
        out.reserve(voice.cells.size());
        for (const Cell& c : voice.cells) {
            const bool wholeBar = c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest;
            const int slot = wholeBar ? c.groupSlot : c.slot;
            if (!out.empty() && out.back().slot == slot)
                out.back().text += c.text;
            else
                out.push_back({ slot, c.text });
        }
        std::stable_sort(
            out.begin(), out.end(), [](const SoundCell& a, const SoundCell& b) { return a.slot < b.slot; });
        if (out.empty() || out.back().slot < voice.endSlot)
            out.push_back({ voice.endSlot, QString(), true });
        return out;
    }

    int16_t clamp16(double v) { return int16_t(std::clamp(roundHalfEven(v), -32768, 32767)); }

    // Runs set the running mark and clear it on every way out.
    class RunGuard {
    public:
        explicit RunGuard(bool& mark)
            : m(mark)
        {
            m = true;
        }
        ~RunGuard() { m = false; }
        RunGuard(const RunGuard&) = delete;
        RunGuard& operator=(const RunGuard&) = delete;

    private:
        bool& m;
    };

} // namespace

std::vector<double> evenSlotPositions(const Record& record, const CellGrid& grid)
{
    const int last = std::max(grid.lastSlot(), 0);
    std::vector<double> x(size_t(last) + 1);
    const double width = record.w - record.x;
    for (int s = 0; s <= last; ++s)
        x[size_t(s)] = record.x + (last > 0 ? width * s / last : 0.0);
    return x;
}

void appendCursorRecord(QByteArray& out, const CursorRecord& r)
{
    char b[kCursorRecordSize];
    qToLittleEndian<int32_t>(r.x, b);
    qToLittleEndian<int32_t>(r.top, b + 4);
    qToLittleEndian<int16_t>(r.bottom, b + 8);
    qToLittleEndian<int16_t>(r.page, b + 10);
    qToLittleEndian<int16_t>(r.hasCell, b + 12);
    out.append(b, kCursorRecordSize);
}

CursorRecord readCursorRecord(const char* b)
{
    return { qFromLittleEndian<int32_t>(b), qFromLittleEndian<int32_t>(b + 4),
        qFromLittleEndian<int16_t>(b + 8), qFromLittleEndian<int16_t>(b + 10),
        qFromLittleEndian<int16_t>(b + 12) };
}

void ScoreToMidi::beginRun(const std::vector<TractRow>& tract)
{
    midi.clearEvents();
    midi.programs = programTable(tract);
    midi.tempo = playKey.tempo;
    runSlot = 0;
    tempoSigns.clear();
    idle.fill(0);
    tie.fill(TieState::None);
    carried.fill(false);
    sounding.fill(0);
    clearAccidentals();
}

void ScoreToMidi::endRun()
{
    for (int v = 0; v < kMidiVoices; ++v) {
        if (carried[v])
            endNote(v);
        carried[v] = false;
    }
    // Signs at one slot: the last one met stands. A sign that repeats the tempo in force is
    // no change.
    std::stable_sort(tempoSigns.begin(), tempoSigns.end(),
        [](const TempoChange& a, const TempoChange& b) { return a.slot < b.slot; });
    std::vector<TempoChange> perSlot;
    for (const TempoChange& c : tempoSigns) {
        if (!perSlot.empty() && perSlot.back().slot == c.slot)
            perSlot.back() = c;
        else
            perSlot.push_back(c);
    }
    int inForce = midi.tempo;
    for (const TempoChange& c : perSlot) {
        if (c.tempo == inForce)
            continue;
        midi.tempoChanges.push_back(c);
        inForce = c.tempo;
    }
}

int ScoreToMidi::tempoSignSlot(const Record& line, const CellGrid& grid, double signX) const
{
    if (!grid.ok && !grid.tooLong)
        return 0;
    // A sign written just left of its note (centred over it, or nudged by hand) still belongs to it.
    constexpr double kReach = 60;
    const int last = std::max(grid.lastSlot(), 0);
    std::vector<int> starts { 0 };
    for (const VoiceCells& voice : grid.voices) {
        for (const Cell& c : voice.cells) {
            if (c.kind != CellKind::LineEnd && c.groupSlot > 0 && c.groupSlot <= last)
                starts.push_back(c.groupSlot);
        }
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const std::vector<double> x = slotPositions ? slotPositions(line, grid) : evenSlotPositions(line, grid);
    int at = 0;
    for (int s : starts) {
        if (s < int(x.size()) && x[size_t(s)] <= signX + kReach)
            at = s;
    }
    return at;
}

void ScoreToMidi::clearAccidentals()
{
    for (AccidentalTable& t : accidentals)
        t.fill(0);
}

void ScoreToMidi::endNote(int v)
{
    if (idle[v] <= 0)
        return;
    const auto tied = [this, v](int note) {
        return std::find(chordTied[v].begin(), chordTied[v].end(), note) != chordTied[v].end();
    };
    for (int m : chordPrefix[v])
        midi.voices[v].push_back({ m, 0, tied(m) });
    midi.voices[v].push_back({ sounding[v], idle[v], tied(sounding[v]) });
    idle[v] = 0;
}

bool ScoreToMidi::MIDIplay(const Record& record, QIODevice* cursor)
{
    if (!record.note || record.bak == QLatin1String("BC"))
        return true;
    const CellGrid grid = walkNoteText(record.datap);
    // A text the walk cannot read (a tuplet of no count) gives no sound and takes no time: the run
    // goes on with the next record. A line past the grid's end plays up to it and says so.
    recordCut = grid.tooLong;
    if (!grid.ok && !grid.tooLong)
        return false;

    // Lines after the 21st have no voice to play in; they are left out.
    const int voices = std::min<int>(int(grid.voices.size()), kMidiVoices);
    std::vector<std::vector<SoundCell>> cells(static_cast<size_t>(voices));
    std::vector<size_t> next(static_cast<size_t>(voices), 0);
    for (int v = 0; v < voices; ++v)
        cells[size_t(v)] = soundCells(grid.voices[size_t(v)]);
    // A note tied over the end of the line before goes on sounding into this record; a voice that
    // has no line here lets it go where the record starts.
    for (int v = 0; v < kMidiVoices; ++v) {
        if (carried[v] && v < voices)
            continue;
        if (carried[v])
            endNote(v);
        carried[v] = false;
        sounding[v] = 0;
        chordPrefix[v].clear();
        chordTied[v].clear();
    }

    const int last = grid.lastSlot();
    std::vector<double> slotX;
    if (cursor)
        slotX = slotPositions ? slotPositions(record, grid) : evenSlotPositions(record, grid);

    // The record's cursor records go out in one write.
    QByteArray positions;
    if (cursor)
        positions.reserve(qsizetype(last + 1) * kCursorRecordSize);
    const auto writeCursor = [&](int s, bool anyCell) {
        const double x = s < int(slotX.size()) ? slotX[size_t(s)] : record.w;
        appendCursorRecord(positions,
            { roundHalfEven(x), roundHalfEven(record.y), clamp16(record.h), record.p,
                int16_t(anyCell ? 1 : 0) });
    };
    for (int s = 0; s <= last;) {
        bool anyCell = false;
        for (int v = 0; v < voices; ++v) {
            int n = -1; // an empty cell changes nothing
            std::vector<int> members;
            auto& vc = cells[size_t(v)];
            size_t& at = next[size_t(v)];
            bool hadCell = false;
            bool lineEnd = false;
            if (at < vc.size() && vc[at].slot == s && vc[at].lineEnd) {
                ++at;
                n = -2;
                hadCell = lineEnd = true;
            } else if (at < vc.size() && vc[at].slot == s) {
                anyCell = true;
                hadCell = true;
                DiaoResult r
                    = GetDiao(vc[at].text, accidentals[size_t(v)], playKey.keyOffset, tie[size_t(v)]);
                ++at;
                n = r.note;
                members = std::move(r.chordMembers);
            }
            // Between a tie's start and end a repeated pitch is held, not struck again. A tie joins
            // pitches, not cells: the same chord again is held as a whole; a chord that shares only
            // some pitches with what sounds carries those on and strikes the others.
            std::vector<int> joined;
            if ((tie[v] == TieState::Running || tie[v] == TieState::Ending) && n >= kLowestNote
                && n <= kHighestNote && sounding[v] != 0) {
                std::vector<int> before = chordPrefix[v];
                before.push_back(sounding[v]);
                std::vector<int> now = members;
                now.push_back(n);
                std::sort(before.begin(), before.end());
                std::sort(now.begin(), now.end());
                if (now == before)
                    n = -1;
                else
                    std::set_intersection(
                        now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(joined));
            }
            if (tie[v] == TieState::Ending)
                tie[v] = TieState::None;
            else if (tie[v] == TieState::Started)
                tie[v] = TieState::Running;

            // A tie that goes on past the line's end holds the note into the next record.
            const bool carry = lineEnd && sounding[v] != 0
                && (tie[v] == TieState::Running || tie[v] == TieState::Started);
            if (hadCell)
                carried[v] = carry;
            if ((n == 0 || n == -2) && !carry) {
                endNote(v);
                sounding[v] = 0;
                chordPrefix[v].clear();
                chordTied[v].clear();
            } else if (n >= kLowestNote && n <= kHighestNote) {
                endNote(v);
                sounding[v] = n;
                chordPrefix[v] = std::move(members);
                chordTied[v] = std::move(joined);
            }
            // Anything else (":", a note out of the playable range) lets the sounding note go on.
            if (s == last && idle[v] > 0 && !carried[v])
                endNote(v);
        }
        if (cursor)
            writeCursor(s, anyCell);
        if (s == last) {
            for (int& count : idle)
                ++count;
            runSlot += last + 1;
            break;
        }
        // Slots where no voice has a cell change nothing but time (tie states have settled at the
        // cell before), so the walk moves straight on to the next cell or the last slot.
        int following = last;
        for (int v = 0; v < voices; ++v) {
            if (next[size_t(v)] < cells[size_t(v)].size())
                following = std::min(following, cells[size_t(v)][next[size_t(v)]].slot);
        }
        following = std::max(following, s + 1);
        if (cursor) {
            for (int gap = s + 1; gap < following; ++gap)
                writeCursor(gap, false);
        }
        for (int& count : idle)
            count += following - s;
        s = following;
    }
    if (cursor)
        cursor->write(positions);
    return true;
}

ConvertResult ScoreToMidi::MIDIPlayOrWrite(
    const ScorePages& pages, const std::vector<TractRow>& tract, QIODevice* cursor)
{
    if (isRunning)
        return {};
    RunGuard guard(isRunning);
    beginRun(tract);
    // A key-change sign moves the key of the lines below it; the next run starts in the header's key.
    const PlayKey headerKey = playKey;
    struct KeyRestore {
        PlayKey& key;
        PlayKey saved;
        ~KeyRestore() { key = saved; }
    } restore { playKey, headerKey };
    ConvertResult result { true, 0, 0 };
    for (int page = 0; pages.count < 0 || page < pages.count; ++page) {
        const std::vector<Record> records = pages.records ? pages.records(page) : std::vector<Record> {};
        // A page without records ends the score: the pages after it are not played.
        if (records.empty())
            break;
        clearAccidentals();
        // Tempo signs by the note line they stand over.
        std::map<size_t, std::vector<size_t>> signsOf;
        for (size_t i = 0; i < records.size(); ++i) {
            if (tempoMarkOf(records[i])) {
                const size_t line = noteLineOf(records, records[i]);
                if (line < records.size())
                    signsOf[line].push_back(i);
            }
        }
        for (size_t ri = 0; ri < records.size(); ++ri) {
            const Record& r = records[ri];
            if (r.t == LayerTitle && !r.note) {
                if (const std::optional<int> key = keyChangeIndex(r.datap))
                    playKey.keyOffset = loadPlayKey(*key, playKey.tempo, QStringLiteral("j")).keyOffset;
                continue;
            }
            if (r.t != LayerNote || !r.note || r.bak == QLatin1String("BC"))
                continue;
            const int64_t lineStart = runSlot;
            if (const auto signs = signsOf.find(ri); signs != signsOf.end()) {
                const CellGrid grid = walkNoteText(r.datap);
                for (size_t si : signs->second) {
                    const Record& sign = records[si];
                    addTempoSign(
                        lineStart + tempoSignSlot(r, grid, tempoSignX(records, sign)), *tempoMarkOf(sign));
                }
            }
            ++result.records;
            if (!MIDIplay(r, cursor))
                ++result.recordErrors;
            else if (recordCut)
                ++result.linesCut;
        }
        if (pages.afterPage)
            pages.afterPage(page);
    }
    endRun();
    return result;
}

ConvertResult ScoreToMidi::playSelection(
    const std::vector<Record>& selected, const std::vector<TractRow>& tract, QIODevice* cursor)
{
    if (isRunning)
        return {};
    RunGuard guard(isRunning);
    beginRun(tract);
    ConvertResult result { true, 0, 0 };
    for (const Record& r : selected) {
        if (const std::optional<int> tempo = tempoMarkOf(r)) {
            addTempoSign(runSlot, *tempo);
            continue;
        }
        if (!r.note || r.bak == QLatin1String("BC"))
            continue;
        ++result.records;
        if (!MIDIplay(r, cursor))
            ++result.recordErrors;
        else if (recordCut)
            ++result.linesCut;
    }
    endRun();
    return result;
}

} // namespace tunola
