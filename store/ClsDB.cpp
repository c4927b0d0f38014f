/*
 * Presents one SQLite connection as a record cursor over the document's tables. A selection runs
 * once and keeps only the matching row ids in m_keys; the cursor moves over those ids and skips
 * the ones marked deleted. A row's values are read lazily by id and cached until the cursor moves
 * or a write happens. Field writes are staged in m_pending and reach the file only on Update,
 * which inserts after AddNew and otherwise updates the current row. Statements are prepared once
 * per text and reused, insert and update texts are cached per table and column set, transactions
 * nest through a depth counter, and close drops every cache so that another file starts clean.
 */
#include "store/ClsDB.h"

#include "store/Schema.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace tunola {

// An out-of-range enum value falls through the switch and is mapped to mem.
const char* tableName(Table t)
{
    switch (t) {
    case Table::Header:
        return "header";
    case Table::Mem:
        return "mem";
    case Table::Template:
        return "template";
    case Table::Tract:
        return "tract";
    case Table::Playlist:
        return "playlist";
    }
    return "mem";
}

Table Selection::table() const
{
    // Every kind not listed here selects from mem.
    switch (kind) {
    case Kind::Header:
        return Table::Header;
    case Kind::Templates:
        return Table::Template;
    case Kind::Tracks:
    case Kind::TrackByT:
        return Table::Tract;
    case Kind::Playlist:
        return Table::Playlist;
    default:
        return Table::Mem;
    }
}

// How many engine steps pass between two calls of the step-limit handler.
constexpr int kProgressPeriod = 10000;

// A prepared statement owned for the life of the connection.
class clsDB::Statement {
public:
    // Takes ownership of the statement; because copying is deleted, it is finalized exactly once.
    explicit Statement(sqlite3_stmt* s)
        : m_stmt(s)
    {
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // Readies the statement for another run with fresh parameters.
    void reset()
    {
        // Clearing the bindings makes any parameter that is left unbound in the next run NULL.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    int parameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

    void bind(int index, const QVariant& v)
    {
        // Indexes past the statement's parameter count are ignored, so runSelection can bind all
        // nine to every selection text; the header text takes none, so all nine are dropped.
        if (index > parameterCount())
            return;
        // An invalid or null variant becomes SQL NULL.
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Every integer type, and bool, is bound as a 64-bit integer, so true is stored as 1.
            sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            return;
        case QMetaType::Float:
        case QMetaType::Double:
            sqlite3_bind_double(m_stmt, index, v.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, because b is destroyed on return.
            sqlite3_bind_blob(m_stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            // Any other type is bound as UTF-8 text through toString.
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(m_stmt, index, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
            return;
        }
        }
    }

    QVariant column(int i) const
    {
        // Only the engine's storage classes come back: a value bound as bool reads back as a
        // qlonglong 1.
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, i));
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
            return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, i)));
        }
        default:
            // NULL gives an invalid variant, which callers cannot tell apart from a missing
            // column.
            return QVariant();
        }
    }

private:
    sqlite3_stmt* m_stmt;
};

namespace {
    // The fields of a record in the order current() fills them.
    constexpr const char* kRecordFieldNames[] = { "bh", "t", "p", "x", "y", "w", "h", "fn", "fs", "fc", "fb",
        "fi", "bak", "exp", "note", "angle", "onlyid", "datap", "draw" };
    constexpr int kRecordFields = static_cast<int>(std::size(kRecordFieldNames));
    // One slot per table, up to and including Playlist.
    constexpr int kTables = static_cast<int>(Table::Playlist) + 1;

    std::array<int, kRecordFields> noColumns()
    {
        std::array<int, kRecordFields> none;
        // -1 marks a missing column, and fieldAt returns an invalid variant for it.
        none.fill(-1);
        return none;
    }
} // namespace

struct clsDB::Impl {
    // Keyed by the exact SQL text; clearing the hash destroys the Statement objects and so
    // finalizes them.
    QHash<QString, std::shared_ptr<Statement>> statements;
    // Filled by columnsOf the first time each table is asked for.
    QHash<int, QStringList> columns; // per Table
    // Rebuilt by every runSelection for the selection's table.
    QHash<QString, int> columnIndex; // lower-case name -> index, for the cursor's table
    // The column of each record field in the cursor's table (-1 when missing), looked up once per
    // selection: reading a whole record by names cost more than reading its values.
    std::array<int, kRecordFields> recordColumns = noColumns();
    // The statement reading one row by its id, per table; owned by `statements`.
    std::array<Statement*, kTables> rowStatement {};
    // Insert and update texts by table and set of columns written: records are written by the
    // thousand with the same few sets, and building the text each time cost more than the write.
    QHash<std::pair<int, quint64>, QString> insertSql, updateSql;
    // Bar-count watch: counts every possible change of a bar-count record; never goes back, also
    // not when a connection closes or a transaction is rolled back.
    int64_t barCountChanges = 0;
    // Tells whether the counting function, the triggers and the rollback hook are installed on the
    // current connection.
    bool barCountWatched = false;
    int64_t dataVersion = -1; // of the watched connection, to notice other connections' writes
};

