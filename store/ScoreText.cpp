/*
 * Converts a document to score text and back. DBtoTXT walks the document's shared `tempdata`
 * cursor over the header row, then every record in y order, and turns each non-null field into a
 * TAG(value)= piece through a per-type formatter. TXTToDB reads the pieces left to right into one
 * set of running values; each DATAP piece adds a record from those values, and in normal mode the
 * header is written after the last piece, all inside one transaction. scoreTextFromBytes picks
 * UTF-8 or UTF-16 for a file's bytes, and looksLikeScoreText checks that decoded text starts with
 * a piece.
 */
#include "store/ScoreText.h"

#include "store/Document.h"
#include "store/Numbers.h"
#include "store/PercentCodec.h"

#include <QStringDecoder>
#include <limits>
#include <optional>

namespace tunola {

// The value goes in as it is, so the caller must escape any ")=" in it; CMDTXT("X", "120") gives
// "X(120)=".
QString CMDTXT(const QString& cmd, const QString& value) { return cmd + u'(' + value + QStringLiteral(")="); }

namespace {

    // Appends a piece when the field holds a value; `format` turns the stored value into text.
    template <typename F>
    void piece(QString& out, const char* tag, const clsDB& db, const char* field, F format)
    {
        const QVariant v = db.field(QLatin1String(field));
        // A null field writes no piece, so an import keeps whatever running value the previous
        // record's piece of that tag left.
        if (v.isNull() || !v.isValid())
            return;
        out += QLatin1String(tag);
        out += u'(';
        out += format(v);
        out += QStringLiteral(")=");
    }

    QString asInteger(const QVariant& v)
    {
        // A REAL stored in an integer column is rounded through roundHalfEven rather than cut by
        // toLongLong, so it still writes a whole number that the import's integer parsing accepts.
        if (v.typeId() == QMetaType::Double)
            return QString::number(roundHalfEven(v.toDouble()));
        return QString::number(v.toLongLong());
    }
    // Narrowed to float first so the text matches the single precision the import reads it back
    // into.
    QString asReal(const QVariant& v) { return formatReal(static_cast<float>(v.toDouble())); }
    QString asNumber(const QVariant& v) { return formatNumber(v.toDouble()); }
    QString asFlag(const QVariant& v)
    {
        // Any non-zero value, 1 or -1 alike, writes "-1"; toFlag reads any number back, so both
        // come back true.
        return v.toDouble() != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    }
    QString asTrueFalse(const QVariant& v)
    {
        return v.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    QString asEncoded(const QVariant& v) { return percentEncodeSafe(v.toString()); }
    // Raw text fields keep their characters; only what would end the piece early or not come back
    // is escaped (a font name with ")=" in it would otherwise cut the record short).
    QString asRaw(const QVariant& v) { return escapeRawValue(v.toString()); }
    QString asDatap(const QVariant& v)
    {
        QString s = v.toString();
        // The import decodes first and then turns every "BFH" back into "%": "a%b" is written as
        // the encoding of "aBFHb".
        s.replace(u'%', QStringLiteral("BFH"));
        return percentEncodeSafe(s);
    }

} // namespace

QString DBtoTXT(Document& doc)
{
    // Both directions share this one cursor; each select repositions it, so the header must be
    // read before the record select.
    clsDB& db = doc.tempdata();
    QString out;
    // An empty header table gives no header pieces and the text starts with the first record.
    if (db.select(Selection::header()) && !db.isEOF()) {
        piece(out, "NAME", db, "name", asEncoded);
        piece(out, "JIEPAI", db, "jiepai", asInteger);
        piece(out, "DIAO", db, "diao", asInteger);
        piece(out, "SPEED", db, "speed", asInteger);
        piece(out, "COPYRIGHT", db, "copyright", asEncoded);
        piece(out, "PICW", db, "picw", asReal);
        piece(out, "PICH", db, "pich", asReal);
        piece(out, "SIGN", db, "sign", asRaw);
        piece(out, "VER", db, "ver", asRaw);
        piece(out, "NEXTONLYID", db, "nextonlyid", asInteger);
    }
    if (!db.select(Selection::allRecords(Selection::Order::ByY)))
        return out;
    // DATAP is the last piece of each record because the import adds a record only when it meets
    // DATAP, using the pieces read before it.
    for (; !db.isEOF(); db.MoveNext()) {
        piece(out, "X", db, "x", asReal);
        piece(out, "Y", db, "y", asReal);
        piece(out, "W", db, "w", asReal);
        piece(out, "H", db, "h", asReal);
        piece(out, "T", db, "t", asInteger);
        piece(out, "P", db, "p", asInteger);
        piece(out, "FN", db, "fn", asRaw);
        piece(out, "FS", db, "fs", asNumber);
        piece(out, "FC", db, "fc", asInteger);
        piece(out, "FB", db, "fb", asFlag);
        piece(out, "FI", db, "fi", asFlag);
        piece(out, "BAK", db, "bak", asRaw);
        piece(out, "EXP", db, "exp", asRaw);
        // An unset flag is written as an empty piece: leaving it out would let the import give this
        // record the flag of the record before.
        if (db.field(QStringLiteral("note")).isNull())
            out += QStringLiteral("NOTE()=");
        else
            piece(out, "NOTE", db, "note", asTrueFalse);
        piece(out, "ANGLE", db, "angle", asInteger);
        piece(out, "ONLYID", db, "onlyid", asInteger);
        piece(out, "DATAP", db, "datap", asDatap);
    }
    return out;
}

namespace {

