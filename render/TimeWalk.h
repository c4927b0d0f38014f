#pragma once

#include <QString>
#include <vector>

// The time walk of a note record: every voice is cut into note groups and each group is placed at a
// slot of the time grid. The line renderer and the MIDI conversion read the text through this walk
// only, so a note sits at the same time on the page and in sound.
//
// Time grid: a slot is 1/80 of a quarter note. A value is counted in beat units of 1/8 of a quarter
// note (plain note 8, one underline 4, two 2, three 1); a group advances its voice by the integer
// part of 10 x its value.
namespace tunola {

inline constexpr int kSlotsPerQuarter = 80;

// Walks beyond this slot are cut off there: 12,500 quarter notes, 3,125 bars of 4/4 in one line,
// twice what a whole hymnal written as one line holds, while a chain of bar repeats can grow the
// grid geometrically. The layout keeps a few numbers per slot, so the limit bounds its memory too.
inline constexpr int kMaxSlots = 1000000;

enum class CellKind {
    Note, // a note character with its marks (also "l" and the "Σ" written as "l")
    Chord, // a "q"..."w" group
    BarRepeat, // the "┌" glyph, placed at the middle of its duration
    WholeBarRest, // the "ν" glyph, placed at the middle of its duration
    Prefix, // marks written before a "┌"/"ν", kept at the group's start slot
    LineEnd, // what is pending at the end of the voice (typically a closing bar line)
};

struct Cell {
    int slot = 0;
    QString text; // group text: prefix marks, duration codes, note character, marks after it
    CellKind kind = CellKind::Note;
    int groupSlot = 0; // start slot of the group (differs from slot for "┌"/"ν" glyph cells)
    int span = 0; // slots the group advances its voice by (before any tuplet rounding)
    double value = 8; // final value in beat units (dots and tuplet applied)
    double baseValue = 8; // value set by the duration code alone (8, 4, 2, 1; bar value for "┌"/"ν")
    double tupletFactor = 1; // r / n while a tuplet is open, else 1
};

struct VoiceCells {
    std::vector<Cell> cells; // in slot order
    int endSlot = 0; // slot of the line end cell (where the voice's next line would start)
    int lineEndSlot = 0; // the slot counter after the line end step (endSlot + 80, rounded up)
};

struct CellGrid {
    std::vector<VoiceCells> voices;
    int highestSlot = 0; // highest slot reached by any voice's line end
    bool ok = true; // false: the walk stopped at an error; the cells before it stay
    bool tooLong = false; // the error is the grid's limit: the cells before it are sound
    QString error;

    // The last slot that can hold a cell: the highest line end.
    int lastSlot() const { return highestSlot - kSlotsPerQuarter; }
    // Text of the cell at (slot, voice); empty where no group starts.
    QString cell(int slot, int voice) const;
    const Cell* findCell(int slot, int voice) const;
};

// Walks note text (voices separated by CR LF). Never throws; a malformed tuplet or an oversized grid
// ends the walk of the record with ok == false.
CellGrid walkNoteText(const QString& text);

// Tuplet count for the opening mark at `pos` of `text` whose closing mark is `closing` ("V" or "R"):
// the smallest n in 2..50 for which the tuplet's total value is n x 2^e with e within the range its
// longest note allows; 0 when there is none.
int jsuandly(int pos, const QString& text, QChar closing);

// Chord cells carry "qY" and this many layout digits after the opening "q".
inline constexpr int kChordLayoutDigits = 21;

} // namespace tunola