clsDB::clsDB()
    : m_impl(std::make_unique<Impl>())
{
}

// Closing finalizes the cached statements before the connection itself.
clsDB::~clsDB() { close(); }

void clsDB::fail(const QString& what)
{
    // The engine's own message is added while a connection exists.
    m_lastError = what;
    if (m_db)
        m_lastError += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
}

void clsDB::clearCursor()
{
    // Forgets the selection and any staged writes, but keeps the table and the selection source.
    m_keys.clear();
    m_deleted.clear();
    m_deletedCount = 0;
    m_pos = 0;
    m_adding = false;
    m_pending.clear();
    m_rowLoaded = false;
    m_row.clear();
}

void clsDB::close()
{
    clearCursor();
    m_impl->statements.clear(); // finalize before closing
    m_impl->columns.clear();
    m_impl->insertSql.clear(); // another file may have other columns
    m_impl->updateSql.clear();
    m_impl->columnIndex.clear();
    m_impl->rowStatement.fill(nullptr);
    m_impl->recordColumns = noColumns();
    // Closing while watched raises the count, so a stamp taken before can never equal one taken
    // later; the next barCountStamp installs the watch again.
    if (m_impl->barCountWatched) {
        ++m_impl->barCountChanges;
        m_impl->barCountWatched = false;
        m_impl->dataVersion = -1;
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_openName.clear();
    // An open transaction ends with the connection, so the depth starts again at zero.
    m_txDepth = 0;
}

bool clsDB::openConnection(const QString& path, bool create)
{
    // Opening always closes the previous connection first, so no cached statement or column list
    // outlives its file.
    close();
    const QByteArray p = path.toUtf8();
    // Without create, a missing file fails to open.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(p.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot open ") + path);
        // The engine can return a handle even when opening fails, so the handle is closed here.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // Documents come from outside: never let a file's schema call functions with side effects.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    m_steps = 0;
    // The handler runs every kProgressPeriod steps, and a non-zero return interrupts the
    // statement, so a statement is stopped after about kStatementStepLimit steps since the last
    // prepare.
    sqlite3_progress_handler(
        m_db, kProgressPeriod,
        [](void* self) -> int {
            auto* db = static_cast<clsDB*>(self);
            return ++db->m_steps > kStatementStepLimit / kProgressPeriod ? 1 : 0;
        },
        this);
    // Connections only ever open working copies and scratch files; the user's file is written by
    // vacuumInto + rename, which is synced separately. Reading the schema version also makes a file
    // that is not a database fail here rather than at the first selection.
    if (!execSimple("PRAGMA trusted_schema = OFF") || !execSimple("PRAGMA synchronous = OFF")
        || !execSimple("PRAGMA journal_mode = MEMORY") || !execSimple("PRAGMA schema_version")) {
        const QString err = m_lastError;
        close();
        m_lastError = err;
        return false;
    }
    // The name tells which file this connection serves; other methods compare it with
    // m_databaseName to decide whether to reopen.
    m_openName = path;
    return true;
}

bool clsDB::execSimple(const char* sql)
{
    char* err = nullptr;
    // sqlite3_exec runs every statement in the text, which lets kBarCountTriggers create three
    // triggers in one call.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

clsDB::Statement* clsDB::prepare(const QString& sql)
{
    // Every run of a statement goes through here: its step budget starts afresh.
    m_steps = 0;
    // Returning a cached statement resets it, so a caller must be done with a statement before the
    // same text is prepared again.
    auto it = m_impl->statements.find(sql);
    if (it != m_impl->statements.end()) {
        it.value()->reset();
        return it.value().get();
    }
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, u.constData(), static_cast<int>(u.size()), &s, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot prepare"));
        sqlite3_finalize(s);
        return nullptr;
    }
    auto st = std::make_shared<Statement>(s);
    m_impl->statements.insert(sql, st);
    return st.get();
}

const QStringList& clsDB::columnsOf(Table t)
{
    const int key = static_cast<int>(t);
    auto it = m_impl->columns.find(key);
    if (it != m_impl->columns.end())
        return it.value();
    QStringList names;
    if (Statement* st
        = prepare(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(QLatin1String(tableName(t))))) {
        const int n = sqlite3_column_count(st->get());
        for (int i = 0; i < n; ++i)
            names << QString::fromUtf8(sqlite3_column_name(st->get(), i));
        st->reset();
    }
    return m_impl->columns.insert(key, names).value();
}

std::optional<QString> clsDB::viewInPlaceOfTable()
{
    // Opens the document on demand when there is no connection or the connection serves another
    // file.
    if ((!m_db || m_openName != m_databaseName) && !openConnection(m_databaseName, false))
        return std::nullopt;
    // COLLATE NOCASE also finds the name when it is written in another case.
    Statement* st = prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE"));
    if (!st)
        return std::nullopt;
    for (const char* name : { "header", "mem", "tract", "template" }) {
        st->reset();
        st->bind(1, QString::fromLatin1(name));
        QString type;
        if (sqlite3_step(st->get()) == SQLITE_ROW)
            type = st->column(0).toString();
        st->reset();
        // A missing table is the reader's to report; only something else under its name is refused.
        if (!type.isEmpty() && type != QLatin1String("table"))
            return QString::fromLatin1(name);
    }
    // An empty string means each of the four names is a table or missing; nullopt means the file
    // could not be opened or the statement prepared.
    return QString();
}

std::optional<QString> clsDB::quickCheck()
{
    if ((!m_db || m_openName != m_databaseName) && !openConnection(m_databaseName, false))
        return std::nullopt;
    // One problem is enough to refuse the file; the full list would cost a walk of every page.
    Statement* st = prepare(QStringLiteral("PRAGMA quick_check(1)"));
    if (!st)
        return QStringLiteral("cannot be checked: ") + m_lastError;
    QString verdict;
    const int rc = sqlite3_step(st->get());
    // A row holds the first finding, or "ok"; a failed step gives the engine's error text instead.
    if (rc == SQLITE_ROW)
        verdict = st->column(0).toString();
    else
        verdict = QString::fromUtf8(sqlite3_errmsg(m_db));
    st->reset();
    if (verdict != QLatin1String("ok")) {
        // One line for messages: the engine heads its findings with the database's name.
        verdict.remove(QStringLiteral("*** in database main ***"));
        verdict = verdict.simplified();
        // A finding that is empty once the heading is removed is reported as "malformed".
        return verdict.isEmpty() ? QStringLiteral("malformed") : verdict;
    }
    // A file cut short inside its last page passes the check above (the missing bytes read as
    // zeros), yet the record there reads back changed: the file must hold all of its pages.
    const auto pragmaNumber = [this](const char* sql) -> qint64 {
        Statement* p = prepare(QString::fromLatin1(sql));
        qint64 v = -1;
        if (p && sqlite3_step(p->get()) == SQLITE_ROW)
            v = sqlite3_column_int64(p->get(), 0);
        if (p)
            p->reset();
        return v;
    };
    const qint64 pageSize = pragmaNumber("PRAGMA page_size");
    const qint64 pages = pragmaNumber("PRAGMA page_count");
    const qint64 size = QFileInfo(m_openName).size();
    // With a page size of 4096 and 10 pages the file needs 40960 bytes, so a 40000-byte file is
    // refused with those four numbers in the message.
    if (pageSize <= 0 || pages < 0 || size < pageSize * pages)
        return QStringLiteral("the file holds %1 bytes, its %2 pages of %3 need %4")
            .arg(size)
            .arg(pages)
            .arg(pageSize)
            .arg(pages * pageSize);
    return QString();
}

namespace {

    // Raises the counter handed over as user data and returns NULL to the trigger.
    void countBarCountChange(sqlite3_context* context, int, sqlite3_value**)
    {
        ++*static_cast<int64_t*>(sqlite3_user_data(context));
        sqlite3_result_null(context);
    }

    void countRollback(void* counter) { ++*static_cast<int64_t*>(counter); }

    // Temporary triggers live with the connection only: nothing is written into the document.
    const char* const kBarCountTriggers = R"sql(
CREATE TEMP TRIGGER IF NOT EXISTS tunola_bc_insert AFTER INSERT ON main.mem WHEN new.bak = 'BC'
  BEGIN SELECT tunola_bc_changed(); END;
CREATE TEMP TRIGGER IF NOT EXISTS tunola_bc_delete AFTER DELETE ON main.mem WHEN old.bak = 'BC'
  BEGIN SELECT tunola_bc_changed(); END;
CREATE TEMP TRIGGER IF NOT EXISTS tunola_bc_update AFTER UPDATE ON main.mem
  WHEN old.bak = 'BC' OR new.bak = 'BC' BEGIN SELECT tunola_bc_changed(); END;
)sql";

} // namespace

