#include "store/DatabaseCopy.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace tunola {

namespace {
    // A connection that lives for one copy.
    struct Connection {
        sqlite3* db = nullptr;
        ~Connection() { sqlite3_close_v2(db); }
        bool open(const QString& path, int flags)
        {
            if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK)
                return false;
            sqlite3_busy_timeout(db, 2000);
            return true;
        }
    };

    bool fail(QString* error, const QString& why)
    {
        if (error)
            *error = why;
        return false;
    }
} // namespace

bool copyDatabase(const QString& from, const QString& to, bool replaceFile, QString* error)
{
    if (!QFileInfo(from).isFile())
        return fail(error, QStringLiteral("missing: ") + from);
    Connection source;
    if (!source.open(from, SQLITE_OPEN_READONLY))
        return fail(error, QStringLiteral("cannot read ") + from);
    // A slot's earlier snapshot is dropped, whatever it was, rather than copied over page by page.
    if (replaceFile && QFileInfo::exists(to) && !QFile::remove(to))
        return fail(error, QStringLiteral("cannot replace ") + to);
    Connection target;
    if (!target.open(to, SQLITE_OPEN_READWRITE | (replaceFile ? SQLITE_OPEN_CREATE : 0)))
        return fail(error, QStringLiteral("cannot write ") + to);
    // Snapshots and working copies are rebuilt from their sources after a crash: no waiting for
    // the disk. A new snapshot needs no journal at all.
    sqlite3_exec(target.db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(target.db, replaceFile ? "PRAGMA journal_mode = OFF" : "PRAGMA journal_mode = MEMORY",
        nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!b)
        return fail(error, QString::fromUtf8(sqlite3_errmsg(target.db)));
    const int stepped = sqlite3_backup_step(b, -1);
    const int finished = sqlite3_backup_finish(b);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        return fail(error, QStringLiteral("copy failed: ") + QString::fromUtf8(sqlite3_errmsg(target.db)));
    return true;
}

} // namespace tunola