    // The running values of an import: every piece updates one, every DATAP adds a record from all.
    struct Running {
        // Zero and empty until a piece sets them; nothing resets them between records, which is
        // how a record inherits values it has no piece for.
        int t = 0, p = 0, fc = 0, angle = 0, onlyid = 0, nextonlyid = 0;
        int jiepai = 0, diao = 0, speed = 0;
        bool fb = false, fi = false;
        float x = 0, y = 0, w = 0, h = 0, picw = 0, pich = 0;
        // Whole number because FS goes through parseWhole; a font size with a fraction stops the
        // import.
        int fs = 0;
        QString fn, bak, exp, note, name, copyright, sign, ver;
    };

    // Keeps the 16-bit range of the record fields: "32767" passes, "40000" gives nullopt and stops
    // the import.
    std::optional<int32_t> toInt16(const QString& v)
    {
        const auto n = parseWhole(v);
        if (!n || *n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max())
            return std::nullopt;
        return n;
    }

    std::optional<float> toSingle(const QString& v)
    {
        const auto n = parseNumber(v);
        // Rejects magnitudes beyond the largest float, such as 1e39, instead of narrowing them.
        if (!n || std::fabs(*n) > std::numeric_limits<float>::max())
            return std::nullopt;
        return static_cast<float>(*n);
    }