// Returns -1 without a connection or when the watch cannot be installed; otherwise it returns a
// value that changes whenever a record with bak 'BC' may have changed.
int64_t clsDB::barCountStamp()
{
    if (!m_db)
        return -1;
    // The counter lives in Impl, which outlives every connection, so the function and the hook can
    // keep its address.
    int64_t* counter = &m_impl->barCountChanges;
    if (!m_impl->barCountWatched) {
        if (sqlite3_create_function_v2(m_db, "tunola_bc_changed", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, counter,
                countBarCountChange, nullptr, nullptr, nullptr)
                != SQLITE_OK
            || !execSimple(kBarCountTriggers))
            return -1;
        // A rolled-back change leaves the count raised: the record is back, the stamp is new.
        sqlite3_rollback_hook(m_db, countRollback, counter);
        m_impl->barCountWatched = true;
        // Raised on install, so the first stamp differs from any stamp taken before the watch
        // existed.
        ++*counter;
    }
    // Writes through another connection on the same file (the second cursor) are not seen by the
    // triggers; the engine's data version tells that something was written there.
    Statement* st = prepare(QStringLiteral("PRAGMA data_version"));
    if (!st)
        return -1;
    int64_t version = -1;
    if (sqlite3_step(st->get()) == SQLITE_ROW)
        version = sqlite3_column_int64(st->get(), 0);
    st->reset();
    // After a close the stored version is -1, so the first read always raises the count once.
    if (version != m_impl->dataVersion) {
        m_impl->dataVersion = version;
        ++*counter;
    }
    return *counter;
}

