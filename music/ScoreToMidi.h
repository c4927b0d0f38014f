#pragma once

#include "music/GetDiao.h"
#include "music/Instruments.h"
#include "music/MidiEvents.h"
#include "music/PlayKey.h"
#include "store/Record.h"

#include <QIODevice>
#include <functional>
#include <vector>

namespace tunola {

struct CellGrid;

// x of every slot 0..lastSlot of a note record, in twips on the page: where the play cursor
// stands while that slot sounds. The line layout knows the real widths; without it the
// record's width is shared evenly (see evenSlotPositions).
using SlotPositions = std::function<std::vector<double>(const Record& record, const CellGrid& grid)>;
std::vector<double> evenSlotPositions(const Record& record, const CellGrid& grid);

// One cursor record of the file "pos.x": 14 bytes, little-endian.
struct CursorRecord {
    int32_t x = 0;
    int32_t top = 0;
    int16_t bottom = 0;
    int16_t page = 0;
    int16_t hasCell = 0;
};
constexpr int kCursorRecordSize = 14;
void appendCursorRecord(QByteArray& out, const CursorRecord& r);
CursorRecord readCursorRecord(const char* bytes);

// The pages of a document as the conversion walks them.
struct ScorePages {
    int count = -1; // pages in the page list; -1 walks until a page without records
    std::function<std::vector<Record>(int page)> records; // every record of the page, by `y`
    std::function<void(int page)> afterPage; // optional: keep the page's picture for the play bar
};

struct ConvertResult {
    bool ok = false; // false: a run was already going on
    int records = 0; // note records converted
    int recordErrors = 0; // records whose text could not be walked (converted as nothing)
    int linesCut = 0; // records longer than the time grid holds: converted up to its limit
};

// The score-to-MIDI conversion (module modSaveMidiFile): reads note records through the time walk
// and builds the per-voice event lists of a MidiSong, and the play cursor's records when asked.
class ScoreToMidi {
public:
    void setPlayKey(PlayKey key) { playKey = key; }
    const PlayKey& key() const { return playKey; }
    void setSlotPositions(SlotPositions positions) { slotPositions = std::move(positions); }
    bool hasSlotPositions() const { return bool(slotPositions); }

    // Play all and export: every record of layer 1, page by page. `cursor`, when given, receives
    // one cursor record per slot (playing); export passes none. A key-change sign moves the key of
    // the lines below it; a tempo sign "♩=N" changes the tempo at the note of its line under the
    // sign (see tempoSignX and tempoSignSlot). Every run starts in the header's key and tempo.
    ConvertResult MIDIPlayOrWrite(
        const ScorePages& pages, const std::vector<TractRow>& tract, QIODevice* cursor = nullptr);
    // Play selection: the given records in selection order, whatever their layer. A selected
    // tempo sign changes the tempo where the next selected line starts.
    ConvertResult playSelection(
        const std::vector<Record>& selected, const std::vector<TractRow>& tract, QIODevice* cursor = nullptr);

    // Converts one record into the running state. False when its text could not be walked. A
    // line longer than the time grid holds is converted up to the grid's end and sets lastCut.
    bool MIDIplay(const Record& record, QIODevice* cursor = nullptr);
    bool lastCut() const { return recordCut; }

    // Starts a run by hand (what both entry points do): empty event lists, idle counts and tie
    // states, programs from the track table, accidentals cleared.
    void beginRun(const std::vector<TractRow>& tract);
    void clearAccidentals();

    const MidiSong& song() const { return midi; }
    bool running() const { return isRunning; }
    // Slots the run has taken so far: a note record lasts its highest line end plus one slot, and
    // all its lines start together.
    int64_t runSlots() const { return runSlot; }

private:
    // Where in `line` (a slot of its grid) a tempo sign pointing at `signX` takes effect: the
    // start of the note group under that x, a little to its left included, as the slot positions
    // place the groups. A sign at or before the line's first note means its start.
    int tempoSignSlot(const Record& line, const CellGrid& grid, double signX) const;

    bool recordCut = false;
    void endNote(int voice);
    // Lets go of the notes ties were still carrying when the run ends, and settles the tempo
    // changes of the song.
    void endRun();
    // A tempo sign met at a slot of the run; endRun sorts them out.
    void addTempoSign(int64_t slot, int tempo) { tempoSigns.push_back({ slot, tempo }); }

    PlayKey playKey;
    SlotPositions slotPositions;
    MidiSong midi;
    bool isRunning = false;
    int64_t runSlot = 0;
    std::vector<TempoChange> tempoSigns; // in the order met

    // Per voice, for a whole run.
    std::array<int, kMidiVoices> idle {};
    std::array<TieState, kMidiVoices> tie {};
    std::array<AccidentalTable, kMidiVoices> accidentals {};
    // Per voice: a note whose tie runs past the end of its line, to be held into the next record.
    std::array<bool, kMidiVoices> carried {};
    // Per voice, for one record (or longer, while a tie carries the note on).
    std::array<int, kMidiVoices> sounding {};
    std::array<std::vector<int>, kMidiVoices> chordPrefix;
    // Pitches of the sounding chord that a tie carries on from the chord before.
    std::array<std::vector<int>, kMidiVoices> chordTied;
};

} // namespace tunola
