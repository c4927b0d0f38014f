/*
 * Keeps the document library's catalogue in one SQLite table, working through a small statement
 * wrapper that is prepared, bound, stepped and read, then finalised when it leaves scope. open()
 * must succeed first: while no database is open, every other member returns false, nullopt or an
 * empty list. Errors are gathered in m_lastError, either by fail() with the engine's message added
 * or by exec() from the engine's own text. Times go in and out as text in one fixed format, and
 * readRow parses them back with that same format.
 */
#include "store/LibraryCatalogue.h"

#include <sqlite3.h>

namespace tunola {

namespace {

    // Written by catalogueTimeText and read by readRow; a stored time in any other shape reads
    // back as an invalid QDateTime.
    const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    // One prepared statement, finalised on every path out.
    class Stmt {
    public:
        // When preparing fails, m_stmt is left null, so ok() reports false; finalising a null
        // statement is a harmless no-op in SQLite.
        Stmt(sqlite3* db, const QString& sql)
        {
            const QByteArray s = sql.toUtf8();
            if (sqlite3_prepare_v2(db, s.constData(), int(s.size()), &m_stmt, nullptr) != SQLITE_OK)
                m_stmt = nullptr;
        }
        ~Stmt() { sqlite3_finalize(m_stmt); }
        Stmt(const Stmt&) = delete;
        Stmt& operator=(const Stmt&) = delete;

        bool ok() const { return m_stmt != nullptr; }
        void bind(int i, const QString& text)
        {
            const QByteArray b = text.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `b` is
            // destroyed when bind returns, before step runs.
            sqlite3_bind_text(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        int step() { return sqlite3_step(m_stmt); }
        QString text(int column) const
        {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
            // The length comes from sqlite3_column_bytes, so the whole value is read. A NULL
            // column gives a null QString.
            return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
        }

    private:
        sqlite3_stmt* m_stmt = nullptr;
    };

    // The column order here matches readRow's indexes 0 to 4 and upsert's parameters ?1 to ?5.
    const char* kColumns = "filename, title, keyword, createtime, updatetime";

    CatalogueRow readRow(const Stmt& s)
    {
        CatalogueRow r;
        r.filename = s.text(0);
        r.title = s.text(1);
        r.keyword = s.text(2);
        r.createtime = QDateTime::fromString(s.text(3), kTimeFormat);
        r.updatetime = QDateTime::fromString(s.text(4), kTimeFormat);
        return r;
    }

    // A word is looked for as it is typed: the pattern characters of LIKE stand for themselves.
    QString likePattern(const QString& word)
    {
        // The backslash is doubled first, so the backslashes added for "%" and "_" are not doubled
        // again; "50%_off" becomes "%50\%\_off%", which list() pairs with ESCAPE '\'.
        QString w = word;
        w.replace(u'\\', QStringLiteral("\\\\"));
        w.replace(u'%', QStringLiteral("\\%"));
        w.replace(u'_', QStringLiteral("\\_"));
        return u'%' + w + u'%';
    }

} // namespace

QString catalogueTimeText(const QDateTime& t) { return t.toString(kTimeFormat); }

CatalogueOrder catalogueOrderFromLink(const QString& argument)
{
    if (argument == QStringLiteral("otitle"))
        return CatalogueOrder::Title;
    if (argument == QStringLiteral("ofile"))
        return CatalogueOrder::FileName;
    return CatalogueOrder::Newest;
}

LibraryCatalogue::~LibraryCatalogue() { close(); }

void LibraryCatalogue::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void LibraryCatalogue::fail(const QString& what)
{
    m_lastError = what;
    if (m_db)
        m_lastError += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool LibraryCatalogue::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) == SQLITE_OK)
        return true;
    // sqlite3_exec may leave `err` null, hence the fallback text; freeing null is allowed.
    m_lastError = QString::fromUtf8(err ? err : "failed");
    sqlite3_free(err);
    return false;
}

bool LibraryCatalogue::open(const QString& path)
{
    // Any earlier connection is released first, so calling open twice does not leak a handle.
    close();
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        fail(QStringLiteral("cannot open ") + path);
        // SQLite can hand back a handle even when opening fails, so close() releases it.
        close();
        return false;
    }
    // The catalogue travels on drives that other machines wrote: its schema calls nothing.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // The steps short-circuit in order. The SELECT with LIMIT 0 only prepares: an existing lfm
    // table that lacks any of the five columns fails here, and the file is refused.
    const bool ready = exec("PRAGMA trusted_schema = OFF")
        && exec("CREATE TABLE IF NOT EXISTS lfm (filename TEXT PRIMARY KEY, title TEXT, keyword TEXT, "
                "createtime TEXT, updatetime TEXT)")
        && Stmt(m_db, QStringLiteral("SELECT %1 FROM lfm LIMIT 0").arg(QLatin1String(kColumns))).ok();
    if (!ready) {
        // The column check sets no message of its own, so an empty error becomes "not a
        // catalogue". The text is saved across close() and written back afterwards.
        const QString err = m_lastError.isEmpty() ? QStringLiteral("not a catalogue") : m_lastError;
        close();
        m_lastError = err;
        return false;
    }
    return true;
}

