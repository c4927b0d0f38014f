/*
 * Manages one document's working copy and the record operations on it. createNew copies the empty
 * document over the working copy, while openFile copies a file over it and runs the converter;
 * both end in loaddata, which reads the header into the title, page size, identity counter and
 * settings. Saving writes the counter, compacts the working copy into a sibling file and renames
 * that over the target. Grouping, text insertion and bar-count records all work through the
 * `m_tempdata` cursor, and a memo of per-page bar counts stays valid only while the store's
 * bar-count stamp stays the same.
 */
#include "store/Document.h"

#include "store/FileOps.h"
#include "store/LegacyConvert.h"
#include "store/Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <limits>

namespace tunola {

namespace {
    // Header and record column names passed to fieldText, fieldInt, fieldDouble and setField.
    const QString kName = QStringLiteral("name");
    const QString kSign = QStringLiteral("sign");
    const QString kVer = QStringLiteral("ver");
    const QString kPicw = QStringLiteral("picw");
    const QString kPich = QStringLiteral("pich");
    const QString kNextOnlyId = QStringLiteral("nextonlyid");
    const QString kOnlyId = QStringLiteral("onlyid");
    const QString kDraw = QStringLiteral("draw");
    const QString kDatap = QStringLiteral("datap");

    // The newest format this program reads.
    constexpr double kCurrentVersion = 6.2;
} // namespace

// The default converter captures nothing and forwards both paths to ChangDB, so an unset converter
// only occurs after setConverter with an empty function.
Document::Document(const QString& workFolder, int counter, const QString& emptyDocument)
    : m_workFolder(workFolder)
    , m_workingCopy(QDir(workFolder).filePath(QString::number(counter) + QStringLiteral(".tmp")))
    , m_emptyDocument(emptyDocument)
    , m_converter(
          [](const QString& workingCopy, const QString& empty) { return ChangDB(workingCopy, empty); })
{
}

Document::~Document()
{
    m_tempdata.close();
    m_memdata.close();
}

// A failure carries the cursor's last error, so the caller sees why the header could not be read.
StoreResult Document::openWorkingCopy()
{
    if (!loaddata())
        return StoreResult::failure(QStringLiteral("not a readable document: ") + m_tempdata.lastError());
    return StoreResult::success();
}

StoreResult Document::createNew()
{
    // Both cursors are closed first so that neither is still open on the file that copyOver
    // replaces.
    m_tempdata.close();
    m_memdata.close();
    if (!copyOver(m_emptyDocument, m_workingCopy))
        return StoreResult::failure(QStringLiteral("cannot copy the empty document ") + m_emptyDocument);
    return openWorkingCopy();
}

// Static and uses its own clsDB, so the document's cursors are left untouched. `ver` is read
// before the second select because that select moves the cursor off the header row. The 1e-9
// margin lets a stored "6.2" pass even if it parses a little above 6.2; "7" is refused as newer
// and "abc" as unknown.
StoreResult Document::checkVersion(const QString& workingCopy)
{
    clsDB db;
    db.setDatabaseName(workingCopy);
    if (!db.select(Selection::header()) || db.isEOF())
        return StoreResult::failure(QStringLiteral("not a document (no header)"));
    const QString ver = db.fieldText(kVer);
    // A document must also have its record table; selecting it proves that.
    if (!db.select(Selection::insertCursor()))
        return StoreResult::failure(QStringLiteral("not a document (no records table)"));
    const auto v = verVersion(ver);
    if (!v)
        return StoreResult::failure(QStringLiteral("unknown document version \"%1\"").arg(ver));
    if (*v > kCurrentVersion + 1e-9)
        return StoreResult::failure(
            QStringLiteral("document version %1 is newer than this program reads").arg(*v));
    return StoreResult::success();
}

StoreResult Document::openFile(const QString& path)
{
    m_tempdata.close();
    m_memdata.close();
    if (!copyDatabaseOver(path, m_workingCopy))
        return StoreResult::failure(QStringLiteral("cannot read ") + path);
    const StoreResult converted = convert();
    // The working copy's log, if the file had one, went into the conversion and is done with.
    QFile::remove(m_workingCopy + QStringLiteral("-wal"));
    return converted;
}

StoreResult Document::convert()
{
    m_tempdata.close();
    m_memdata.close();
    // With no converter the copied file is opened as it stands.
    const StoreResult converted
        = m_converter ? m_converter(m_workingCopy, m_emptyDocument) : StoreResult::success();
    if (!converted) {
        // The document stays usable, empty, like a new one.
        createNew();
        return converted;
    }
    return openWorkingCopy();
}

StoreResult Document::save(const QString& path)
{
    if (!m_tempdata.isOpen() && !loaddata())
        return StoreResult::failure(QStringLiteral("document not open"));
    // SaveOnlyID re-selects the header, so the current row id is kept here (only for the Mem
    // table; 0 means none) and passed to moveto afterwards.
    const int64_t remembered
        = m_tempdata.recordSource().table() == Table::Mem ? m_tempdata.currentRowId() : 0;
    if (!SaveOnlyID())
        return StoreResult::failure(QStringLiteral("cannot write the header"));
    StoreResult result;
    // An empty path means no sibling name could be made, so the folder is checked to give the most
    // specific reason.
    const QString temp = uniqueSiblingPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (temp.isEmpty()) {
        const QFileInfo f(folder);
        if (!f.isDir())
            result = StoreResult::failure(QStringLiteral("the folder %1 does not exist").arg(folder));
        else if (!f.isWritable())
            result = StoreResult::failure(QStringLiteral("no permission to write in the folder %1").arg(folder));
        else
            result = StoreResult::failure(QStringLiteral("cannot write into the folder %1").arg(folder));
    } else if (!m_tempdata.vacuumInto(temp)) {
        // vacuumInto writes a compacted copy; a partly written temporary file is removed so
        // nothing is left beside `path`.
        result = StoreResult::failure(QStringLiteral("cannot write %1: %2").arg(path, m_tempdata.lastError()));
        QFile::remove(temp);
    } else if (!replaceFile(temp, path)) {
        result = StoreResult::failure(QStringLiteral("cannot replace %1").arg(path));
        QFile::remove(temp);
    }
    // The cursor is restored on failure as well as on success.
    if (remembered)
        moveto(static_cast<int>(remembered));
    return result;
}

// Both cursors are pointed at the working copy, but only `m_tempdata` selects anything here. The
// title is the first CR LF line of `name`; split always yields at least one item, so value(0)
// cannot be out of range.
bool Document::loaddata()
{
    m_tempdata.setDatabaseName(m_workingCopy);
    m_memdata.setDatabaseName(m_workingCopy);
    if (!m_tempdata.select(Selection::header()) || m_tempdata.isEOF())
        return false;
    m_title = m_tempdata.fieldText(kName).split(QStringLiteral("\r\n")).value(0);
    m_picw = static_cast<float>(m_tempdata.fieldDouble(kPicw));
    m_pich = static_cast<float>(m_tempdata.fieldDouble(kPich));
    m_nextOnlyId = m_tempdata.fieldInt(kNextOnlyId);
    m_settings = DocSettings::fromHeader(
        m_tempdata.fieldText(kSign), m_tempdata.fieldText(kVer), m_picw, m_pich, m_systemFont);
    return true;
}

bool Document::SaveOpt()
{
    if (!m_tempdata.select(Selection::header()) || m_tempdata.isEOF())
        return false;
    // Runs before signText/verText so that `ver` carries the frame edges recomputed from the
    // margins.
    m_settings.applyMargins(m_picw);
    m_tempdata.setField(kSign, m_settings.signText());
    m_tempdata.setField(kVer, m_settings.verText());
    if (!m_tempdata.Update())
        return false;
    // Every draw cache is emptied so that records are redrawn with the new settings.
    return ClearNotePart(-1);
}

bool Document::SaveOnlyID()
{
    if (!m_tempdata.select(Selection::header()) || m_tempdata.isEOF())
        return false;
    m_tempdata.setField(kNextOnlyId, m_nextOnlyId);
    return m_tempdata.Update();
}

int Document::pageCount()
{
    // Ordered by page descending, so the first row holds the highest page: p = 2 gives 3 pages; no
    // rows or a negative p gives 1.
    if (!m_tempdata.select(Selection::allRecords(Selection::Order::ByPageDescending)) || m_tempdata.isEOF())
        return 1;
    return std::max(1, m_tempdata.fieldInt(QStringLiteral("p")) + 1);
}

int Document::moveto(int bh)
{
    if (!m_tempdata.select(Selection::byBh(bh)))
        return 0;
    return m_tempdata.RecordCount();
}

int Document::movetoByOnlyID(int id)
{
    if (!m_tempdata.select(Selection::byOnlyId(id)))
        return 0;
    return m_tempdata.RecordCount();
}

bool Document::cleardata(int t, int p) { return cleardata(Selection::layerOnPage(t, p)); }

// Only selections on the Mem table are accepted; any other table returns false without deleting.
bool Document::cleardata(const Selection& which)
{
    if (which.table() != Table::Mem || !m_tempdata.select(which))
        return false;
    return m_tempdata.deleteSelected();
}

bool Document::ClearNotePart(int p)
{
    const Selection s = p <= 0 ? Selection::allRecords() : Selection::page(p);
    if (!m_tempdata.select(s))
        return false;
    return m_tempdata.setFieldSelected(kDraw, QString());
}

QSizeF Document::measureText(const QString& text, const QString& fn, double fs, bool fb, bool fi)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // A size of 0 or below falls back to 12 points.
    const double size = fs > 0 ? fs : 12;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Fonts need the GUI side of Qt; without it, estimate (half an em per character).
        qsizetype widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, l.size());
        // A point is 20 twips and half an em is size*10 twips per character. For example, 5
        // characters and 2 lines at 12 pt give 600 × 576 twips (2 × 240 × 1.2 for the height).
        return QSizeF(widest * size * 10, lines.size() * size * 20 * 1.2);
    }
    QFont font(fn);
    font.setPointSizeF(size);
    font.setBold(fb);
    font.setItalic(fi);
    // Measure on a device of 1440 dots per inch: the metrics then come out in twips directly, free of
    // the screen's resolution.
    static const QImage twipDevice = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // 1440 dots per inch divided by 0.0254 metres per inch gives about 56693 dots per metre.
        const int dotsPerMetre = static_cast<int>(std::lround(1440 / 0.0254));
        img.setDotsPerMeterX(dotsPerMetre);
        img.setDotsPerMeterY(dotsPerMetre);
        return img;
    }();
    const QFontMetricsF fm(font, &twipDevice);
    double width = 0;
    for (const QString& l : lines)
        width = std::max(width, fm.horizontalAdvance(l));
    // Height is the font's line height times the number of lines, with no extra leading between
    // lines.
    return QSizeF(width, fm.height() * lines.size());
}

