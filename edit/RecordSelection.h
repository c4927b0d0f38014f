#pragma once

#include "store/Record.h"

#include <QList>
#include <QString>
#include <vector>

// The selection of one document: the selected records with the box each is being dragged to. The
// list is cleared and rebuilt, never sorted; a removed entry becomes a free slot that later
// additions reuse, so the order of selection is kept for the commands that walk it.
namespace tunola {

// What a selected record is, as the property panel and the commands ask it.
enum class RecordKind {
    Text, // plain text (titles, free text, page numbers)
    NoteLine, // notation text (`note` true)
    Lyric, // a lyric line
    Picture, // `datap` beginning ">img"
    Drawn, // another drawn object (">..."): lines, braces, tuplets
    Group, // a group record (layer 4)
};

struct SelectionEntry {
    int bh = 0; // 0: a free slot
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // box in page twips at zoom 1
    int angle = 0;
    int page = 0;
    bool note = false;
    int layer = 0;
    QString head; // the first four characters of `datap`

    bool isFree() const { return bh == 0; }
    RecordKind kind() const;
    // The entry's kind as text: `note` ("True"/"False"), "<p>", the layer, "<p>", the head, "<p>".
    QString kindText() const;

    static SelectionEntry fromRecord(const Record& r);
};

class RecordSelection {
public:
    // Toggles: a record already selected is removed (and when exactly one other entry remains the
    // list is rebuilt holding that one alone); any other is added, into a free slot if there is one.
    void toggle(const SelectionEntry& e);
    // Adds without toggling (group members, selecting by layer); a record already there is kept.
    void add(const SelectionEntry& e);
    void remove(int bh);
    void clear()
    {
        m_entries.clear();
        m_last = 0;
    }

    bool contains(int bh) const;
    // Selected records, free slots skipped.
    int count() const;
    bool isEmpty() const { return count() == 0; }
    // The record numbers in selection order.
    QList<int> records() const;
    // The only selected record, or 0 when none or several are selected.
    int single() const;
    // The last record added (the property panel shows it), 0 when none.
    int last() const;

    // Entries including free slots, for drawing and dragging.
    const std::vector<SelectionEntry>& entries() const { return m_entries; }
    std::vector<SelectionEntry>& entries() { return m_entries; }
    SelectionEntry* find(int bh);

    // The page renderer reports where a record stands now; a selected one follows it.
    void refresh(int bh, double x1, double y1, double x2, double y2, int angle, int page);

private:
    std::vector<SelectionEntry> m_entries;
    int m_last = 0;
};

} // namespace tunola
