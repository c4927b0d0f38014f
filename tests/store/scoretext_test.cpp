/*
 * Exercises the percent codec and the tagged score text of TAG(value)= pieces. Each test imports a
 * text with TXTToDB into a fresh TempDocument, reads the records back in y order, and often writes
 * the document out again with DBtoTXT to check a round trip. Between them the tests fix the
 * decoder's all-or-nothing rule and inheritance of missing pieces from the record before. They
 * also cover template mode, the stop on an unconvertible number, tolerance of cut or junk input,
 * recognition of score text, and reading bytes saved as UTF-8 or UTF-16.
 */
#include "store/PercentCodec.h"
#include "store/ScoreText.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::addBox;
using tunola::test::TempDocument;

namespace {

// A one-record text whose pieces stand in the order and form DBtoTXT writes them, so exporting it
// after import must give back exactly these characters. PICH has a fraction to show that the
// header keeps it as a float.
const QString kMinimalA4 = QStringLiteral(
    "NAME(Song)=JIEPAI(31)=DIAO(0)=SPEED(120)=COPYRIGHT()=PICW(11907)=PICH(16839.9)=SIGN()=VER(6.2;)="
    "NEXTONLYID(1)=X(1000)=Y(2000)=W(3000)=H(2300)=T(0)=P(0)=FN(Arial)=FS(11)=FC(0)=FB(0)=FI(0)=BAK()="
    "EXP(0,)=NOTE(False)=ANGLE(0)=ONLYID(0)=DATAP(Song)=");

// Records of a document in y order.
QList<Record> records(Document& d)
{
    QList<Record> out;
    // The select and the loop use the document's one shared tempdata cursor, so any selection made
    // before this call is replaced.
    d.tempdata().select(Selection::allRecords(Selection::Order::ByY));
    for (; !d.tempdata().isEOF(); d.tempdata().MoveNext())
        out << d.tempdata().current();
    return out;
}

// A document with no records (the fixture's empty document has none).
struct Imported {
    TempDocument td;
    ImportResult result;
    // CurPage is set before the import because template mode puts the records it adds on the
    // current page.
    explicit Imported(const QString& text, bool isTemplate = false, int curPage = 0)
    {
        td->CurPage = curPage;
        result = TXTToDB(td.doc(), text, isTemplate);
    }
    // Each call reads the records again and moves the document's cursor, so a caller that loops
    // should keep the returned list.
    QList<Record> recs() { return records(td.doc()); }
};

} // namespace

TEST(PercentCodec, EncodesAndDecodesTheTable)
{
    struct Case {
        QString plain;
        QString encoded;
    };
    // Each pair must map both ways. U+07FF and U+0800 sit where a character goes from two encoded
    // bytes to three. Empty text stays empty.
    const Case cases[] = {
        { QStringLiteral("é"), QStringLiteral("%C3%A9") },
        { QStringLiteral("中"), QStringLiteral("%E4%B8%AD") },
        { QString(QChar(0x0800)), QStringLiteral("%E0%A0%80") },
        { QString(QChar(0x07FF)), QStringLiteral("%DF%BF") },
        { QStringLiteral("a b\r\n(1)"), QStringLiteral("a b\r\n(1)") }, // ASCII untouched
        { QString(), QString() },
        // U+1D11E as its surrogate pair: two three-byte groups.
        { QString::fromUcs4(U"\U0001D11E"), QStringLiteral("%ED%A0%B4%ED%B4%9E") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEncode(c.plain), c.encoded) << c.encoded.toStdString();
        EXPECT_EQ(percentDecode(c.encoded), c.plain) << c.encoded.toStdString();
    }
    // Because '%' and '+' pass through unescaped, plain text holding them is not guaranteed to
    // come back: "a+b" would decode as "a b".
    EXPECT_EQ(percentEncode(QStringLiteral("%+")), QStringLiteral("%+")) << "not even % and + are escaped";

    // Decoder rules.
    const std::pair<const char*, QString> decodes[] = {
        { "a+b", QStringLiteral("a b") },
        { "%41%62", QStringLiteral("Ab") },
        { "%c3%a9", QStringLiteral("é") }, // lower-case hex is read too
        { "100%", QStringLiteral("100%") }, // ends inside an escape: whole value undecoded
        { "%C3%A9 50%ZZ", QStringLiteral("%C3%A9 50%ZZ") }, // one bad escape spoils the whole value
        { "%E4%B8", QStringLiteral("%E4%B8") }, // three-byte group cut short
        { "%C3A9", QStringLiteral("%C3A9") }, // second group without its "%"
        { "BFH", QStringLiteral("BFH") },
    };
    // A single truncated or malformed escape makes percentDecode return its whole input unchanged,
    // never a partial decode. "BFH" is left alone here, so its reading as "%" in DATAP belongs to
    // the importer.
    for (const auto& [in, want] : decodes)
        EXPECT_EQ(percentDecode(QString::fromUtf8(in)), want) << in;

    // The safe form escapes what would not come back.
    const QString tricky = QStringLiteral("1+1=2 (50%) x)=y 中");
    // The safe form escapes '+' and '%'. It escapes ')' only where '=' follows, because ")=" would
    // end the piece early, so "(50%)" keeps its ')' while "x)=y" becomes "x%29=y".
    EXPECT_EQ(percentEncodeSafe(tricky), QStringLiteral("1%2B1=2 (50%25) x%29=y %E4%B8%AD"));
    EXPECT_EQ(percentDecode(percentEncodeSafe(tricky)), tricky);
}

