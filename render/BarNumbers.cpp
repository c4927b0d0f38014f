/*
 * Counts bars from note text and stores a total for each page. GetStrBar counts one record and
 * GetPageBar adds up a page's note lines. CountBar and RestyleBarCounts then rewrite each page's
 * bar-count record through Document::UpdatePageBar inside one store transaction.
 */
#include "render/BarNumbers.h"

#include "render/NoteSyntax.h"
#include "store/Document.h"

#include <algorithm>
#include <vector>

namespace tunola {

int GetStrBar(const QString& noteText, const QString& exp)
{
    if (!syntax::barsCounted(exp))
        return 0;
    int best = 0;
    bool noteSeen = false; // deliberately not reset per voice line
    for (const QString& voice : syntax::splitVoices(noteText)) {
        int bars = 0;
        bool inSign = false; // signs drawn above a note are text, not notes or bar lines
        for (QChar c : voice) {
            if (c == syntax::kSignOpen) {
                inSign = true;
            } else if (c == syntax::kSignClose) {
                inSign = false;
            } else if (inSign) {
                continue;
            } else if (syntax::isNoteChar(c)) {
                noteSeen = true;
            } else if (syntax::isBarLine(c) && noteSeen) {
                // A note, a bar line and then another bar line count as one bar: the first bar
                // line clears noteSeen, and the second finds it false.
                ++bars;
                noteSeen = false;
            }
        }
        best = std::max(best, bars);
    }
    return best;
}

int GetPageBar(Document& doc, int page)
{
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::noteLinesOnPage(page)))
        return 0;
    int bars = 0;
    for (; !db.isEOF(); db.MoveNext()) {
        // Bar-count records are skipped so that their stored counts are not added to the count of
        // the notes.
        if (db.fieldText(QStringLiteral("bak")) == QLatin1String("BC"))
            continue;
        bars += GetStrBar(db.fieldText(QStringLiteral("datap")), db.fieldText(QStringLiteral("exp")));
    }
    return bars;
}

bool CountBar(Document& doc)
{
    const int pages = doc.pageCount();
    clsDB& db = doc.tempdata();
    clsDB::Transaction tx(db);
    bool ok = true;
    for (int p = 0; p < pages; ++p) {
        // The border flag survives a recount: it is a per-document style kept in the old record.
        bool border = false;
        if (db.select(Selection::barCountOnPage(p))) {
            if (!db.isEOF())
                border = Document::readBarCount(db.fieldText(QStringLiteral("datap"))).border;
            // The store call comes before `&& ok` so it still runs after an earlier step has
            // failed. Every page is attempted, and one failure makes the result false.
            ok = db.deleteSelected() && ok;
        }
        ok = doc.UpdatePageBar(p, GetPageBar(doc, p), border) && ok;
    }
    return tx.commit() && ok;
}

bool RestyleBarCounts(Document& doc, bool border)
{
    const int pages = doc.pageCount();
    clsDB::Transaction tx(doc.tempdata());
    bool ok = true;
    // Passing -1 leaves each page's stored count as it is and rewrites only its style.
    for (int p = 0; p < pages; ++p)
        ok = doc.UpdatePageBar(p, -1, border) && ok;
    return tx.commit() && ok;
}

} // namespace tunola