int Document::addSomething2(const QString& datap, const QString& fn, double fs, bool fb, bool fi, float x,
    float y, float w, float h, int t, int p, const QString& bak, const QString& exp, int32_t colour)
{
    if (datap.isEmpty())
        return 0;
    const QSizeF extent = measureText(datap, fn, fs, fb, fi);
    // The given width and height are only minimums; a larger measured text extent wins.
    const float width = std::max(w, static_cast<float>(extent.width()));
    const float height = std::max(h, static_cast<float>(extent.height()));
    // x = -1 centres; any other x <= 0 names where the right edge goes (|x|).
    if (x == -1)
        x = (m_picw - width) / 2;
    else if (x <= 0)
        x = -x - width;
    if (y == -1)
        y = (m_pich - height) / 2;
    else if (y <= 0)
        y = -y - height;
    Record r;
    r.t = static_cast<int16_t>(t);
    r.p = static_cast<int16_t>(p);
    r.x = x;
    r.y = y;
    // `w` and `h` are stored as the right and bottom edges, not as sizes; chgGroupRecPos relies on
    // this when it takes their maxima.
    r.w = x + width;
    r.h = y + height;
    r.fn = fn;
    r.fs = fs;
    r.fc = colour;
    r.fb = fb;
    r.fi = fi;
    r.bak = bak;
    r.exp = exp;
    r.note = false;
    r.datap = datap;
    // The insert cursor must be selected before addRecord, which returns the new record number or
    // 0.
    if (!m_tempdata.select(Selection::insertCursor()))
        return 0;
    return m_tempdata.addRecord(r);
}