TEST(ScoreText, MinimalA4RoundTrips)
{
    Imported im(kMinimalA4);
    ASSERT_TRUE(im.result.ok) << im.result.message.toStdString();
    EXPECT_TRUE(im.result.headerWritten);
    ASSERT_EQ(im.result.recordsAdded, 1);
    // value(0) gives a default Record when the list is empty, so the checks below fail instead of
    // crashing.
    const Record r = im.recs().value(0);
    EXPECT_EQ(r.x, 1000);
    EXPECT_EQ(r.h, 2300);
    EXPECT_EQ(r.fn, QStringLiteral("Arial"));
    EXPECT_EQ(r.fs, 11);
    EXPECT_FALSE(r.note);
    EXPECT_EQ(r.datap, QStringLiteral("Song"));
    EXPECT_EQ(im.td->title(), QStringLiteral("Song"));
    EXPECT_FLOAT_EQ(im.td->pich(), 16839.9f);
    // The export must reproduce every piece in the original order and formatting.
    EXPECT_EQ(DBtoTXT(im.td.doc()), kMinimalA4);
}

TEST(ScoreText, ExportImportKeepsTextsAndNumbers)
{
    TempDocument src;
    Document& d = src.doc();
    // The header name mixes CRLF, '+', '%' and CJK text, all of which must survive the header
    // round trip.
    const QString name = QStringLiteral("Title 中文\r\nSub+title\r\n\r\ni\r\n100%\r\n");
    d.tempdata().select(Selection::header());
    d.tempdata().setField(QStringLiteral("name"), name);
    d.tempdata().setField(QStringLiteral("copyright"), QStringLiteral("词：a)=b"));
    d.tempdata().Update();
    // addBox returns the record number, which byBh uses to select that record for editing.
    const int a = addBox(
        d, 1, 0, 100.25f, 200, 5000, 900, QStringLiteral("1 2 | 3 - %page% a%b BFH x+y (1)=2\r\nline"));
    d.tempdata().select(Selection::byBh(a));
    d.tempdata().setField(QStringLiteral("note"), 1);
    d.tempdata().setField(QStringLiteral("fb"), 1);
    d.tempdata().setField(QStringLiteral("fc"), 0x00FF8040);
    d.tempdata().setField(QStringLiteral("angle"), -90);
    d.tempdata().setField(QStringLiteral("onlyid"), 12);
    // draw is stored in the record, but DBtoTXT does not write it, so it must come back empty.
    d.tempdata().setField(QStringLiteral("draw"), QStringLiteral("not exported"));
    d.tempdata().Update();
    // This record lies at y 50, above the first one at y 200, so after the y sort it becomes
    // recs[0].
    addBox(d, 2, 1, 0, 50, 10, 60, QStringLiteral("é"));

    const QString text = DBtoTXT(d);
    EXPECT_FALSE(text.contains(QStringLiteral("not exported")));
    // The exported flags are written as FB(-1) and NOTE(True), not as 1.
    EXPECT_TRUE(text.contains(QStringLiteral("FB(-1)=")));
    EXPECT_TRUE(text.contains(QStringLiteral("NOTE(True)=")));

    Imported im(text);
    ASSERT_TRUE(im.result.ok) << im.result.message.toStdString();
    const QList<Record> recs = im.recs();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].datap, QStringLiteral("é"));
    EXPECT_EQ(recs[0].p, 1);
    // A literal "BFH" is the one thing that does not survive: it reads as "%".
    EXPECT_EQ(recs[1].datap, QStringLiteral("1 2 | 3 - %page% a%b % x+y (1)=2\r\nline"));
    EXPECT_FLOAT_EQ(recs[1].x, 100.25f);
    EXPECT_TRUE(recs[1].note);
    EXPECT_TRUE(recs[1].fb);
    EXPECT_FALSE(recs[1].fi);
    EXPECT_EQ(recs[1].fc, 0x00FF8040);
    EXPECT_EQ(recs[1].angle, -90);
    EXPECT_EQ(recs[1].onlyid, 12);
    EXPECT_TRUE(recs[1].draw.isEmpty());
    im.td->tempdata().select(Selection::header());
    EXPECT_EQ(im.td->tempdata().fieldText(QStringLiteral("name")), name);
    EXPECT_EQ(im.td->tempdata().fieldText(QStringLiteral("copyright")), QStringLiteral("词：a)=b"));
}

