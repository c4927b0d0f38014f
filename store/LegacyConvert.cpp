#include "store/LegacyConvert.h"

#include "store/ClsDB.h"
#include "store/DocSettings.h"
#include "store/Document.h"
#include "store/FileOps.h"
#include "store/Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    constexpr double kCurrentVersion = 6.2;
    // Versions are written with one decimal; compare with a tolerance so that 5.2 read as a double
    // is not taken for "below 5.2".
    constexpr double kEps = 1e-9;
    bool below(double v, double limit) { return v < limit - kEps; }

    const QString kLfmFont = QStringLiteral("LFMFont");
    // The notation font's name in the oldest documents.
    const QString kOldNoteFont = QStringLiteral("musicsignfsd");

    // Characters that draw signs above a note (fermata, accents, ornaments); from version 6 on a
    // run of them is enclosed in the sign-group markers.
    const QString kSignChars = QStringLiteral("Kdfghjk\u2555GH\u2556\u2557\u2558");
    constexpr char16_t kSignOpen = 0xC0;
    constexpr char16_t kSignClose = 0xC1;

    const QString kDamaged = QStringLiteral("Err_FileDamaged");

    // Columns of `mem` without which a record cannot be placed or shown. Older versions lacked
    // other columns (the flags, the angle, the group identity); those keep the empty document's
    // values.
    const char* const kNeededColumns[] = { "x", "y", "w", "h", "t", "p", "datap" };

    // The ranges the score text import accepts for the numbers of a document: reals that fit a
    // single, layers and pages of 16 bits, the rest of 32 bits. A database can hold anything (1e308,
    // "inf", page 100000); such a value is refused rather than wrapped or written out as a text
    // the import would refuse in turn.
    struct NumberRange {
        const char* field;
        double low;
        double high;
    };
    constexpr double kSingle = 3.4028234663852886e38;
    constexpr double kInt32Low = -2147483648.0, kInt32High = 2147483647.0;
    const NumberRange kRecordRanges[] = {
        { "x", -kSingle, kSingle },
        { "y", -kSingle, kSingle },
        { "w", -kSingle, kSingle },
        { "h", -kSingle, kSingle },
        { "t", -32768, 32767 },
        { "p", -32768, 32767 },
        { "fs", kInt32Low, kInt32High },
        { "fc", kInt32Low, kInt32High },
        { "angle", kInt32Low, kInt32High },
        { "onlyid", kInt32Low, kInt32High },
    };
    const NumberRange kHeaderRanges[] = {
        { "picw", -kSingle, kSingle },
        { "pich", -kSingle, kSingle },
        { "jiepai", -32768, 32767 },
        { "diao", -32768, 32767 },
        { "speed", -32768, 32767 },
        { "nextonlyid", kInt32Low, kInt32High },
    };

    // The first field of the current row outside its range, as "field value", or holding a text
    // that is no number (which would silently read as 0); empty when all fit. An empty text reads
    // as 0, as in the oldest documents.
    template <size_t N> QString outOfRange(const clsDB& db, const NumberRange (&ranges)[N])
    {
        for (const NumberRange& r : ranges) {
            const QVariant v = db.field(QLatin1String(r.field));
            if (v.isNull() || !v.isValid())
                continue;
            bool number = false;
            const double d = v.toDouble(&number);
            if (!number) {
                const QString text = v.toString().trimmed();
                if (text.isEmpty())
                    continue;
                return QStringLiteral("%1 holds \"%2\", which is not a number")
                    .arg(QLatin1String(r.field), text.left(20));
            }
            if (!std::isfinite(d) || d < r.low || d > r.high)
                return QStringLiteral("%1 %2").arg(QLatin1String(r.field), v.toString());
        }
        return {};
    }

    // Copies one field when the source has it; a field older versions lack is simply left as the
    // empty document has it.
    void copyField(const clsDB& from, clsDB& to, const QString& name)
    {
        const QVariant v = from.field(name);
        if (v.isValid() && !v.isNull())
            to.setField(name, v);
    }

    // The scratch copies are closed and removed whatever happens.
    struct Scratch {
        QString source;
        QString target;
        clsDB src;
        clsDB tar;
        ~Scratch()
        {
            src.close();
            tar.close();
            for (const QString& f : { source, target }) {
                QFile::remove(f);
                QFile::remove(f + QStringLiteral("-wal"));
                QFile::remove(f + QStringLiteral("-shm"));
            }
        }
    };

    struct Copier {
        clsDB& src;
        clsDB& tar;
        const ConvertOptions& options;
        double version = 0;
        int lineBase = 0;

        // Set when a value of the source is outside what a document may hold.
        QString problem;
        QString tooLong; // set when a record's text is beyond kMaxRecordText

        bool header()
        {
            if (const QString bad = outOfRange(src, kHeaderRanges); !bad.isEmpty()) {
                problem = QStringLiteral("header: ") + bad;
                return false;
            }
            if (!tar.select(Selection::header()) || tar.isEOF())
                return false;
            QString sign = src.fieldText(QStringLiteral("sign"));
            if (!sign.contains(u'|'))
                sign = expandOldSign(sign, &lineBase);
            tar.setField(QStringLiteral("sign"), sign);
            for (const char* name : { "name", "jiepai", "diao", "speed", "copyright", "picw", "pich" })
                copyField(src, tar, QString::fromLatin1(name));
            QStringList items = src.fieldText(QStringLiteral("ver")).split(u';');
            if (!items.isEmpty() && items.last().isEmpty())
                items.removeLast(); // the terminator of the last item, not an item
            QString ver = QStringLiteral("6.2;");
            for (qsizetype i = 1; i < std::min<qsizetype>(items.size(), 9); ++i)
                ver += items[i] + u';';
            tar.setField(QStringLiteral("ver"), ver);
            if (below(version, kCurrentVersion))
                tar.setField(QStringLiteral("nextonlyid"), 1);
            else
                copyField(src, tar, QStringLiteral("nextonlyid"));
            return tar.Update();
        }

        void tracks()
        {
            if (tar.select(Selection::tracks()))
                tar.deleteSelected();
            if (!src.select(Selection::tracks()) || !tar.select(Selection::tracks()))
                return; // documents without tracks play with the defaults
            for (; !src.isEOF(); src.MoveNext()) {
                tar.AddNew();
                for (const char* name : { "n", "t", "q", "v" })
                    copyField(src, tar, QString::fromLatin1(name));
                tar.Update();
            }
        }

        double digitHeight(const Record& r) const
        {
            if (options.digitHeight)
                return options.digitHeight(r.fn, r.fs, r.fb, r.fi);
            return Document::measureText(QStringLiteral("1"), r.fn, r.fs, r.fb, r.fi).height();
        }

        Record convertRecord() const
        {
            Record r;
            r.x = static_cast<float>(src.fieldDouble(QStringLiteral("x")));
            r.y = static_cast<float>(src.fieldDouble(QStringLiteral("y")));
            r.w = static_cast<float>(src.fieldDouble(QStringLiteral("w")));
            r.h = static_cast<float>(src.fieldDouble(QStringLiteral("h")));
            r.t = static_cast<int16_t>(src.fieldInt(QStringLiteral("t")));
            r.p = static_cast<int16_t>(src.fieldInt(QStringLiteral("p")));
            r.fs = src.fieldDouble(QStringLiteral("fs"));
            r.fc = static_cast<int32_t>(src.field(QStringLiteral("fc")).toLongLong());
            r.datap = src.fieldText(QStringLiteral("datap"));
            r.fb = src.fieldBool(QStringLiteral("fb"));
            r.fi = src.fieldBool(QStringLiteral("fi"));
            const QString sourceFont = src.fieldText(QStringLiteral("fn"));
            r.fn = sourceFont;
            r.fn.replace(kOldNoteFont, kLfmFont);

            // Before version 5 the flag did not exist: the notation font marked notation text.
            r.note = below(version, 5) ? sourceFont == kLfmFont : src.fieldBool(QStringLiteral("note"));
            if (r.t == LayerNote)
                r.note = true;
            r.angle = below(version, 5.1) ? 0 : src.fieldInt(QStringLiteral("angle"));
            r.onlyid = below(version, kCurrentVersion) ? 0 : src.fieldInt(QStringLiteral("onlyid"));

            const QVariant bak = src.field(QStringLiteral("bak"));
            r.bak = bak.isNull() ? QStringLiteral("JJ") : bak.toString();
            QString exp = src.fieldText(QStringLiteral("exp"));
            if (exp.isEmpty())
                exp = QStringLiteral("0,");

            QStringList items = splitItems(exp, u',', 5);
            const QString item5 = items.value(5);
            if ((!item5.contains(u'|') || below(version, 4.1)) && r.bak.size() > 2)
                items[5] = voiceSpacingFromTag(
                    r.bak, r.t == LayerNote, lineBase, digitHeight(r), options.twipsPerPixel);

            if (r.note && below(version, 6))
                r.datap = wrapSignRuns(r.datap);

            // Nine items as every reader expects, and any later item that says something (a lyric
            // line's reading of its syllables lives in item 9).
            int last = 8;
            for (int i = 9; i < items.size(); ++i)
                if (!items[i].isEmpty())
                    last = i;
            r.exp.clear();
            for (int i = 0; i <= last; ++i)
                r.exp += items.value(i) + u',';
            return r;
        }

        bool records()
        {
            // In drawing order (y, then record number): new record numbers keep the order in which
            // records of equal height were drawn.
            if (!src.select(Selection::allRecords(Selection::Order::ByY))
                || !tar.select(Selection::insertCursor()))
                return false;
            const bool dropGroups = below(version, kCurrentVersion);
            for (; !src.isEOF(); src.MoveNext()) {
                if (const QString bad = outOfRange(src, kRecordRanges); !bad.isEmpty()) {
                    problem = QStringLiteral("record %1: %2").arg(src.currentRowId()).arg(bad);
                    return false;
                }
                // Laying out a text takes time and memory with its length: a text no page could
                // show is refused before it is laid out.
                if (const qsizetype length = src.fieldText(QStringLiteral("datap")).size();
                    length > kMaxRecordText) {
                    tooLong = QStringLiteral("record %1 holds a text of %2 characters; a record holds at most %3")
                                  .arg(src.currentRowId())
                                  .arg(length)
                                  .arg(kMaxRecordText);
                    return false;
                }
                if (dropGroups && src.fieldInt(QStringLiteral("t")) == LayerGroup)
                    continue;
                // A record that cannot be written is lost, the rest of the document still comes.
                tar.addRecord(convertRecord());
            }
            return true;
        }

        void templates()
        {
            if (below(version, 5.2) || !src.select(Selection::templates()))
                return;
            for (; !src.isEOF(); src.MoveNext()) {
                if (!tar.select(Selection::templates()))
                    return;
                if (tar.isEOF())
                    tar.AddNew();
                for (const char* name : { "page", "templatename", "templatedata" })
                    copyField(src, tar, QString::fromLatin1(name));
                tar.Update();
            }
        }
    };

    QString missingColumns(clsDB& src)
    {
        const QStringList have = src.tableColumns(Table::Mem);
        QStringList missing;
        for (const char* name : kNeededColumns) {
            if (!have.contains(QLatin1String(name), Qt::CaseInsensitive))
                missing << QLatin1String(name);
        }
        return missing.join(QStringLiteral(", "));
    }

    StoreResult outOfRangeFailure(const QString& problem)
    {
        return StoreResult::failure(
            QStringLiteral("a number field holds a value no document can hold (%1)").arg(problem), kDamaged);
    }

} // namespace