    std::optional<bool> toFlag(const QString& v)
    {
        // "True" and "false" in any case, then any number: "-1" is true, "0" false, "yes" gives
        // nullopt.
        if (v.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        const auto n = parseNumber(v);
        if (!n)
            return std::nullopt;
        return *n != 0;
    }

    bool addRecord(clsDB& db, const Running& r, int page, const QString& datap)
    {
        if (!db.AddNew())
            return false;
        db.setField(QStringLiteral("t"), r.t);
        db.setField(QStringLiteral("p"), page);
        db.setField(QStringLiteral("x"), r.x);
        db.setField(QStringLiteral("y"), r.y);
        db.setField(QStringLiteral("w"), r.w);
        db.setField(QStringLiteral("h"), r.h);
        db.setField(QStringLiteral("fn"), r.fn);
        db.setField(QStringLiteral("fs"), r.fs);
        db.setField(QStringLiteral("fc"), r.fc);
        db.setField(QStringLiteral("fb"), r.fb ? 1 : 0);
        db.setField(QStringLiteral("fi"), r.fi ? 1 : 0);
        db.setField(QStringLiteral("bak"), r.bak);
        db.setField(QStringLiteral("exp"), r.exp.isEmpty() ? QStringLiteral("0,") : r.exp);
        // An empty running NOTE leaves the field unset, matching the "NOTE()=" that DBtoTXT writes
        // for a null flag.
        if (!r.note.isEmpty())
            db.setField(QStringLiteral("note"), toFlag(r.note).value_or(false) ? 1 : 0);
        db.setField(QStringLiteral("angle"), r.angle);
        db.setField(QStringLiteral("onlyid"), r.onlyid);
        db.setField(QStringLiteral("datap"), datap);
        return db.Update();
    }

    bool writeHeader(clsDB& db, const Running& r)
    {
        if (!db.select(Selection::header()))
            return false;
        if (db.isEOF() && !db.AddNew())
            return false;
        db.setField(QStringLiteral("name"), percentDecode(r.name));
        db.setField(QStringLiteral("jiepai"), r.jiepai);
        db.setField(QStringLiteral("diao"), r.diao);
        db.setField(QStringLiteral("sign"), r.sign);
        db.setField(QStringLiteral("ver"), r.ver.isEmpty() ? QStringLiteral("4.0;") : r.ver);
        db.setField(QStringLiteral("speed"), r.speed);
        db.setField(QStringLiteral("copyright"), percentDecode(r.copyright));
        db.setField(QStringLiteral("picw"), r.picw);
        db.setField(QStringLiteral("pich"), r.pich);
        db.setField(QStringLiteral("nextonlyid"), r.nextonlyid);
        return db.Update();
    }

} // namespace

ImportResult TXTToDB(Document& doc, const QString& text, bool isTemplate)
{
    ImportResult result;
    clsDB& db = doc.tempdata();
    // Fails when the document is not open; on success it leaves a cursor with no rows for AddNew.
    if (!db.select(Selection::insertCursor())) {
        result.ok = false;
        result.message = QStringLiteral("document not open: ") + db.lastError();
        return result;
    }
    Running r;
    // One transaction for the whole text; whatever was added is kept even when the import stops.
    clsDB::Transaction tx(db);
    const auto stop = [&](const QString& tag, const QString& value) {
        result.ok = false;
        result.message = QStringLiteral("%1(%2) is not a number of the right kind").arg(tag, value.left(40));
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Parsing "X(120)=Y(" from i = 0: open = 1, close = 5, tag "X", value "120", and i moves
        // to 7, just past "=".
        const qsizetype open = text.indexOf(u'(', i);
        if (open < 0)
            break; // trailing characters without a piece
        // The search starts after "(", so a value may contain "(" but never ")=", which is why the
        // export escapes it.
        const qsizetype close = text.indexOf(QStringLiteral(")="), open + 1);
        if (close < 0) {
            result.incompleteTail = true;
            result.message = QStringLiteral("the text ends inside a piece; the rest was ignored");
            break;
        }
        // Characters between pieces (line breaks, spaces) become part of the tag, which then does
        // not match and the piece is skipped.
        const QStringView tag = QStringView(text).mid(i, open - i);
        const QString value = text.mid(open + 1, close - open - 1);
        i = close + 2;

        if (tag == u"X" || tag == u"Y" || tag == u"W" || tag == u"H" || tag == u"PICW" || tag == u"PICH") {
            const auto v = toSingle(value);
            if (!v) {
                stop(tag.toString(), value);
                break;
            }
            // The last branch is PICH, the only tag left in this group.
            float& target = tag == u"X" ? r.x
                : tag == u"Y"           ? r.y
                : tag == u"W"           ? r.w
                : tag == u"H"           ? r.h
                : tag == u"PICW"        ? r.picw
                                        : r.pich;
            target = *v;
        } else if (tag == u"T" || tag == u"P" || tag == u"JIEPAI" || tag == u"DIAO" || tag == u"SPEED") {
            // T, P, JIEPAI, DIAO and SPEED are held to the 16-bit range even though Running stores
            // them as int.
            const auto v = toInt16(value);
            if (!v) {
                stop(tag.toString(), value);
                break;
            }
            int& target = tag == u"T" ? r.t
                : tag == u"P"         ? r.p
                : tag == u"JIEPAI"    ? r.jiepai
                : tag == u"DIAO"      ? r.diao
                                      : r.speed;
            target = *v;
        } else if (tag == u"FC" || tag == u"ANGLE" || tag == u"ONLYID" || tag == u"NEXTONLYID"
            || tag == u"FS") {
            // These take any whole number; an empty ONLYID reads as 0 and an empty NEXTONLYID as
            // 1.
            std::optional<int32_t> v;
            if (value.isEmpty() && tag == u"ONLYID")
                v = 0;
            else if (value.isEmpty() && tag == u"NEXTONLYID")
                v = 1;
            else
                v = parseWhole(value);
            if (!v) {
                stop(tag.toString(), value);
                break;
            }
            int& target = tag == u"FC" ? r.fc
                : tag == u"ANGLE"      ? r.angle
                : tag == u"ONLYID"     ? r.onlyid
                : tag == u"FS"         ? r.fs
                                       : r.nextonlyid;
            target = *v;
        } else if (tag == u"FB" || tag == u"FI") {
            const auto v = toFlag(value);
            if (!v) {
                stop(tag.toString(), value);
                break;
            }
            (tag == u"FB" ? r.fb : r.fi) = *v;
        } else if (tag == u"NOTE") {
            // NOTE is only checked here and kept as text; addRecord converts it, and an empty
            // value means "unset".
            if (!value.isEmpty() && !toFlag(value)) {
                stop(tag.toString(), value);
                break;
            }
            r.note = value;
        } else if (tag == u"NAME") {
            r.name = value;
        } else if (tag == u"COPYRIGHT") {
            r.copyright = value;
        } else if (tag == u"SIGN") {
            r.sign = unescapeRawValue(value);
        } else if (tag == u"VER") {
            r.ver = unescapeRawValue(value);
        } else if (tag == u"FN") {
            r.fn = unescapeRawValue(value);
        } else if (tag == u"BAK") {
            r.bak = unescapeRawValue(value);
        } else if (tag == u"EXP") {
            r.exp = unescapeRawValue(value);
        } else if (tag == u"DATAP") {
            // In template mode a record whose P is 0 or less is skipped without adding anything.
            if (!isTemplate || r.p > 0) {
                if (isTemplate)
                    r.p = doc.CurPage; // holds the current page until the next P piece
                QString raw = value;
                // Shields "%page%" from percentDecode: "x%page%y" becomes "xBFHpageBFHy", decodes
                // unchanged, and the BFH replacement restores "x%page%y".
                raw.replace(QStringLiteral("%page%"), QStringLiteral("BFHpageBFH"));
                QString datap = percentDecode(raw);
                datap.replace(QStringLiteral("BFH"), QStringLiteral("%"));
                if (!addRecord(db, r, r.p, datap)) {
                    result.ok = false;
                    result.message = QStringLiteral("cannot add a record: ") + db.lastError();
                    break;
                }
                ++result.recordsAdded;
            }
        }
        // any other tag: skipped with its value
    }

    // Only a text read to its end writes the header, from the last value of each header piece; a
    // header piece that never appeared writes zero or empty.
    if (result.ok && !isTemplate) {
        if (!writeHeader(db, r)) {
            result.ok = false;
            result.message = QStringLiteral("cannot write the header: ") + db.lastError();
        } else {
            result.headerWritten = true;
        }
    }
    // After a failed commit the result reports nothing added and no header written.
    if (!tx.commit()) {
        result.ok = false;
        result.headerWritten = false;
        result.recordsAdded = 0;
        result.message = QStringLiteral("cannot write the document: ") + db.lastError();
        return result;
    }
    // Reloads the document settings only when the header changed; template imports never reach
    // this.
    if (result.headerWritten)
        doc.loaddata();
    return result;
}

QString scoreTextFromBytes(const QByteArray& bytes, QString* encoding)
{
    // Without a mark, the piece tags are ASCII: a zero byte beside each of the first ones gives
    // UTF-16 away, and on which side says the byte order.
    const auto zerosAt = [&bytes](int first) {
        // Fewer than 8 bytes never count as UTF-16, so such short files decode as UTF-8.
        if (bytes.size() < 8)
            return false;
        for (int k = first; k < 8; k += 2) {
            // Looks at four code units: in UTF-16LE "X(" is 58 00 28 00, zeros at 1, 3, 5 and 7
            // with a non-zero byte before each; for first = 0 the partner is the byte after.
            if (bytes[k] != 0 || bytes[k + (first == 0 ? 1 : -1)] == 0)
                return false;
        }
        return true;
    };
    std::optional<QStringConverter::Encoding> utf16;
    // A mark decides before the zero pattern, and little-endian is tried first.
    if (bytes.startsWith("\xFF\xFE") || zerosAt(1))
        utf16 = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF") || zerosAt(0))
        utf16 = QStringConverter::Utf16BE;
    if (encoding)
        *encoding = utf16 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8");
    QString text;
    if (utf16) {
        QStringDecoder decode(*utf16);
        text = decode(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    // Drops a mark left at the start after decoding, so the first tag starts at index 0.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool looksLikeScoreText(const QString& text)
{
    qsizetype i = 0;
    // A byte-order mark (from an editor) is the one thing allowed before the first tag; the caller
    // removes it before importing. Anything else there would silently spoil the first piece.
    if (i < text.size() && text[i] == QChar(0xFEFF))
        ++i;
    const qsizetype start = i;
    // The tag must be one or more letters A to Z right before "(": "X(1)=" passes, "x(1)=" and
    // "\nX(1)=" do not.
    while (i < text.size() && text[i] >= u'A' && text[i] <= u'Z')
        ++i;
    return i > start && i < text.size() && text[i] == u'(' && text.indexOf(QStringLiteral(")="), i) > 0;
}

} // namespace tunola