QStringList clsDB::tableColumns(Table t)
{
    if ((!m_db || m_openName != m_databaseName) && !openConnection(m_databaseName, false))
        return {};
    return columnsOf(t);
}

namespace {

    // The fixed statement text of a selection. Parameters: ?1 = a, ?2 = b, ?3 = y1, ?4 = y2,
    // ?5..?8 = rectangle left, right, top, bottom, ?9 = a text built from a.
    QString selectionSql(const Selection& s)
    {
        using K = Selection::Kind;
        // "1" matches every row. The order is chosen first, and a kind may replace it below.
        const char* where = "1";
        const char* order = "";
        switch (s.order) {
        case Selection::Order::ByY:
            order = " ORDER BY y, bh";
            break;
        case Selection::Order::ByPageDescending:
            order = " ORDER BY p DESC, bh";
            break;
        case Selection::Order::None:
            break;
        }
        switch (s.kind) {
        case K::Header:
            // Kinds for tables other than mem return whole statement texts with their own order
            // and ignore s.order.
            return QStringLiteral("SELECT rowid FROM header ORDER BY rowid");
        case K::Templates:
            return QStringLiteral("SELECT rowid FROM template ORDER BY rowid");
        case K::Tracks:
            return QStringLiteral("SELECT rowid FROM tract ORDER BY t, rowid");
        case K::TrackByT:
            return QStringLiteral("SELECT rowid FROM tract WHERE t = ?1 ORDER BY rowid");
        case K::Playlist:
            return QStringLiteral("SELECT rowid FROM playlist ORDER BY rowid");
        case K::InsertCursor:
            where = "0";
            break;
        case K::AllRecords:
            break;
        case K::ByBh:
            where = "bh = ?1";
            break;
        case K::ByOnlyId:
            where = "onlyid = ?1";
            break;
        case K::Layer:
            where = "t = ?1";
            break;
        case K::LayerOnPage:
            where = "t = ?1 AND p = ?2";
            break;
        case K::Page:
            where = "p = ?1";
            break;
        case K::PageNotBarCount:
            where = "p = ?1 AND IFNULL(bak, '') <> 'BC'";
            break;
        case K::BarCountOnPage:
            where = "bak = 'BC' AND p = ?1";
            break;
        case K::BarCountBelowPage:
            where = "bak = 'BC' AND p < ?1";
            break;
        case K::NoteBarCountOnPage:
            where = "t = 1 AND bak = 'BC' AND p = ?1";
            break;
        case K::PageNumberOnPage:
            where = "bak = 'YM' AND p = ?1";
            break;
        case K::PageNumbers:
            where = "bak = 'YM'";
            break;
        case K::TitleRecords:
            where = "instr(bak, 'BT') > 0";
            break;
        case K::GroupContaining:
            where = "instr(datap, ?9) > 0";
            break;
        case K::NoteLinesOnPage:
            where = "t = 1 AND note <> 0 AND p = ?1";
            break;
        case K::LayerOnPageYLess:
            where = "t = ?1 AND p = ?2 AND y < ?3";
            // Replaces the order chosen above, walking upward from y2.
            order = " ORDER BY y DESC, bh DESC";
            break;
        case K::PageYGreater:
            where = "p = ?1 AND y > ?3";
            break;
        case K::PageYBetween:
            where = "p = ?1 AND y > ?3 AND y < ?4";
            break;
        case K::Groups:
            where = "t = 4";
            break;
        case K::NoteAndWordLayers:
            where = "t IN (1, 2)";
            break;
        case K::CentreInRect:
            where = "p = ?1 AND IFNULL(bak, '') <> 'BC' AND x + (w - x) / 2 BETWEEN ?5 AND ?6"
                    " AND y + (h - y) / 2 BETWEEN ?7 AND ?8";
            break;
        case K::PagesFrom:
            where = "p >= ?1";
            break;
        }
        // Mem selections return bh, which the cursor then uses as the row id in its reads, updates
        // and deletes.
        return QStringLiteral("SELECT bh FROM mem WHERE %1%2")
            .arg(QLatin1String(where), QLatin1String(order));
    }

} // namespace