int Document::MakeGroup(const QList<int>& selectedBh)
{
    QString list;
    bool any = false;
    // Every change below runs inside one transaction; each early return of 0 happens before
    // commit.
    clsDB::Transaction tx(m_tempdata);
    for (int bh : selectedBh) {
        if (moveto(bh) != 1)
            continue;
        const Record r = m_tempdata.current();
        if (r.t == LayerGroup) {
            // Groups flatten: the old member list (with its own identity) joins the new one.
            list += r.datap + u'|';
            m_tempdata.Delete();
        } else {
            // Each plain member gets a fresh positive identity, replacing any it had.
            const int id = allocateOnlyId();
            m_tempdata.setField(kOnlyId, id);
            if (!m_tempdata.Update())
                return 0;
            list += QString::number(id) + u'|';
        }
        any = true;
    }
    if (!any)
        return 0;
    const int g = allocateOnlyId();
    Record group;
    group.t = LayerGroup;
    // The new group goes on the page shown, whatever pages its members are on.
    group.p = static_cast<int16_t>(CurPage);
    group.onlyid = -g;
    // The group carries the negative identity -g, which is also the first list entry. Because a
    // flattened list already begins with "|", the text can hold empty parts such as "||"; readers
    // split with SkipEmptyParts.
    group.datap = u'|' + QString::number(-g) + u'|' + list;
    if (!m_tempdata.select(Selection::insertCursor()))
        return 0;
    const int bh = m_tempdata.addRecord(group);
    if (!bh)
        return 0;
    // Its result is not checked; the group is committed even if fitting its rectangle fails.
    chgGroupRecPos(group.datap);
    if (!tx.commit())
        return 0;
    return bh;
}

