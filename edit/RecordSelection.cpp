/*
 * Keeps selected records in a vector where a `bh` of 0 marks a free slot. `remove` blanks an entry
 * in place, and `add` refills the first free slot before appending, so selection order holds
 * without sorting. `m_last` remembers the latest addition for `last()`, and the lookups and counts
 * skip free slots.
 */
#include "edit/RecordSelection.h"

namespace tunola {

RecordKind SelectionEntry::kind() const
{
    // The checks run in order, so a group wins over everything else and notation text (`note`)
    // wins over a ">img" head.
    if (layer == LayerGroup)
        return RecordKind::Group;
    if (note)
        return RecordKind::NoteLine;
    if (head.startsWith(QLatin1String(">img")))
        return RecordKind::Picture;
    if (head.startsWith(u'>'))
        return RecordKind::Drawn;
    if (layer == LayerWord)
        return RecordKind::Lyric;
    return RecordKind::Text;
}

QString SelectionEntry::kindText() const
{
    // Example: a notation entry on layer 2 with the head ">img" gives "True<p>2<p>>img<p>".
    return (note ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral("<p>")
        + QString::number(layer) + QStringLiteral("<p>") + head + QStringLiteral("<p>");
}

SelectionEntry SelectionEntry::fromRecord(const Record& r)
{
    SelectionEntry e;
    e.bh = r.bh;
    e.x1 = r.x;
    e.y1 = r.y;
    // `w` and `h` hold the right and bottom edges, so they become `x2` and `y2` as they are.
    e.x2 = r.w;
    e.y2 = r.h;
    e.angle = r.angle;
    e.page = r.p;
    e.note = r.note;
    e.layer = r.t;
    e.head = r.datap.left(4);
    return e;
}

void RecordSelection::toggle(const SelectionEntry& e)
{
    if (e.bh == 0)
        return;
    if (SelectionEntry* there = find(e.bh)) {
        *there = SelectionEntry {};
        // When one entry is left, the list is rebuilt holding only that entry, which drops every
        // free slot.
        if (count() == 1) {
            const SelectionEntry only = *find(single());
            m_entries = { only };
        }
        return;
    }
    add(e);
}

void RecordSelection::add(const SelectionEntry& e)
{
    if (e.bh == 0 || contains(e.bh))
        return;
    m_last = e.bh;
    // Reusing the first free slot keeps the vector from growing over repeated toggles.
    for (SelectionEntry& slot : m_entries) {
        if (slot.isFree()) {
            slot = e;
            return;
        }
    }
    m_entries.push_back(e);
}

void RecordSelection::remove(int bh)
{
    if (SelectionEntry* there = find(bh))
        *there = SelectionEntry {};
}

bool RecordSelection::contains(int bh) const
{
    for (const SelectionEntry& e : m_entries)
        if (!e.isFree() && e.bh == bh)
            return true;
    return false;
}

int RecordSelection::count() const
{
    int n = 0;
    for (const SelectionEntry& e : m_entries)
        n += e.isFree() ? 0 : 1;
    return n;
}

QList<int> RecordSelection::records() const
{
    QList<int> out;
    for (const SelectionEntry& e : m_entries)
        if (!e.isFree())
            out << e.bh;
    return out;
}

int RecordSelection::single() const
{
    const QList<int> r = records();
    return r.size() == 1 ? r.front() : 0;
}

int RecordSelection::last() const
{
    // If the latest addition has since been removed, the last entry in selection order takes its
    // place.
    if (contains(m_last))
        return m_last;
    const QList<int> r = records();
    return r.isEmpty() ? 0 : r.back();
}

SelectionEntry* RecordSelection::find(int bh)
{
    for (SelectionEntry& e : m_entries)
        if (!e.isFree() && e.bh == bh)
            return &e;
    return nullptr;
}

void RecordSelection::refresh(int bh, double x1, double y1, double x2, double y2, int angle, int page)
{
    if (SelectionEntry* e = find(bh)) {
        e->x1 = x1;
        e->y1 = y1;
        e->x2 = x2;
        e->y2 = y2;
        e->angle = angle;
        e->page = page;
    }
}

} // namespace tunola
