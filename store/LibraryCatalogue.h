#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;

// The document library's catalogue: table `lfm` in the library's own small database "LFD.mdb",
// one row per stored document. Every value reaches the engine as a bound parameter; the order is
// chosen from a fixed list, never pasted from outside.
namespace tunola {

struct CatalogueRow {
    QString filename; // relative to the library folder, "/"-separated
    QString title;
    QString keyword;
    QDateTime createtime;
    QDateTime updatetime;
};

enum class CatalogueOrder {
    Newest, // updatetime, newest first
    Title,
    FileName,
};

// "otitle" orders by title, "ofile" by file name, anything else newest first.
CatalogueOrder catalogueOrderFromLink(const QString& argument);

class LibraryCatalogue {
public:
    LibraryCatalogue() = default;
    ~LibraryCatalogue();
    LibraryCatalogue(const LibraryCatalogue&) = delete;
    LibraryCatalogue& operator=(const LibraryCatalogue&) = delete;

    // Opens the catalogue file, creating it with its table on first use. False when it cannot be
    // opened or is not a catalogue.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString lastError() const { return m_lastError; }

    // Inserts the row, or updates the row with that file name; an update keeps the row's
    // createtime.
    bool upsert(const CatalogueRow& row);
    bool remove(const QString& filename);
    std::optional<CatalogueRow> find(const QString& filename);

    // The rows whose keyword holds every one of `words` (letter case ignored for Latin letters),
    // all rows when `words` is empty.
    QList<CatalogueRow> list(const QStringList& words, CatalogueOrder order);

private:
    bool exec(const char* sql);
    void fail(const QString& what);

    sqlite3* m_db = nullptr;
    QString m_lastError;
};

// How the catalogue writes its times: "yyyy-MM-dd HH:mm:ss", which sorts as it reads.
QString catalogueTimeText(const QDateTime& t);

} // namespace tunola