// Runs without a transaction: each group is deleted first, and its entries are cleared afterwards.
int Document::DelGroup(const QList<int>& selectedBh)
{
    int removed = 0;
    for (int bh : selectedBh) {
        if (moveto(bh) != 1)
            continue;
        const Record r = m_tempdata.current();
        if (r.t != LayerGroup)
            continue;
        if (!m_tempdata.Delete())
            continue;
        ++removed;
        const QStringList entries = r.datap.split(u'|', Qt::SkipEmptyParts);
        for (const QString& e : entries) {
            bool ok = false;
            const int id = e.toInt(&ok);
            // Entries that are not numbers are skipped, as is 0. The group's own -g entry then
            // matches no record, since the group was just deleted.
            if (!ok || id == 0)
                continue;
            if (m_tempdata.select(Selection::byOnlyId(id)))
                m_tempdata.setFieldSelected(kOnlyId, 0);
        }
    }
    return removed;
}

bool Document::chgGroupRecPos(const QString& list)
{
    const QStringList entries = list.split(u'|', Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return false;
    bool ok = false;
    // The first entry is the group's own identity; it is skipped in the member loop and used to
    // find the group record.
    const int own = entries.first().toInt(&ok);
    if (!ok)
        return false;
    // 100000 marks "no member seen". If only word records or no members are found, minX keeps it
    // and the function returns false without writing.
    float minX = 100000, minY = 100000, maxW = 0, maxH = 0;
    for (qsizetype i = 1; i < entries.size(); ++i) {
        const int id = entries[i].toInt(&ok);
        if (!ok || id == 0 || id == own || !m_tempdata.select(Selection::byOnlyId(id)))
            continue;
        // Several records can share one identity (the members of a flattened group), so the whole
        // selection is walked.
        for (; !m_tempdata.isEOF(); m_tempdata.MoveNext()) {
            const Record m = m_tempdata.current();
            minY = std::min(minY, m.y);
            maxH = std::max(maxH, m.h);
            // Lyric lines run the width of the page; they would make every group page-wide.
            if (m.t != LayerWord) {
                minX = std::min(minX, m.x);
                maxW = std::max(maxW, m.w);
            }
        }
    }
    if (movetoByOnlyID(own) < 1 || !(minX < 100000))
        return false;
    m_tempdata.setField(QStringLiteral("x"), minX);
    m_tempdata.setField(QStringLiteral("y"), minY);
    m_tempdata.setField(QStringLiteral("w"), maxW);
    m_tempdata.setField(QStringLiteral("h"), maxH);
    // The group's draw cache is emptied so that it is redrawn at its new rectangle.
    m_tempdata.setField(kDraw, QString());
    return m_tempdata.Update();
}

QString Document::groupListOf(int onlyid)
{
    // An identity of 0 means the record is in no group.
    if (onlyid == 0 || !m_tempdata.select(Selection::groupContaining(onlyid)) || m_tempdata.isEOF())
        return {};
    return m_tempdata.fieldText(kDatap);
}

BarCountInfo Document::readBarCount(const QString& datap)
{
    // Three spare commas make missing items read as empty. Text that is not a number gives count
    // 0, second -1 and border false, so "12,-1,1," reads as 12, -1, true and "" as 0, -1, false.
    const QStringList it = splitItems(datap, u',', 3);
    BarCountInfo info;
    info.count = parseWhole(it[0]).value_or(0);
    info.second = parseWhole(it[1]).value_or(-1);
    info.border = parseWhole(it[2]).value_or(0) != 0;
    return info;
}

bool Document::UpdatePageBar(int page, int count, bool border)
{
    // The memo follows this one write when it was current before it; anything else renews it.
    const bool memoKept = barMemoCurrent() && page >= 0;
    m_barMemo.stamp = -1;
    if (!m_tempdata.select(Selection::noteBarCountOnPage(page)))
        return false;
    const auto follow = [&](int oldCount, int newCount) {
        if (!memoKept)
            return;
        const auto at = static_cast<size_t>(page);
        if (at >= m_barMemo.perPage.size())
            m_barMemo.perPage.resize(at + 1, 0);
        // Adds only the change in count: page 2 going from 5 to 7 adds 2. `valid` drops to the
        // page so that prefix entries from page+1 onward are recomputed.
        m_barMemo.perPage[at] += newCount - oldCount;
        m_barMemo.valid = std::min(m_barMemo.valid, at);
        m_barMemo.stamp = m_tempdata.barCountStamp();
    };
    if (m_tempdata.isEOF()) {
        Record r;
        r.t = LayerNote;
        r.p = static_cast<int16_t>(page);
        r.bak = QStringLiteral("BC");
        r.fn = m_settings.bnFontName;
        r.fs = m_settings.bnFontSize;
        // A new record stores a negative count (including -1) as 0, with `second` -1.
        r.datap = QStringLiteral("%1,-1,%2,").arg(std::max(count, 0)).arg(border ? 1 : 0);
        if (!m_tempdata.select(Selection::insertCursor()) || m_tempdata.addRecord(r) == 0)
            return false;
        follow(0, std::max(count, 0));
        return true;
    }
    BarCountInfo info = readBarCount(m_tempdata.fieldText(kDatap));
    const int oldCount = info.count;
    // A count of -1 keeps the stored count, while the border flag and font are always rewritten.
    if (count != -1)
        info.count = count;
    info.border = border;
    m_tempdata.setField(QStringLiteral("fn"), m_settings.bnFontName);
    m_tempdata.setField(QStringLiteral("fs"), m_settings.bnFontSize);
    m_tempdata.setField(
        kDatap, QStringLiteral("%1,%2,%3,").arg(info.count).arg(info.second).arg(info.border ? 1 : 0));
    if (!m_tempdata.Update())
        return false;
    follow(oldCount, info.count);
    return true;
}

bool Document::barMemoCurrent()
{
    if (!m_tempdata.isOpen() && !m_tempdata.select(Selection::header()))
        return false;
    const int64_t stamp = m_tempdata.barCountStamp();
    // A negative stamp means the store cannot tell, so the memo is never treated as current and is
    // rebuilt on each call.
    return stamp >= 0 && stamp == m_barMemo.stamp;
}

int Document::barsBefore(int page)
{
    if (!barMemoCurrent()) {
        BarMemo memo;
        // Stamp first: a change while reading makes the next call read again.
        memo.stamp = m_tempdata.barCountStamp();
        // A limit of the largest int selects every bar-count record.
        if (!m_tempdata.select(Selection::barCountBelowPage(std::numeric_limits<int>::max())))
            return 0;
        for (; !m_tempdata.isEOF(); m_tempdata.MoveNext()) {
            const int p = m_tempdata.fieldInt(QStringLiteral("p"));
            const int count = readBarCount(m_tempdata.fieldText(kDatap)).count;
            // Records on pages below 0 count before page 0.
            if (p < 0) {
                memo.beforeFirstPage += count;
                continue;
            }
            if (static_cast<size_t>(p) >= memo.perPage.size())
                memo.perPage.resize(static_cast<size_t>(p) + 1, 0);
            memo.perPage[static_cast<size_t>(p)] += count;
        }
        m_barMemo = std::move(memo);
    }
    // A negative page gives 0, even though bars before page 0 were counted.
    if (page < 0)
        return 0;
    BarMemo& m = m_barMemo;
    // Pages past the last counted one get the total. With beforeFirstPage 0 and perPage {3,4},
    // page 1 gives 3 and page 5 gives 7.
    const size_t want = std::min(static_cast<size_t>(page), m.perPage.size());
    if (m.prefix.size() < m.perPage.size() + 1)
        m.prefix.resize(m.perPage.size() + 1, 0);
    // prefix[0] is set on every call because a rebuilt memo starts with an empty prefix.
    m.prefix[0] = m.beforeFirstPage;
    // Pages are drawn in order: each page extends the valid run by one.
    for (; m.valid < want; ++m.valid)
        m.prefix[m.valid + 1] = m.prefix[m.valid] + m.perPage[m.valid];
    return m.prefix[want];
}

PageBars Document::GetCurBars(int page)
{
    PageBars out;
    out.barsBefore = barsBefore(page);
    // When the page has no bar-count record, the font, size and border keep their defaults.
    if (m_tempdata.select(Selection::barCountOnPage(page)) && !m_tempdata.isEOF()) {
        out.fontName = m_tempdata.fieldText(QStringLiteral("fn"));
        out.fontSize = m_tempdata.fieldDouble(QStringLiteral("fs"));
        out.border = readBarCount(m_tempdata.fieldText(kDatap)).border;
    }
    return out;
}

} // namespace tunola