bool clsDB::runSelection()
{
    clearCursor();
    m_table = m_source.table();
    Statement* st = prepare(selectionSql(m_source));
    if (!st)
        return false;
    // All nine parameters are bound every time; Statement::bind drops any that the text does not
    // use.
    st->bind(1, m_source.a);
    st->bind(2, m_source.b);
    st->bind(3, m_source.y1);
    st->bind(4, m_source.y2);
    st->bind(5, m_source.rect.left());
    st->bind(6, m_source.rect.right());
    st->bind(7, m_source.rect.top());
    st->bind(8, m_source.rect.bottom());
    st->bind(9, QStringLiteral("|%1|").arg(m_source.a));
    int rc;
    // The whole id list is read at once, before the cursor moves.
    while ((rc = sqlite3_step(st->get())) == SQLITE_ROW)
        m_keys.push_back(sqlite3_column_int64(st->get(), 0));
    st->reset();
    // Any end but DONE, such as a step-limit interrupt, leaves an empty cursor and an error.
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("selection failed"));
        clearCursor();
        return false;
    }
    // m_deleted runs parallel to m_keys, one flag per slot.
    m_deleted.assign(m_keys.size(), false);
    m_impl->columnIndex.clear();
    const QStringList& cols = columnsOf(m_table);
    for (int i = 0; i < cols.size(); ++i)
        m_impl->columnIndex.insert(cols[i].toLower(), i);
    // Record field columns are looked up once here, so current() does no name lookups.
    for (int f = 0; f < kRecordFields; ++f)
        m_impl->recordColumns[f] = columnIndex(QLatin1String(kRecordFieldNames[f]));
    return true;
}

bool clsDB::Refresh()
{
    // Without a file name the connection is closed and nothing is selected.
    if (m_databaseName.isEmpty()) {
        close();
        return false;
    }
    if (!m_hasSource)
        return false;
    // A different file name closes the old connection so that a new one is opened on the current
    // file.
    if (m_db && m_openName != m_databaseName)
        close();
    if (!m_db && !openConnection(m_databaseName, false))
        return false;
    return runSelection();
}

bool clsDB::isEOF() const
{
    // While adding, the cursor never reports EOF, so setField and Update can work on the new row.
    if (m_adding)
        return false;
    return m_pos < 0 || m_pos >= static_cast<int>(m_keys.size());
}

bool clsDB::MoveFirst()
{
    // Moving cancels any pending AddNew and drops any staged values.
    m_adding = false;
    m_pending.clear();
    m_rowLoaded = false;
    m_pos = 0;
    while (m_pos < static_cast<int>(m_keys.size()) && m_deleted[m_pos])
        ++m_pos;
    return !isEOF();
}

bool clsDB::MoveNext()
{
    m_adding = false;
    m_pending.clear();
    m_rowLoaded = false;
    // At the end the position stays at size(), which reads as EOF.
    if (m_pos < static_cast<int>(m_keys.size()))
        ++m_pos;
    while (m_pos < static_cast<int>(m_keys.size()) && m_deleted[m_pos])
        ++m_pos;
    return !isEOF();
}

bool clsDB::MoveLast()
{
    m_adding = false;
    m_pending.clear();
    m_rowLoaded = false;
    int i = static_cast<int>(m_keys.size()) - 1;
    while (i >= 0 && m_deleted[i])
        --i;
    // With every slot deleted, or none at all, the position becomes size(), which is EOF.
    m_pos = i >= 0 ? i : static_cast<int>(m_keys.size());
    return !isEOF();
}

// Rows inserted through this cursor are counted; deleted ones are not.
int clsDB::RecordCount() const { return static_cast<int>(m_keys.size()) - m_deletedCount; }