TEST(ScoreText, DatapPercentIsWrittenAsBFH)
{
    TempDocument src;
    addBox(src.doc(), 0, 0, 0, 0, 10, 10, QStringLiteral("a%b"));
    // A '%' in DATAP is written as BFH instead of being escaped, which is why a literal BFH reads
    // back as '%'.
    EXPECT_TRUE(DBtoTXT(src.doc()).endsWith(QStringLiteral("DATAP(aBFHb)=")));
}

TEST(ScoreText, MissingPiecesInheritAndDefault)
{
    // The second record has no FN, X or T: it takes the first one's values. VER is absent: "4.0;".
    Imported im(QStringLiteral("NAME(S)=JIEPAI(31)=X(10)=Y(1)=T(1)=FN(Serif)=FS(12.5)=DATAP(a)=Y(2)=DATAP(b)="
                               "ONLYID()=EXP()=NOTE()=DATAP(c)="));
    ASSERT_TRUE(im.result.ok) << im.result.message.toStdString();
    const QList<Record> recs = im.recs();
    ASSERT_EQ(recs.size(), 3);
    EXPECT_EQ(recs[1].fn, QStringLiteral("Serif"));
    EXPECT_EQ(recs[1].x, 10);
    EXPECT_EQ(recs[1].t, 1);
    EXPECT_EQ(recs[0].fs, 12) << "FS is taken to the nearest whole number, half to even";
    // An empty ONLYID or EXP piece sets the default, 0 or "0,", rather than inheriting the value
    // from the record before.
    EXPECT_EQ(recs[2].onlyid, 0);
    EXPECT_EQ(recs[2].exp, QStringLiteral("0,"));
    im.td->tempdata().select(Selection::header());
    EXPECT_EQ(im.td->tempdata().fieldText(QStringLiteral("ver")), QStringLiteral("4.0;"));
    // Header pieces missing from the text read back as 0.
    EXPECT_EQ(im.td->tempdata().fieldInt(QStringLiteral("speed")), 0);
    EXPECT_EQ(im.td->tempdata().fieldInt(QStringLiteral("nextonlyid")), 0);

    // Characters between pieces join the next tag, which then does not match: that piece is lost.
    Imported gap(QStringLiteral("X(5)=\r\nFN(Lost)=FN(Kept)=DATAP(a)=\r\nDATAP(lost)="));
    ASSERT_TRUE(gap.result.ok);
    ASSERT_EQ(gap.recs().size(), 1);
    EXPECT_EQ(gap.recs()[0].fn, QStringLiteral("Kept"));
}

TEST(ScoreText, TemplateModeAddsOnlyLaterPagesOntoTheCurrentOne)
{
    // With CurPage 3, the P(0) records are skipped. The P(2) record and the record that inherits
    // its page both land on page 3, and the final P(0) record is skipped again.
    Imported im(
        QStringLiteral("NAME(Other)=PICW(1)=P(0)=DATAP(page0)=P(2)=DATAP(page2 %page%)=DATAP(inherits)="
                       "P(0)=DATAP(again0)="),
        true, 3);
    ASSERT_TRUE(im.result.ok);
    EXPECT_FALSE(im.result.headerWritten);
    const QList<Record> recs = im.recs();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].datap, QStringLiteral("page2 %page%"));
    EXPECT_EQ(recs[0].p, 3);
    EXPECT_EQ(recs[1].p, 3);
    // The fixture's empty document has the title "Title" and PICW 11907, and both are still there.
    EXPECT_EQ(im.td->title(), QStringLiteral("Title")) << "the header is left alone";
    EXPECT_EQ(im.td->picw(), 11907);
}

