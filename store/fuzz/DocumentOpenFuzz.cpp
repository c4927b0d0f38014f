// Fuzz target: opening a document file. The input is the file itself, a database of any shape:
// opening must end (no view or query without end), never crash, and either refuse the file or give
// a document whose records read back within the bounds a document keeps.
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/LegacyConvert.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace tunola;

namespace {

struct Shared {
    QTemporaryDir dir;
    QString empty;
    QString input;
    Shared()
        : empty(dir.filePath(QStringLiteral("data.dat")))
        , input(dir.filePath(QStringLiteral("input.lfx")))
    {
        if (!writeEmptyDocument(empty).ok)
            std::abort();
    }
};

// The input becomes the file that is opened.
bool writeInput(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Shared shared;
    if (!writeInput(shared.input, data, size))
        std::abort();
    Document doc(shared.dir.path(), 0, shared.empty);
    const StoreResult opened = doc.openFile(shared.input);
    clsDB& db = doc.tempdata();
    // Refused or not, the document is usable: a refused one is empty.
    if (!db.select(Selection::allRecords()))
        return 0;
    for (; !db.isEOF(); db.MoveNext()) {
        const Record r = db.current();
        if (r.datap.size() > kMaxRecordText)
            std::abort();
    }
    if (!opened.ok && db.RecordCount() != 0)
        std::abort();
    (void)doc.pageCount();
    return 0;
}