int64_t clsDB::currentRowId() const
{
    // 0 stands for "no current row": at EOF, while adding, or on a deleted slot.
    if (isEOF() || m_adding || m_deleted[m_pos])
        return 0;
    return m_keys[m_pos];
}

int clsDB::columnIndex(const QString& name) const
{
    // Callers name columns in lower case nearly always; folding the case costs an allocation.
    const auto it = m_impl->columnIndex.constFind(name);
    if (it != m_impl->columnIndex.constEnd())
        return it.value();
    return m_impl->columnIndex.value(name.toLower(), -1);
}

// Returns an empty list if columnsOf was never called for the table.
QStringList clsDB::fieldNames() const { return m_impl->columns.value(static_cast<int>(m_table)); }

bool clsDB::loadCurrent() const
{
    // The cache holds until a move or a write clears m_rowLoaded; an empty row means no row was
    // found.
    if (m_rowLoaded)
        return !m_row.empty();
    m_rowLoaded = true;
    m_row.clear();
    const int64_t id = currentRowId();
    if (!id)
        return false;
    auto* self = const_cast<clsDB*>(this);
    // A reference into the array, so the statement prepared the first time is kept for later
    // reads.
    Statement*& st = m_impl->rowStatement[static_cast<int>(m_table)];
    if (!st) {
        st = self->prepare(
            QStringLiteral("SELECT * FROM \"%1\" WHERE rowid = ?1").arg(QLatin1String(tableName(m_table))));
        if (!st)
            return false;
    }
    st->bind(1, static_cast<qlonglong>(id));
    if (sqlite3_step(st->get()) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st->get());
        m_row.reserve(n);
        for (int i = 0; i < n; ++i)
            m_row.push_back(st->column(i));
    }
    st->reset();
    return !m_row.empty();
}

QVariant clsDB::field(const QString& name) const { return fieldAt(columnIndex(name)); }

QVariant clsDB::fieldAt(int i) const
{
    if (i < 0)
        return QVariant();
    // Staged values win over stored ones, so a field reads back its new value right after
    // setField.
    auto pending = m_pending.find(i);
    if (pending != m_pending.end())
        return pending->second;
    if (m_adding || !loadCurrent() || i >= static_cast<int>(m_row.size()))
        return QVariant();
    return m_row[i];
}

namespace {
    int wholeValue(const QVariant& v)
    {
        // Doubles are rounded to the nearest whole number in the default mode, ties to even: 2.5
        // gives 2 and 2.6 gives 3.
        if (v.typeId() == QMetaType::Double)
            return static_cast<int>(std::nearbyint(v.toDouble()));
        return v.toInt();
    }
} // namespace

int clsDB::fieldInt(const QString& name) const { return wholeValue(field(name)); }

bool clsDB::setField(const QString& name, const QVariant& value)
{
    const int i = columnIndex(name);
    // Writing needs a current row or a pending AddNew; a second write to the same column replaces
    // the first.
    if (i < 0 || (!m_adding && !currentRowId()))
        return false;
    m_pending.insert_or_assign(i, value);
    return true;
}

bool clsDB::AddNew()
{
    if (!m_db)
        return false;
    m_adding = true;
    m_pending.clear();
    m_rowLoaded = false;
    return true;
}