QString wrapSignRuns(const QString& datap)
{
    QString out;
    out.reserve(datap.size() + 8);
    bool inRun = false;
    for (const QChar c : datap) {
        if (c == QChar(kSignOpen) || c == QChar(kSignClose))
            continue;
        const bool sign = kSignChars.contains(c);
        if (sign && !inRun)
            out += QChar(kSignOpen);
        else if (!sign && inRun)
            out += QChar(kSignClose);
        inRun = sign;
        out += c;
    }
    if (inRun)
        out += QChar(kSignClose);
    return out;
}

QString expandOldSign(const QString& sign, int* lineBase)
{
    QString out;
    for (qsizetype i = 0; i < std::min<qsizetype>(sign.size(), 41); ++i)
        out += sign[i] + QStringLiteral("|");
    int base = 0;
    if (sign.size() > 1 && sign[1] >= u'0' && sign[1] <= u'9') {
        base = sign[1].unicode() - u'0';
        if (base > 4)
            base -= 4;
    }
    if (lineBase)
        *lineBase = base;
    return out;
}

QString voiceSpacingFromTag(
    const QString& bak, bool noteLine, int lineBase, double digitHeight, double twipsPerPixel)
{
    QString out;
    int d = 0;
    const QString chars = bak.mid(2, 256);
    for (const QChar c : chars) {
        if (c >= u'0' && c <= u'9') {
            d = c.unicode() - u'0';
            if (d > 4)
                d = 4 - d;
        }
        const double twips = noteLine ? digitHeight * (lineBase + d) / 9 : digitHeight * d / 4;
        out += QString::number(roundHalfEven(twips / twipsPerPixel)) + u'|';
    }
    return out;
}

