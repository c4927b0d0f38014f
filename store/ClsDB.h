#pragma once

#include "store/Record.h"
#include "store/Selection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

// The store wrapper: one connection to a document database and one updatable cursor on it. This is
// the only code that talks to SQLite; everything else names a Selection and works through the cursor.
namespace tunola {

class clsDB {
public:
    clsDB();
    ~clsDB();
    clsDB(const clsDB&) = delete;
    clsDB& operator=(const clsDB&) = delete;

    // ---- connection and selection ----

    // The database file. An empty name followed by Refresh() closes cursor and connection.
    void setDatabaseName(const QString& path) { m_databaseName = path; }
    const QString& databaseName() const { return m_databaseName; }

    // The selection the next Refresh() runs.
    void setRecordSource(const Selection& s)
    {
        m_source = s;
        m_hasSource = true;
    }
    const Selection& recordSource() const { return m_source; }

    // Opens the connection when none is open (or reopens it on a different file) and runs the
    // selection; the cursor then stands on the first row, or at end-of-data when none matched.
    // With an empty database name it closes everything and returns false. Any failure returns
    // false and leaves the object usable (closed cursor, lastError() says why). Only existing files
    // are opened: a missing file is a failure, never a new empty database.
    bool Refresh();

    // Convenience: setRecordSource + Refresh.
    bool select(const Selection& s)
    {
        setRecordSource(s);
        return Refresh();
    }

    // Closes cursor and connection.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString lastError() const { return m_lastError; }

    // ---- cursor ----
    // Membership is fixed when the selection runs: rows added through this cursor are appended, rows
    // added by others are not seen. Rows are read from the database when the cursor reaches them.

    bool isEOF() const;
    bool MoveFirst();
    bool MoveNext();
    bool MoveLast();
    int RecordCount() const;

    // Field access by column name (case-insensitive). Reading at end-of-data, or a field the table
    // does not have, gives a null QVariant; a stored NULL is a null QVariant as well.
    QVariant field(const QString& name) const;
    QString fieldText(const QString& name) const { return field(name).toString(); }
    int fieldInt(const QString& name) const;
    double fieldDouble(const QString& name) const { return field(name).toDouble(); }
    bool fieldBool(const QString& name) const { return fieldInt(name) != 0; }
    // Names of the columns of the selected table, in table order.
    QStringList fieldNames() const;

    // Changes a field of the current row (or of the row being added). Nothing is written until
    // Update(); moving or re-selecting before Update() drops the pending change. Returns false for
    // a field the table does not have or when there is no current row.
    bool setField(const QString& name, const QVariant& value);

    // Starts a new row; setField() fills it and Update() inserts it. The new row becomes current.
    bool AddNew();
    // Writes the pending changes of the current row, or inserts the row started by AddNew().
    bool Update();
    // Deletes the current row at once. The cursor keeps its place: MoveNext() goes on to the row
    // after it, so "delete while walking" loops work.
    bool Delete();

    // ---- records of table `mem` ----

    // The current row as a record (all fields; absent or NULL fields keep the Record defaults).
    Record current() const;
    // Sets every field but `bh` of the current or new row from `r` (Update() still needed).
    bool setRecord(const Record& r);
    // AddNew + setRecord + Update; returns the new record number, or 0 on failure.
    int32_t addRecord(const Record& r);

    // ---- whole-selection operations (one statement over the selected rows) ----

    // Deletes every row of the current selection; the cursor is then at end-of-data.
    bool deleteSelected();
    // Sets one field on every row of the current selection (for example emptying `draw`).
    bool setFieldSelected(const QString& name, const QVariant& value);

    // ---- transactions and whole-file operations ----

    // Groups many changes into one transaction (much faster for imports). Nested calls are counted;
    // only the outermost commit writes.
    bool beginTransaction();
    bool commit();
    void rollback();

    // RAII transaction: rolls back unless commit() was called.
    class Transaction {
    public:
        explicit Transaction(clsDB& db)
            : m_db(db)
            , m_active(db.beginTransaction())
        {
        }
        ~Transaction()
        {
            if (m_active)
                m_db.rollback();
        }
        bool active() const { return m_active; }
        bool commit()
        {
            if (!m_active)
                return false;
            m_active = false;
            return m_db.commit();
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        clsDB& m_db;
        bool m_active;
    };

    // The database engine's quick consistency check of the file (opened if need be): an empty text
    // when it is sound, else the first problem found; nullopt when the file is no database at all.
    std::optional<QString> quickCheck();

    // The first of the document's tables (`header`, `mem`, `tract`, `template`) present as
    // something else than a plain table (a view runs a query of the file's choosing, without end
    // when it names itself); empty when there is none; nullopt when the file is no database.
    std::optional<QString> viewInPlaceOfTable();

    // Statements that run longer than this many steps of the database engine are stopped: a
    // document whose queries do not end is refused instead of hanging the program. Far beyond
    // what the largest score needs.
    static constexpr int64_t kStatementStepLimit = 2'000'000'000;

    // A number that changes whenever a bar-count record ("BC") of the open file may have changed,
    // through this connection or another; -1 when the connection is closed or cannot tell. Lets
    // the page code keep the running bar counts between pages instead of summing them each time.
    int64_t barCountStamp();

    // Column names of a table in the file (empty when the table is missing); opens the file.
    QStringList tableColumns(Table t);

    // Writes a compacted copy of the open database into `path` (which must not exist yet).
    bool vacuumInto(const QString& path);

    // Creates a new database file at `path` (replacing nothing: fails if it exists), runs the
    // document schema and leaves the connection open on it. Used to build the empty document.
    bool createDocumentFile(const QString& path);

    // The row id of the current row (for `mem` this is `bh`); 0 at end-of-data.
    int64_t currentRowId() const;

private:
    class Statement;
    struct Impl;

    bool openConnection(const QString& path, bool create);
    bool runSelection();
    bool loadCurrent() const;
    bool execSimple(const char* sql);
    Statement* prepare(const QString& sql);
    void fail(const QString& what);
    void clearCursor();
    const QStringList& columnsOf(Table t);
    int columnIndex(const QString& name) const;
    QVariant fieldAt(int column) const;

    QString m_databaseName;
    QString m_openName;
    Selection m_source;
    bool m_hasSource = false;
    sqlite3* m_db = nullptr;
    int64_t m_steps = 0; // engine steps of the statement under way, in units of the handler's period
    std::unique_ptr<Impl> m_impl;
    QString m_lastError;

    // cursor state
    Table m_table = Table::Mem;
    std::vector<int64_t> m_keys;
    std::vector<bool> m_deleted;
    int m_deletedCount = 0;
    int m_pos = 0;
    bool m_adding = false;
    std::map<int, QVariant> m_pending; // column index -> new value; in column order for the writes
    mutable bool m_rowLoaded = false;
    mutable std::vector<QVariant> m_row;
    int m_txDepth = 0;
};

// Name of a table as stored.
const char* tableName(Table t);

} // namespace tunola