bool clsDB::Update()
{
    if (!m_db)
        return false;
    const QStringList& cols = columnsOf(m_table);
    const QString table = QLatin1String(tableName(m_table));
    const auto quoted = [](QString c) { return u'"' + c.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    QList<int> idx;
    idx.reserve(static_cast<qsizetype>(m_pending.size()));
    // idx and the bindings below walk m_pending in the same order, so parameter k carries the
    // value of column idx[k-1].
    for (const auto& [column, value] : m_pending)
        idx.append(column);
    // The set of columns written, as the key of the statement text; tables are far narrower than
    // 64 columns, a wider set is simply not kept.
    quint64 mask = 0;
    bool keyed = true;
    for (int i : idx) {
        if (i < 0 || i >= 64)
            keyed = false;
        else
            mask |= quint64(1) << i;
    }
    const std::pair<int, quint64> key(static_cast<int>(m_table), mask);
    if (m_adding) {
        QString sql = keyed ? m_impl->insertSql.value(key) : QString();
        if (sql.isEmpty() && idx.isEmpty()) {
            // Nothing staged inserts a row of default values.
            sql = QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table);
        } else if (sql.isEmpty()) {
            QStringList names, marks;
            for (int k = 0; k < idx.size(); ++k) {
                // Column names are quoted with any inner quotes doubled.
                names << quoted(cols[idx[k]]);
                marks << QStringLiteral("?%1").arg(k + 1);
            }
            sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                      .arg(table, names.join(u','), marks.join(u','));
        }
        if (keyed)
            m_impl->insertSql.insert(key, sql);
        Statement* st = prepare(sql);
        if (!st)
            return false;
        int k = 0;
        for (const auto& [column, value] : m_pending)
            st->bind(++k, value);
        const int rc = sqlite3_step(st->get());
        st->reset();
        if (rc != SQLITE_DONE) {
            fail(QStringLiteral("insert failed"));
            return false;
        }
        // The new id is appended and the cursor moves onto it, so currentRowId then returns the
        // inserted row, which addRecord relies on.
        m_keys.push_back(sqlite3_last_insert_rowid(m_db));
        m_deleted.push_back(false);
        m_pos = static_cast<int>(m_keys.size()) - 1;
        m_adding = false;
        m_pending.clear();
        m_rowLoaded = false;
        return true;
    }
    const int64_t id = currentRowId();
    if (!id)
        return false;
    // Nothing staged returns true without writing.
    if (idx.isEmpty())
        return true;
    QString sql = keyed ? m_impl->updateSql.value(key) : QString();
    if (sql.isEmpty()) {
        QStringList sets;
        for (int k = 0; k < idx.size(); ++k)
            sets << QStringLiteral("%1 = ?%2").arg(quoted(cols[idx[k]])).arg(k + 1);
        // The id comes after the values: with three columns it is ?4.
        sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = ?%3")
                  .arg(table, sets.join(u','))
                  .arg(idx.size() + 1);
        if (keyed)
            m_impl->updateSql.insert(key, sql);
    }
    Statement* st = prepare(sql);
    if (!st)
        return false;
    int k = 0;
    for (const auto& [column, value] : m_pending)
        st->bind(++k, value);
    st->bind(idx.size() + 1, static_cast<qlonglong>(id));
    const int rc = sqlite3_step(st->get());
    st->reset();
    // Staged values are dropped whether or not the update succeeds.
    m_pending.clear();
    m_rowLoaded = false;
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("update failed"));
        return false;
    }
    return true;
}

// Deleting marks the slot instead of erasing it, so positions stay valid; the cursor stays on the
// dead slot until it moves.
bool clsDB::Delete()
{
    const int64_t id = currentRowId();
    if (!id)
        return false;
    Statement* st = prepare(
        QStringLiteral("DELETE FROM \"%1\" WHERE rowid = ?1").arg(QLatin1String(tableName(m_table))));
    if (!st)
        return false;
    st->bind(1, static_cast<qlonglong>(id));
    const int rc = sqlite3_step(st->get());
    st->reset();
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("delete failed"));
        return false;
    }
    m_deleted[m_pos] = true;
    ++m_deletedCount;
    m_pending.clear();
    m_rowLoaded = false;
    return true;
}

bool clsDB::deleteSelected()
{
    if (!m_db)
        return false;
    Transaction tx(*this);
    // Uses m_pos as the loop position, so afterwards the cursor is at EOF.
    for (m_pos = 0; m_pos < static_cast<int>(m_keys.size()); ++m_pos) {
        if (!m_deleted[m_pos] && !Delete())
            return false;
    }
    return tx.commit();
}

bool clsDB::setFieldSelected(const QString& name, const QVariant& value)
{
    const int i = columnIndex(name);
    if (!m_db || i < 0)
        return false;
    QString col = columnsOf(m_table).at(i);
    col.replace(u'"', QStringLiteral("\"\""));
    // One prepared update is run for every slot not marked deleted, inside one transaction.
    Statement* st = prepare(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?1 WHERE rowid = ?2")
                                .arg(QLatin1String(tableName(m_table)), col));
    if (!st)
        return false;
    Transaction tx(*this);
    for (size_t k = 0; k < m_keys.size(); ++k) {
        if (m_deleted[k])
            continue;
        st->reset();
        st->bind(1, value);
        st->bind(2, static_cast<qlonglong>(m_keys[k]));
        if (sqlite3_step(st->get()) != SQLITE_DONE) {
            st->reset();
            fail(QStringLiteral("update failed"));
            return false;
        }
    }
    st->reset();
    // The cached row may hold the old value.
    m_rowLoaded = false;
    return tx.commit();
}

bool clsDB::beginTransaction()
{
    if (!m_db)
        return false;
    // Only the outermost level issues BEGIN; inner levels only count.
    if (m_txDepth == 0 && !execSimple("BEGIN"))
        return false;
    ++m_txDepth;
    return true;
}

