#pragma once

#include "store/DocSettings.h"
#include "store/Record.h"

#include <QList>
#include <map>
#include <vector>

// A notation line carries what belongs to it: the lyric lines under it (down to the next notation
// line, the lines the renderer places under its notes) and the marks that stand by it (hairpins,
// slurs, dynamics, brackets, key signs). A command that moves or rewrites notation lines remembers
// what they carry before it changes them and moves the carried records afterwards, inside the same
// undo step: by the line's own move, and, where the notes themselves shifted (new text, a new width,
// transposed notes), each mark to the notes it stood over.
namespace tunola {

class Document;

class LineCarry {
public:
    // Remembers what the notation lines among `lines` carry, as the store holds them now. Records
    // in `moving` are moved by the command itself and are never carried; neither are other notation
    // lines. `withLyrics` false: the command places the lyric lines itself (automatic layout), only
    // marks are carried.
    void capture(Document& doc, const QList<int>& lines, const QList<int>& moving, bool withLyrics = true);

    // The document's settings are about to change the way notes are spaced (note widths): every
    // captured line is laid out again, under the settings of the moment of capture and of apply.
    void settingsWillChange() { m_relayout = true; }

    // After the lines changed: the carried records follow. Returns the records whose draw lists were
    // emptied. Call once, inside the command's undo step.
    QList<int> apply(Document& doc);

    // The records a line carries (for the drag preview), empty when none.
    QList<int> carriedBy(int line) const;
    bool isEmpty() const { return m_lines.empty(); }

private:
    struct Rider {
        Record old;
        bool lyric = false;
    };
    struct Line {
        Record old;
        std::vector<Record> lyrics; // as the layout reads them (widths follow syllables)
        std::vector<Rider> riders;
    };
    std::map<int, Line> m_lines;
    DocSettings m_settings; // as they were at capture
    bool m_relayout = false;
};

// Marks farther than this (twips) from every notation line's block stand on their own.
inline constexpr double kMarkReach = 1000;

// The notation line (its `bh`) that a mark on `page` belongs to, 0 when none: the line whose block
// (its box and its lyric lines) is nearest to the mark's vertical centre, within kMarkReach.
int lineOfMark(const std::vector<Record>& pageRecords, const Record& mark);

// Where a notation line's block ends: the bottom of the line or of the lowest of its lyric lines.
double lineBlockBottom(Document& doc, const Record& line);

// Whether a record is one that follows a notation line as a mark: the Insert menu's marks, dynamics
// and pictures (layer 3), key and tempo signs among the texts; never title-block records, page
// numbers, groups or notation.
bool isLineMark(const Record& r);

} // namespace tunola