StoreResult ChangDB(const QString& file, const QString& emptyDocument, const ConvertOptions& options)
{
    const QString folder
        = options.scratchFolder.isEmpty() ? QFileInfo(file).absolutePath() : options.scratchFolder;
    Scratch s;
    s.source = QDir(folder).filePath(QStringLiteral("changSrcdb.tmp"));
    s.target = QDir(folder).filePath(QStringLiteral("changTardb.tmp"));
    if (!copyOver(emptyDocument, s.target))
        return StoreResult::failure(QStringLiteral("cannot copy the empty document ") + emptyDocument);

    StoreResult result;
    std::optional<double> version;
    s.src.setDatabaseName(s.source);
    s.tar.setDatabaseName(s.target);
    std::optional<QString> damage;
    std::optional<QString> view;
    if (const qint64 size = QFileInfo(file).size(); size > kMaxDocumentBytes) {
        result = StoreResult::failure(QStringLiteral("the file is too large for a document (%1 MB; at most %2 MB)")
                                          .arg(size >> 20)
                                          .arg(kMaxDocumentBytes >> 20),
            QStringLiteral("Err_FileTooLarge"));
    } else if (!copyDatabaseOver(file, s.source)) {
        result = StoreResult::failure(QStringLiteral("cannot read ") + file);
    } else if (damage = s.src.quickCheck(); damage && !damage->isEmpty()) {
        // A damaged file reads back with fields silently changed: refused before anything is read.
        result = StoreResult::failure(QStringLiteral("the document is damaged: ") + *damage, kDamaged);
    } else if (view = s.src.viewInPlaceOfTable(); view && !view->isEmpty()) {
        // A view would run a query of the file's choosing every time the table is read.
        result = StoreResult::failure(
            QStringLiteral("not a document: its table %1 is not a plain table").arg(*view), kDamaged);
    } else if (!s.src.select(Selection::header()) || s.src.isEOF()) {
        result = StoreResult::failure(QStringLiteral("not a document (no header)"));
    } else if (const QString missing = missingColumns(s.src); !missing.isEmpty()) {
        result = StoreResult::failure(
            QStringLiteral("the document's records lack the column %1").arg(missing), kDamaged);
    } else {
        const QString ver = s.src.fieldText(QStringLiteral("ver"));
        version = verVersion(ver);
        if (!version)
            result = StoreResult::failure(QStringLiteral("unknown document version \"%1\"").arg(ver));
        else if (*version > kCurrentVersion + kEps)
            result = StoreResult::failure(
                QStringLiteral("document version %1 is newer than this program reads").arg(*version));
    }

    if (result) {
        if (options.busy)
            options.busy(true);
        Copier c { s.src, s.tar, options, *version, 0, {} };
        // The transaction needs the connection: open it on the header first.
        s.tar.select(Selection::header());
        clsDB::Transaction tx(s.tar);
        // The header row is selected again by the copier; the source cursor is re-run for it.
        s.src.select(Selection::header());
        if (!c.header())
            result = c.problem.isEmpty()
                ? StoreResult::failure(QStringLiteral("cannot write the header: ") + s.tar.lastError())
                : outOfRangeFailure(c.problem);
        if (result) {
            c.tracks();
            if (!c.records())
                result = !c.tooLong.isEmpty() ? StoreResult::failure(c.tooLong, kDamaged)
                    : c.problem.isEmpty()     ? StoreResult::failure(QStringLiteral("not a document (no records)"))
                                              : outOfRangeFailure(c.problem);
        }
        if (result)
            c.templates();
        if (result && !tx.commit())
            result = StoreResult::failure(QStringLiteral("cannot write the converted document"));
        if (options.busy)
            options.busy(false);
    }

    s.src.close();
    s.tar.close();
    // On refusal the working copy still becomes the untouched empty document: the document stays
    // in the tab list, empty.
    if (!result) {
        copyOver(emptyDocument, file);
        return result;
    }
    // The file's log went into the scratch source; the rebuilt copy has none of its own.
    QFile::remove(file + QStringLiteral("-wal"));
    if (!copyOver(s.target, file))
        return StoreResult::failure(QStringLiteral("cannot write ") + file);
    return result;
}

} // namespace tunola