bool clsDB::commit()
{
    if (m_txDepth <= 0)
        return false;
    // An inner commit only lowers the depth.
    if (--m_txDepth > 0)
        return true;
    // A failed COMMIT rolls back the whole transaction; the depth is already zero.
    if (!execSimple("COMMIT")) {
        execSimple("ROLLBACK");
        return false;
    }
    return true;
}

void clsDB::rollback()
{
    if (m_txDepth <= 0)
        return;
    // Rolls back at any depth and resets it to zero, so any outer commit afterward returns false.
    m_txDepth = 0;
    execSimple("ROLLBACK");
    m_rowLoaded = false;
}

bool clsDB::vacuumInto(const QString& path)
{
    // A compacted copy is refused while a transaction is open.
    if (!m_db || m_txDepth > 0)
        return false;
    Statement* st = prepare(QStringLiteral("VACUUM INTO ?1"));
    if (!st)
        return false;
    st->bind(1, path);
    const int rc = sqlite3_step(st->get());
    st->reset();
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("compacted copy failed"));
        return false;
    }
    return true;
}

bool clsDB::createDocumentFile(const QString& path)
{
    // An existing file is never taken over.
    if (QFileInfo::exists(path)) {
        m_lastError = QStringLiteral("file exists: ") + path;
        return false;
    }
    if (!openConnection(path, true))
        return false;
    if (!execSimple(kDocumentSchema)) {
        const QString err = m_lastError;
        close();
        m_lastError = err;
        return false;
    }
    // Once set, later Refresh calls reuse this connection, because m_openName already matches.
    m_databaseName = path;
    return true;
}

// ---- records ----

Record clsDB::current() const
{
    // A missing column gives an invalid variant, which reads as 0 or as an empty text.
    const auto value = [this](int f) { return fieldAt(m_impl->recordColumns[f]); };
    Record r;
    r.bh = static_cast<int32_t>(value(0).toLongLong());
    r.t = static_cast<int16_t>(wholeValue(value(1)));
    r.p = static_cast<int16_t>(wholeValue(value(2)));
    r.x = static_cast<float>(value(3).toDouble());
    r.y = static_cast<float>(value(4).toDouble());
    r.w = static_cast<float>(value(5).toDouble());
    r.h = static_cast<float>(value(6).toDouble());
    r.fn = value(7).toString();
    r.fs = value(8).toDouble();
    r.fc = static_cast<int32_t>(value(9).toLongLong());
    // Flags are true for any non-zero value after rounding, so 0.4 is false.
    r.fb = wholeValue(value(10)) != 0;
    r.fi = wholeValue(value(11)) != 0;
    r.bak = value(12).toString();
    r.exp = value(13).toString();
    r.note = wholeValue(value(14)) != 0;
    r.angle = wholeValue(value(15));
    r.onlyid = wholeValue(value(16));
    r.datap = value(17).toString();
    r.draw = value(18).toString();
    return r;
}

bool clsDB::setRecord(const Record& r)
{
    // Only mem rows are records. bh is not staged; addRecord returns the id that the insert
    // produced.
    if (m_table != Table::Mem)
        return false;
    // Staging stops at the first failure, and the fields staged before it stay staged.
    bool ok = setField(QStringLiteral("t"), r.t);
    ok = ok && setField(QStringLiteral("p"), r.p);
    ok = ok && setField(QStringLiteral("x"), r.x);
    ok = ok && setField(QStringLiteral("y"), r.y);
    ok = ok && setField(QStringLiteral("w"), r.w);
    ok = ok && setField(QStringLiteral("h"), r.h);
    ok = ok && setField(QStringLiteral("fn"), r.fn);
    ok = ok && setField(QStringLiteral("fs"), r.fs);
    ok = ok && setField(QStringLiteral("fc"), r.fc);
    ok = ok && setField(QStringLiteral("fb"), r.fb ? 1 : 0);
    ok = ok && setField(QStringLiteral("fi"), r.fi ? 1 : 0);
    ok = ok && setField(QStringLiteral("bak"), r.bak);
    ok = ok && setField(QStringLiteral("exp"), r.exp);
    ok = ok && setField(QStringLiteral("note"), r.note ? 1 : 0);
    ok = ok && setField(QStringLiteral("angle"), r.angle);
    ok = ok && setField(QStringLiteral("onlyid"), r.onlyid);
    ok = ok && setField(QStringLiteral("datap"), r.datap);
    ok = ok && setField(QStringLiteral("draw"), r.draw);
    return ok;
}

int32_t clsDB::addRecord(const Record& r)
{
    // Returns 0 if any step fails.
    if (m_table != Table::Mem || !AddNew() || !setRecord(r) || !Update())
        return 0;
    return static_cast<int32_t>(currentRowId());
}

} // namespace tunola
