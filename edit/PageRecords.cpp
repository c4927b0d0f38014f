/*
 * The store's cursor is reused by each call here; recordsOfPage copies every record out and leaves
 * that cursor at the end, so later walks start fresh.
 */
#include "edit/PageRecords.h"

#include "store/Document.h"

namespace tunola {

bool isNotationLine(const Record& r) { return r.t == LayerNote && r.note && r.bak != QLatin1String("BC"); }

std::vector<Record> recordsOfPage(Document& doc, int page)
{
    std::vector<Record> out;
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::page(page)))
        return out;
    for (; !db.isEOF(); db.MoveNext())
        out.push_back(db.current());
    return out;
}

} // namespace tunola