TEST(ScoreText, UnconvertibleNumberStopsTheImport)
{
    struct Case {
        QString text;
        int added;
    };
    // added counts the records created before the bad piece. An empty JIEPAI fails before any
    // record, and PICW 1e40 fails only after two records.
    const Case cases[] = {
        { QStringLiteral("NAME(A)=X(1)=DATAP(one)=X(abc)=DATAP(two)=SPEED(90)="), 1 },
        { QStringLiteral("DATAP(one)=T(70000)=DATAP(two)="), 1 }, // beyond a 16-bit layer
        { QStringLiteral("JIEPAI()=DATAP(one)="), 0 }, // empty is not a number
        { QStringLiteral("DATAP(one)=FB(yes)=DATAP(two)="), 1 },
        { QStringLiteral("DATAP(one)=NOTE(maybe)=DATAP(two)="), 1 },
        { QStringLiteral("DATAP(one)=DATAP(two)=PICW(1e40)="), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Imported im(c.text);
        EXPECT_FALSE(im.result.ok);
        EXPECT_FALSE(im.result.message.isEmpty());
        EXPECT_FALSE(im.result.headerWritten);
        EXPECT_EQ(im.result.recordsAdded, c.added);
        EXPECT_EQ(im.recs().size(), c.added) << "records added before the bad piece stay";
        // Even when header pieces such as NAME came before the failure, the header stays as it
        // was.
        EXPECT_EQ(im.td->title(), QStringLiteral("Title")) << "the header is not written";
    }
}

TEST(ScoreText, CorruptAndTruncatedTexts)
{
    // Cut inside a piece: the complete pieces are imported, the rest is reported and dropped.
    Imported cut(kMinimalA4 + QStringLiteral("X(5)=DATAP(unfinish"));
    EXPECT_TRUE(cut.result.ok);
    EXPECT_TRUE(cut.result.incompleteTail);
    EXPECT_EQ(cut.recs().size(), 1);
    EXPECT_TRUE(cut.result.headerWritten);

    const QString junk[] = {
        QString(),
        QStringLiteral("no pieces here"),
        QStringLiteral("((((()=)=)=)"),
        QStringLiteral(")=)=(=("),
        QString(QChar(0)) + QStringLiteral("DATAP(") + QChar(0xD800) + QStringLiteral(")="),
        QStringLiteral("DATAP(%E4%B8)=DATAP(%%%)=NAME(%FF%FF%FF)="),
    };
    // The only demands on junk input are that the import returns and that the record count stays
    // small.
    for (const QString& text : junk) {
        Imported im(text);
        EXPECT_LE(im.recs().size(), 3);
    }
    // Unknown tags are skipped with their values, even values that look like pieces.
    Imported unknown(QStringLiteral("WHAT(X(999)=DATAP(a)="));
    ASSERT_EQ(unknown.recs().size(), 1);
    EXPECT_EQ(unknown.recs()[0].x, 0);
}

TEST(ScoreText, Recognition)
{
    EXPECT_TRUE(looksLikeScoreText(kMinimalA4));
    EXPECT_TRUE(looksLikeScoreText(QStringLiteral("\xFEFFX(1)=")));
    // Text before the first tag would join it and make it unrecognised, so a leading CRLF is
    // rejected, while a leading byte-order mark is allowed.
    EXPECT_FALSE(looksLikeScoreText(QStringLiteral("\r\nX(1)="))) << "the first piece would be lost";
    EXPECT_FALSE(looksLikeScoreText(QStringLiteral("name(x)=")));
    EXPECT_FALSE(looksLikeScoreText(QStringLiteral("hello world")));
    EXPECT_FALSE(looksLikeScoreText(QStringLiteral("NAME(unterminated")));
}

TEST(ScoreText, RawFieldsWithPieceEndsComeBack)
{
    // Each value would end its piece early or change on the way back if written as it stands.
    struct Case {
        const char* field;
        QString value;
    };
    // Each case is written both to a record field and to the header's sign field. DBtoTXT must
    // escape it so that the pieces parse and the value comes back unchanged.
    const Case cases[] = {
        { "fn", QStringLiteral("Font)=T(5)=") },
        { "bak", QStringLiteral("JJ)=12") },
        { "exp", QStringLiteral("0,1)=,%29,50%,") },
        { "fn", QStringLiteral("宋体 a+b %25") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        TempDocument src;
        Document& d = src.doc();
        const int bh = addBox(d, 1, 0, 0, 0, 10, 10);
        d.tempdata().select(Selection::byBh(bh));
        d.tempdata().setField(QString::fromLatin1(c.field), c.value);
        d.tempdata().Update();
        d.tempdata().select(Selection::header());
        d.tempdata().setField(QStringLiteral("sign"), c.value);
        d.tempdata().Update();

        Imported im(DBtoTXT(d));
        ASSERT_TRUE(im.result.ok) << im.result.message.toStdString();
        const QList<Record> recs = im.recs();
        ASSERT_EQ(recs.size(), 1);
        EXPECT_EQ(recs[0].t, 1);
        // If the imported record cannot be selected, got is an empty QVariant and the comparison
        // fails.
        const QVariant got = im.td->tempdata().select(Selection::byBh(recs[0].bh))
            ? im.td->tempdata().field(QString::fromLatin1(c.field))
            : QVariant();
        EXPECT_EQ(got.toString(), c.value);
        im.td->tempdata().select(Selection::header());
        EXPECT_EQ(im.td->tempdata().fieldText(QStringLiteral("sign")), c.value);
    }

    // Texts written before these fields were escaped read as they always did.
    Imported old(QStringLiteral("FN(a+b %20 中)=BAK(50%)=DATAP(x)="));
    ASSERT_EQ(old.recs().size(), 1);
    EXPECT_EQ(old.recs()[0].fn, QStringLiteral("a+b %20 中"));
    EXPECT_EQ(old.recs()[0].bak, QStringLiteral("50%"));
}

TEST(ScoreText, UnsetNoteFlagIsNotTakenFromTheRecordBefore)
{
    // The first record never had its flag set; it comes first on export after the y sort.
    Imported im(QStringLiteral("()=Y(4)=DATAP()=Y(0)=NOTE(True)=DATAP()="));
    ASSERT_TRUE(im.result.ok);
    ASSERT_EQ(im.recs().size(), 2);
    Imported again(DBtoTXT(im.td.doc()));
    const QList<Record> recs = again.recs();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_TRUE(recs[0].note);
    EXPECT_FALSE(recs[1].note);
}

TEST(ScoreText, TextsSavedAsUtf16AreReadInEitherByteOrder)
{
    const QString text = QStringLiteral("NAME(Lied \u00fcber \u6b4c)=DATAP(1 2 3)=");
    // Builds the UTF-16 bytes from the QChar units by hand, in the chosen byte order and with or
    // without a leading 0xFEFF.
    const auto utf16 = [&](bool little, bool mark) {
        QByteArray out;
        const QString s = mark ? QChar(0xFEFF) + text : text;
        for (const QChar c : s) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
            out += little ? QByteArray(1, lo) + QByteArray(1, hi) : QByteArray(1, hi) + QByteArray(1, lo);
        }
        return out;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* encoding;
    } cases[] = {
        { "UTF-8", text.toUtf8(), "UTF-8" },
        { "UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8(), "UTF-8" },
        { "UTF-16 little-endian with its mark", utf16(true, true), "UTF-16" },
        { "UTF-16 big-endian with its mark", utf16(false, true), "UTF-16" },
        { "UTF-16 little-endian without a mark", utf16(true, false), "UTF-16" },
        { "UTF-16 big-endian without a mark", utf16(false, false), "UTF-16" },
    };
    for (const auto& c : cases) {
        QString encoding;
        // scoreTextFromBytes must detect UTF-16 in both byte orders even without a mark, and it
        // reports the encoding it chose through the pointer.
        const QString read = scoreTextFromBytes(c.bytes, &encoding);
        EXPECT_EQ(read, text) << c.name;
        EXPECT_EQ(encoding, QLatin1String(c.encoding)) << c.name;
        EXPECT_TRUE(looksLikeScoreText(read)) << c.name;
    }
}
