#pragma once

#include "store/ClsDB.h"
#include "store/DocSettings.h"
#include "store/Record.h"
#include "store/StoreResult.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One open document: its working copy in the work folder, the two cursors on it, its settings and
// its group-identity counter. Every operation re-selects through `tempdata`; none relies on where
// another left the cursor.
namespace tunola {

// What a bar-count record ("BC", one per page) holds.
struct BarCountInfo {
    int count = 0; // bars on that page
    int second = -1; // kept as created
    bool border = false; // bar numbers drawn in a border
};

// Bar-number context of a page: bars on earlier pages plus the page's own bar-number style.
struct PageBars {
    int barsBefore = 0;
    QString fontName;
    double fontSize = 0;
    bool border = false;
};

class Document {
public:
    // Rebuilds a freshly copied working copy into the current format (the conversion run on every
    // document opened from outside). Gets the working copy and the empty document; returns failure
    // to refuse the document.
    using Converter = std::function<StoreResult(const QString& workingCopy, const QString& emptyDocument)>;

    // `workFolder` holds the working copy "<counter>.tmp"; `emptyDocument` is the program folder's
    // data.dat. Nothing is opened until createNew() or openFile().
    Document(const QString& workFolder, int counter, const QString& emptyDocument);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- lifecycle ----

    // A new untitled document: the working copy becomes a copy of the empty document.
    StoreResult createNew();
    // Opens a document file: copies it over the working copy and runs the conversion. A file that
    // is not a document, or whose format version is newer than 6.2 (or not a number), is refused;
    // the working copy then holds the empty document, as after createNew().
    StoreResult openFile(const QString& path);
    // Writes the document to `path` (savedata): the identity counter goes into the header, then a
    // compacted copy is written beside `path` and renamed over it, so a failed save never damages
    // an existing file. The cursor is re-selected on the record it stood on.
    StoreResult save(const QString& path);

    // Runs the conversion on the working copy (openFile() does this; a document filled from a
    // score text runs it after the import). On refusal the working copy becomes the empty document.
    StoreResult convert();

    // Replaces the conversion run by openFile(). The default is ChangDB with default options (the
    // rebuild into the current format, refusing documents newer than 6.2 or of unknown version);
    // checkVersion is the check alone, for callers that want no rebuild.
    void setConverter(Converter c) { m_converter = std::move(c); }
    static StoreResult checkVersion(const QString& workingCopy);

    // The interface's system font: fills an empty bar-number font setting on load.
    void setSystemFont(const QString& family) { m_systemFont = family; }

    // ---- header and settings ----

    // The settings part of loading: opens both cursors on the working copy and reads title, `sign`,
    // `ver`, page size and identity counter; the frame is reset from the page size.
    bool loaddata();
    // Writes the current settings into `sign`/`ver` and empties every draw cache.
    bool SaveOpt();
    // Writes the identity counter into `nextonlyid`.
    bool SaveOnlyID();

    const QString& workingCopy() const { return m_workingCopy; }
    const QString& emptyDocument() const { return m_emptyDocument; }
    clsDB& tempdata() { return m_tempdata; }
    clsDB& memdata() { return m_memdata; }
    DocSettings& settings() { return m_settings; }
    const DocSettings& settings() const { return m_settings; }
    const QString& title() const { return m_title; }
    float picw() const { return m_picw; }
    float pich() const { return m_pich; }

    // Index of the page shown (0-based).
    int CurPage = 0;

    // The user's answer to showing pictures the document names from outside the program's picture
    // folders and the document's own folder; unset until asked. Kept while the document is open.
    std::optional<bool> localPicturesShown;

    // Number of pages: highest page in use plus one, at least one.
    int pageCount();

    // ---- group identities ----

    int nextOnlyId() const { return m_nextOnlyId; }
    void setNextOnlyId(int v) { m_nextOnlyId = v; }
    // Allocates a new identity: the counter grows by one and its new value is returned.
    int allocateOnlyId() { return ++m_nextOnlyId; }

    // ---- record operations (all through tempdata) ----

    // Selects the record with that number / group identity; returns the record count (1 or 0).
    int moveto(int bh);
    int movetoByOnlyID(int id);
    // Deletes every record of layer `t` on page `p`.
    bool cleardata(int t, int p);
    // Deletes every record of a selection (for example Selection::pageNumbers(),
    // Selection::titleRecords()).
    bool cleardata(const Selection& which);
    // Empties the draw cache of every record on page `p`, or of all records when `p` <= 0.
    bool ClearNotePart(int p);

    // Inserts a plain-text record; returns its number, 0 when nothing was inserted (empty text).
    // Width and height are raised to the measured extent of `datap` in the font. x = -1 centres on
    // the page; another x <= 0 puts the right edge at |x|; y likewise with the page height.
    int addSomething2(const QString& datap, const QString& fn, double fs, bool fb, bool fi, float x, float y,
        float w, float h, int t, int p, const QString& bak, const QString& exp, int32_t colour = 0);

    // Extent of a (multi-line, CR LF) text in twips in the given font: width of the widest line,
    // line height times the number of lines.
    static QSizeF measureText(const QString& text, const QString& fn, double fs, bool fb, bool fi);

    // Groups the records `selectedBh` (in selection order): returns the new group record's number,
    // 0 when nothing was grouped. Selected groups are flattened into the new one.
    int MakeGroup(const QList<int>& selectedBh);
    // Ungroups the selected group records: members get `onlyid` 0, the group records are deleted.
    // Returns how many groups were removed.
    int DelGroup(const QList<int>& selectedBh);
    // Fits the rectangle of the group whose member list is `list` ("|-g|a|b|...") to its members.
    bool chgGroupRecPos(const QString& list);
    // The member list of the group that `onlyid` belongs to (empty when none).
    QString groupListOf(int onlyid);

    // ---- bar-count records ----

    // Writes the page's bar-count record: a fresh record when none exists, else the count (unless
    // `count` is -1, which keeps the stored count), the bar-number font and size and the border flag.
    bool UpdatePageBar(int page, int count, bool border);
    // Bars on pages below `page` and the page's own bar-number font, size and border flag.
    PageBars GetCurBars(int page);
    // Parses the `datap` of a bar-count record ("count,second,border,").
    static BarCountInfo readBarCount(const QString& datap);

private:
    StoreResult openWorkingCopy();

    // Running bar counts by page, kept while no bar-count record changes (the store's stamp says
    // when one may have), so that drawing page after page does not sum all earlier pages each time.
    struct BarMemo {
        int64_t stamp = -1;
        int beforeFirstPage = 0; // bars of records on pages below 0
        std::vector<int> perPage; // bars of each page
        std::vector<int> prefix; // prefix[i]: bars before page i, valid up to index `valid`
        size_t valid = 0;
    };
    bool barMemoCurrent();
    int barsBefore(int page);

    QString m_workFolder;
    QString m_workingCopy;
    QString m_emptyDocument;
    QString m_systemFont;
    clsDB m_tempdata;
    clsDB m_memdata;
    DocSettings m_settings;
    QString m_title;
    float m_picw = 0;
    float m_pich = 0;
    int m_nextOnlyId = 1;
    Converter m_converter;
    BarMemo m_barMemo;
};

} // namespace tunola
