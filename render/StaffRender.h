#pragma once

#include "render/Canvas.h"
#include "render/JianPuLine.h"
#include "render/LineLayout.h"
#include "render/StaffAccidentals.h"

#include <QString>
#include <memory>
#include <vector>

// Staff notation for the voices of a note record shown as "WuXianPu": the same note text and cells
// as the numbered line, drawn on a five-line treble staff in the staff font LFWX. Notes are collected
// and drawn a group at a time (one note, a beamed group or a chord), so that beams and stems can be
// laid out over the whole group.
namespace tunola {

// Durations of a staff note: 1..3 beams (eighth to thirty-second), 10 quarter, 11 half, 12 dotted
// half, 13 whole, 14 and more: longer than a whole note (no glyph). 0: no code of its own (a note
// inside a beamed stretch that had no beam character).
inline constexpr int kStaffEighth = 1;
inline constexpr int kStaffQuarter = 10;
inline constexpr int kStaffHalf = 11;
inline constexpr int kStaffDottedHalf = 12;
inline constexpr int kStaffWhole = 13;

// One note or rest waiting to be drawn. Positions in whole twips.
struct StaffEntry {
    int code = 0;
    int step = 0; // staff step: 1 middle C, 3 bottom line, 7 middle line, 11 top line
    double x = 0; // where the numbered digit would have been drawn
    double y = 0; // glyph reference y (the head's centre lies 3.5 staff spaces below)
    QChar digit; // "0" for a rest
    QString accidentals; // staff-font glyphs drawn left of the head
    bool isRest() const { return digit == u'0'; }
};

// A note of the slur and tuplet list.
struct SlurEntry {
    QString label; // the tuplet count current when the note was read, or empty
    int step = 0;
    double x = 0, y = 0;
    QChar digit;
};

class WuXianPuRenderer final : public StaffVoiceRenderer {
public:
    void beginRecord(
        DrawContext& dc, const Record& record, const LineLayout& layout, LineMarks* marks) override;
    void beginVoice(DrawContext& dc, int voice, double top) override;
    void drawCell(DrawContext& dc, int voice, const Cell& cell, double x, double top) override;
    void endVoice(DrawContext& dc, int voice) override;

    // ---- the drawing procedures (public so that tests can drive one group directly) ----

    // Draws the pending list: leading and trailing rests alone, the rest as one group; then clears.
    void ProcWXJsxStr();
    // Empties the pending list, settles the slur direction if it is undecided, resets the counters.
    void Proc_WX_JSX_Clear();
    // Draws one entry, or a group with stems and beams. False when a group was abandoned at an entry
    // without a duration code (only grace groups can hold one).
    bool ProcWXJsxStr_f(const std::vector<StaffEntry>& entries);
    // A note head of a group at (x, y) and its accidentals.
    void ShowWXNote(double x, double y, int code, int step, const QString& accidentals);
    // A staff-font glyph at (x, y) and the ledger lines its step needs.
    void DrawOneNote(const QString& glyph, double x, double y, int step);
    // Grace notes written in `text` at (x, y): kind 1 before the main note, 2 after it. Returns the
    // width used (0 when the group could not be drawn).
    double WXYY(const QString& text, double x, double y, int kind);
    // Draws the notes of a connection as a slur, or as the tuplet number `label` with an optional
    // bracket.
    void ProcWXLyxStr(const std::vector<SlurEntry>& notes, const QString& label);
    // A slur that crosses the edge of the line, over `notes`: kind 2 (opening part) from the first
    // note to `edgeX`, kind 3 (closing part) from `edgeX` to the last note.
    void drawSlurPart(const std::vector<SlurEntry>& notes, double edgeX, int kind);

    // ---- voice metrics (twips), valid after beginVoice ----
    double staffSpace() const { return sp_; }
    double headWidth() const { return hw_; }
    double stemOffset() const { return stemOffset_; }
    double voiceTop() const { return y0_; }
    // Glyph reference y of a step: the head's centre lies 3.5 staff spaces below it.
    double stepY(int step) const { return y0_ + (12 - step) * sp_ / 2 - sp_; }