bool LibraryCatalogue::upsert(const CatalogueRow& row)
{
    if (!m_db)
        return false;
    // createtime is left out of the SET list, so a conflict on filename keeps the creation time
    // from the first insert and changes only title, keyword and updatetime.
    Stmt s(m_db,
        QStringLiteral("INSERT INTO lfm (%1) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(filename) DO UPDATE SET "
                       "title = excluded.title, keyword = excluded.keyword, updatetime = excluded.updatetime")
            .arg(QLatin1String(kColumns)));
    if (!s.ok()) {
        fail(QStringLiteral("upsert"));
        return false;
    }
    s.bind(1, row.filename);
    s.bind(2, row.title);
    s.bind(3, row.keyword);
    s.bind(4, catalogueTimeText(row.createtime));
    s.bind(5, catalogueTimeText(row.updatetime));
    if (s.step() != SQLITE_DONE) {
        fail(QStringLiteral("upsert"));
        return false;
    }
    return true;
}

bool LibraryCatalogue::remove(const QString& filename)
{
    if (!m_db)
        return false;
    // Deleting a file name that has no row still ends in SQLITE_DONE, so remove() returns true for
    // it.
    Stmt s(m_db, QStringLiteral("DELETE FROM lfm WHERE filename = ?1"));
    if (!s.ok())
        return false;
    s.bind(1, filename);
    return s.step() == SQLITE_DONE;
}

std::optional<CatalogueRow> LibraryCatalogue::find(const QString& filename)
{
    if (!m_db)
        return std::nullopt;
    Stmt s(m_db, QStringLiteral("SELECT %1 FROM lfm WHERE filename = ?1").arg(QLatin1String(kColumns)));
    if (!s.ok())
        return std::nullopt;
    s.bind(1, filename);
    // filename is the primary key, so one step is enough: there is at most one row.
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return readRow(s);
}

QList<CatalogueRow> LibraryCatalogue::list(const QStringList& words, CatalogueOrder order)
{
    QList<CatalogueRow> rows;
    if (!m_db)
        return rows;
    // "WHERE 1" lets every word append the same " AND …" clause. With words ["folk", "waltz"] this
    // gives "… WHERE 1 AND keyword LIKE ?1 ESCAPE '\' AND keyword LIKE ?2 ESCAPE '\'".
    QString sql = QStringLiteral("SELECT %1 FROM lfm WHERE 1").arg(QLatin1String(kColumns));
    for (qsizetype i = 0; i < words.size(); ++i)
        sql += QStringLiteral(" AND keyword LIKE ?%1 ESCAPE '\\'").arg(i + 1);
    switch (order) {
    case CatalogueOrder::Title:
        // filename breaks ties, so rows with equal titles or equal times still come back in a
        // fixed order.
        sql += QStringLiteral(" ORDER BY title COLLATE NOCASE, filename");
        break;
    case CatalogueOrder::FileName:
        sql += QStringLiteral(" ORDER BY filename");
        break;
    case CatalogueOrder::Newest:
        sql += QStringLiteral(" ORDER BY updatetime DESC, filename DESC");
        break;
    }
    Stmt s(m_db, sql);
    if (!s.ok()) {
        fail(QStringLiteral("list"));
        return rows;
    }
    for (qsizetype i = 0; i < words.size(); ++i)
        s.bind(int(i + 1), likePattern(words[i]));
    while (s.step() == SQLITE_ROW)
        rows << readRow(s);
    return rows;
}

} // namespace tunola
