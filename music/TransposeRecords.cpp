/*
 * Runs ZhuanDiao over the chosen records inside one transaction of the temporary store and sorts
 * them into changed and refused. The same EntryState goes to every call, so its octave and value
 * end as the last rewritten record leaves them.
 */
#include "music/TransposeRecords.h"

#include "music/Transpose.h"
#include "store/Document.h"

namespace tunola {

TransposeOutcome transposeRecords(
    Document& doc, const QList<int>& records, int semitones, int valueChange, EntryState& entry)
{
    TransposeOutcome out;
    clsDB& db = doc.tempdata();
    clsDB::Transaction transaction(db);
    for (int bh : records) {
        // Records that cannot be reached are skipped without being reported.
        if (doc.moveto(bh) != 1)
            continue;
        const Record r = db.current();
        // The bar-count records hold numbers, not notes.
        if (!r.note || r.bak == QStringLiteral("BC"))
            continue;
        const std::optional<QString> text
            = ZhuanDiao(r.datap, semitones, valueChange, entry.preference, &entry);
        if (!text) {
            out.refused << bh;
            continue;
        }
        // Unchanged text is neither written nor counted.
        if (*text == r.datap)
            continue;
        db.setField(QStringLiteral("datap"), *text);
        db.setField(QStringLiteral("draw"), QString());
        if (db.Update())
            out.changed << bh;
    }
    transaction.commit();
    return out;
}

QList<int> allNoteRecords(Document& doc)
{
    QList<int> out;
    clsDB& db = doc.memdata();
    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
        // A page whose selection fails adds nothing.
        if (!db.select(Selection::make(Selection::Kind::NoteLinesOnPage, Selection::Order::ByY, p)))
            continue;
        for (; !db.isEOF(); db.MoveNext())
            out << db.fieldInt(QStringLiteral("bh"));
    }
    return out;
}

} // namespace tunola