    std::vector<StaffEntry>& pending() { return pending_; }
    int stemUpCount() const { return stemUp_; }
    int stemDownCount() const { return stemDown_; }
    int slurDirection() const { return slurDir_; }

private:
    DrawContext* dc_ = nullptr;
    const Record* rec_ = nullptr;
    LineMarks* marks_ = nullptr;
    const LineLayout* L_ = nullptr;
    std::unique_ptr<GlyphWidths> gw_;
    Colour colour_ = 0;

    // ---- per voice ----
    int voice_ = 0;
    const VoiceMetrics* m_ = nullptr;
    double y0_ = 0; // voice top
    double sp_ = 0; // staff space
    double stemOffset_ = 0;
    double headDrop_ = 0; // from a note's reference y down to its head's centre
    double hw_ = 0; // head width
    double W_ = 0; // note width (one digit)
    int size_ = 16; // staff-font size in use (reduced while grace notes are drawn)
    int notesSinceBar_ = 0;
    double cellX_ = 0; // slot x of the cell being drawn
    double lastBarX_ = -1;
    double bracketTop_ = 0; // where the voice's ending brackets hang from

    // One of the two connections of the voice: the first ("Z" or "T" … "V") and the second ("Q" or
    // "θ" … "R"). Both collect their notes in the one slur list, each from its own first note.
    struct Connection {
        bool open = false; // opened on this line and not closed yet
        size_t from = 0; // its first note in the slur list
        QString label; // tuplet count; empty for a slur
        // Set by "X"/"W". With the connection open: how far its notes reach. Without: where the part
        // continued from the previous line starts, written as -(x) - 1 so that its sign tells the two
        // apart. 0: no continuation mark yet.
        double continuation = 0;
    };
    Connection conn_[2];
    int closing_ = 0; // bit k: connection k was closed and waits for its last note

    // ---- per record walk ----
    std::vector<StaffEntry> pending_;
    std::vector<SlurEntry> slurs_; // the notes of the voice, for its slurs and tuplets
    bool beam_ = false;
    int nextCode_ = 0; // the code a "z", "x" or "c" gave the next entry
    int stemUp_ = 0, stemDown_ = 0;
    int slurDir_ = 0; // 0 undecided, 1 below, 2 above
    QString label_; // the count of the tuplet being read
    int shift_ = 0; // octave shift of the next digit
    QString accidentals_;
    bool chordOpen_ = false;
    int chordNotes_ = 0;
    int lastStep_ = 8;

    double tx() const;
    double ty() const;
    double glyphWidth(const QString& glyph);
    double voiceWidth(const QString& text, double size = 0);
    void text(const QString& t, double x, double y);
    void line(double x1, double y1, double x2, double y2);
    double dotDiameterPx() const;
    double halfPen() const;
    double glyphY(double y);
    void drawAccidentals(const std::vector<const StaffEntry*>& notes, double headX);

    void drawClefAndKey();
    void WuXianPuShow(const Cell& cell, double slotX);
    void beforeNoteLike();
    void afterNoteLike();
    void addNote(QChar digit, double x, const Cell& cell);
    int extensionCount(const Cell& cell, QChar digit) const;
    double barEndX(const Cell& cell) const;
    void drawChord(const QString& inside, double x, const Cell& cell);
    void drawDot(double x);
    GraceRoom graceRoom(const QString& graceText);
    void staffBarline(QChar c, double right, double top, double bottom, bool withDots);
    void drawSingle(const StaffEntry& e);
    void openConnection(int k, const QString& label);
    void continueConnection(int k, double x);
    void drawConnection(int k);
    void drawOpeningSlurs();
    bool slurGoesBelow(const std::vector<SlurEntry>& notes);
    double sectionBracketTop() const;
    void drawRest(const StaffEntry& e, bool inGroup);
};

// The staff renderer the line renderer uses for "WuXianPu" voices.
std::unique_ptr<StaffVoiceRenderer> makeStaffRenderer();

} // namespace tunola
