#pragma once

#include "render/LyricSyllables.h"
#include "store/Record.h"

#include <QString>
#include <functional>
#include <vector>

namespace tunola {

class DrawContext;
struct LineLayout;
struct Cell;
struct Token;

// What the voices of a record share whatever their notation: bars are counted and numbered once over
// all voices, a bar line is joined to the bar line of the same number in the voice above, and section
// brackets take their labels in order over the record. The line renderer keeps that state and offers
// it to the staff renderer, which reports its bar lines and section marks with its own geometry.
class LineMarks {
public:
    // A bar line the voice has drawn: its place starts at `left` and is `width` wide, its ink runs
    // from `top` to `bottom`. Counts the bar, calls `bridge(from, to)` to draw the bar line's shape
    // over the gap to the voice above when bar lines are joined, and numbers the bar that follows.
    virtual void barLine(const Token& bar, const Cell& cell, double left, double width, double top,
        double bottom, const std::function<void(double from, double to)>& bridge)
        = 0;
    // "t", "r" or "y" at `x`: starts, marks the end of or closes the voice's section bracket, whose
    // line hangs from `bracketTop`.
    virtual void sectionMark(QChar c, double x, double bracketTop) = 0;
    // Whether a section label glyph (the grave accent, "~") prints: an open bracket that carries a
    // label of its own shows that label instead.
    virtual bool sectionLabelShown() const = 0;

protected:
    ~LineMarks() = default;
};

// Where the staff renderer plugs into the line renderer. A voice whose display kind is "WuXianPu"
// is handed, cell by cell, to this interface instead of JianPuShow. When the caller gives none, the
// built-in staff renderer (render/StaffRender.h) draws them.
class StaffVoiceRenderer {
public:
    virtual ~StaffVoiceRenderer() = default;
    // Before the first voice of a record. `marks` (may be null: no bar numbers, joins or brackets)
    // stays valid until the record is drawn.
    virtual void beginRecord(
        DrawContext& dc, const Record& record, const LineLayout& layout, LineMarks* marks)
        = 0;
    // Voice start: draw the staff lines from x0 to the record's right edge at the voice top.
    virtual void beginVoice(DrawContext& dc, int voice, double top) = 0;
    // One cell of the voice: its text and the current point (slot x, voice top).
    virtual void drawCell(DrawContext& dc, int voice, const Cell& cell, double x, double top) = 0;
    // After the last cell of the voice (pending groups are drawn here).
    virtual void endVoice(DrawContext& dc, int voice) = 0;
};

// What the page renderer hands the line renderer besides the drawing context.
struct LineEnv {
    // Records that follow the note record on its page, in page order (the lyric records are found
    // among them). May be empty.
    std::vector<const Record*> following;
    StaffVoiceRenderer* staff = nullptr;
    int barNumberBorder = 0; // 1 = bar numbers boxed (from the page's bar-count record)
    // The record is the score's last note line: its closing plain bar lines are drawn as final bars.
    bool endsScore = false;
    // The document's key (index of the 17 key names): the staff view writes its notes in it.
    int key = 0;
};

// Where one drawn note group of a voice stands: the lyric renderer centres syllables on these.
struct NotePosition {
    double x = 0; // left of the note glyph (twips)
    double width = 0; // the glyph's width (twips)
    NoteRole role = NoteRole::Starts; // whether a syllable may stand under it (lyrics that ask)
};

struct VoicePlacement {
    double top = 0; // y of the voice's text box
    double bandEnd = 0; // top + text height of "1" + the voice's extra space: where its lyrics begin
    std::vector<NotePosition> notes;
    // How far left of the first note the first syllables of the numbered verses below reach: their
    // verse numbers end left of that, all at one place.
    double verseLead = 0;
};

struct LineResult {
    bool ok = true; // false: rendering stopped at an error; what was drawn stays
    QString error;
    double bottom = 0; // the record's new bottom edge (field `h`), for the caller to store
    std::vector<double> slotX; // x (twips) of every slot 0..last line end, for the playback cursor
    std::vector<VoicePlacement> voices;
    std::vector<int> lyricRecords; // `bh` of the lyric records whose draw lists must be emptied
};

// `txttopic`: lays out and draws one note record through the primitives of `dc` (so the drawing is
// recorded when the context records). Never throws; an error ends the drawing of the record and is
// reported in the result.
LineResult txttopic(DrawContext& dc, const Record& record, const LineEnv& env = {});

// The slot x positions (twips, slots 0..last line end) of the record's layout without drawing it:
// what the playback cursor follows. Same layout as txttopic, lyric widths included.
std::vector<double> lineSlotX(DrawContext& dc, const Record& record, const LineEnv& env = {});

} // namespace tunola
