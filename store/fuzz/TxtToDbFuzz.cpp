// Fuzz target: score text import. Any input must import without crashing; whatever imports must
// survive an export and a second import with the same texts and numbers.
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"

#include <QTemporaryDir>
#include <cstdlib>

using namespace tunola;

namespace {

struct Shared {
    QTemporaryDir dir;
    std::unique_ptr<Document> doc;
    Shared()
    {
        const QString empty = dir.filePath(QStringLiteral("data.dat"));
        if (!writeEmptyDocument(empty).ok)
            std::abort();
        doc = std::make_unique<Document>(dir.path(), 0, empty);
        if (!doc->createNew().ok)
            std::abort();
    }
};

// Everything a record keeps exactly through the text (reals are written to seven digits).
QStringList fingerprint(Document& d)
{
    QStringList out;
    clsDB& db = d.tempdata();
    db.select(Selection::allRecords(Selection::Order::ByY));
    for (; !db.isEOF(); db.MoveNext()) {
        const Record r = db.current();
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                    .arg(r.t)
                    .arg(r.p)
                    .arg(r.fn, r.bak, r.exp, r.datap)
                    .arg(r.fc)
                    .arg(r.angle)
                    .arg(r.onlyid)
                + QStringLiteral("|%1|%2|%3|%4").arg(r.fs).arg(r.fb).arg(r.fi).arg(r.note);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Shared shared;
    Document& doc = *shared.doc;
    clsDB& db = doc.tempdata();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Everything happens inside one transaction that is rolled back: each input starts empty.
    if (!db.select(Selection::header()) || !db.beginTransaction())
        std::abort();
    const bool isTemplate = size > 0 && (data[0] & 1);
    doc.CurPage = 1;
    const ImportResult first = TXTToDB(doc, text, isTemplate);
    if (first.ok && !isTemplate) {
        const QStringList before = fingerprint(doc);
        const QString exported = DBtoTXT(doc);
        doc.cleardata(Selection::allRecords());
        const ImportResult second = TXTToDB(doc, exported, false);
        if (!second.ok || fingerprint(doc) != before)
            std::abort();
    }
    db.rollback();
    return 0;
}
