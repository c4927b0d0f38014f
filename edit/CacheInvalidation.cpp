/*
 * Empties the cached draw list of a changed record and of the records drawn from it, found by page
 * and y through selections on the store's single cursor. Every helper moves that cursor, so
 * records are read into a list before any is written, and the changed record is selected again at
 * the end.
 */
#include "edit/CacheInvalidation.h"

#include "store/Document.h"

namespace tunola {

namespace {
    const QString kDraw = QStringLiteral("draw");

    bool isNotationLine(const Record& r) { return r.t == LayerNote && r.bak != QLatin1String("BC"); }

    // Empties the draw list of the cursor's current row when it has one.
    void emptyCurrent(clsDB& db, QList<int>& emptied)
    {
        const int bh = int(db.currentRowId());
        // Only a non-empty list is written, but the record is counted as emptied either way, and
        // only once.
        if (!db.fieldText(kDraw).isEmpty()) {
            db.setField(kDraw, QString());
            db.Update();
        }
        if (!emptied.contains(bh))
            emptied << bh;
    }

    // The records of a selection, read before any of them is written.
    std::vector<Record> readAll(clsDB& db, const Selection& which)
    {
        std::vector<Record> out;
        if (!db.select(which))
            return out;
        for (; !db.isEOF(); db.MoveNext())
            out.push_back(db.current());
        return out;
    }

    void emptyRecord(clsDB& db, int bh, QList<int>& emptied)
    {
        if (db.select(Selection::byBh(bh)) && !db.isEOF())
            emptyCurrent(db, emptied);
    }
} // namespace

QList<int> EditNeedChg(Document& doc, int role, double y, int bh)
{
    QList<int> emptied;
    clsDB& db = doc.tempdata();
    // An unknown record empties nothing, not even its own list.
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return emptied;
    const Record self = db.current();
    emptyCurrent(db, emptied);

    if (role == 1 && isNotationLine(self)) {
        // Pictures placed over the line are drawn with its voices' positions.
        for (const Record& r : readAll(db, Selection::pageYBetween(self.p, y, self.h)))
            if (r.draw.startsWith(QLatin1String("DI")))
                emptyRecord(db, r.bh, emptied);
    }
    if (role == 2 || (role == 3 && self.t == LayerMore)) {
        // Bar-count ("BC") note records are passed over on the way to the first notation line.
        for (const Record& r : readAll(db, Selection::layerOnPageYLess(LayerNote, self.p, y))) {
            if (!isNotationLine(r))
                continue;
            emptyRecord(db, r.bh, emptied);
            break; // the nearest one above
        }
    }
    if (role == 3 && isNotationLine(self)) {
        // Lyric lines are emptied from the record downward until the next notation line; the
        // record itself is skipped.
        for (const Record& r : readAll(db, Selection::pageYGreater(self.p, y))) {
            if (r.bh == self.bh)
                continue;
            if (isNotationLine(r))
                break;
            if (r.t == LayerWord)
                emptyRecord(db, r.bh, emptied);
        }
    }
    // The walks above left the cursor on other records; callers find it on the changed record
    // again.
    db.select(Selection::byBh(bh));
    return emptied;
}

} // namespace tunola
