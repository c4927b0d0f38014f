/*
 * Tests copying records into a CopyBuffer as text and pasting that text with pasteRecords, in the
 * same document and in another one. The text is a run of NAME(value)= pieces, as the last test
 * writes by hand. Pasting creates new records, selects them in buffer order and leaves an undo
 * step. The helpers set the selection, move a record to another page directly through clsDB, and
 * split a group's "|"-separated id list.
 */
#include "edit/CopyBuffer.h"
#include "edit/RecordProperties.h"
#include "edit_fixture.h"
#include "store/Document.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

void select(EditDocument& d, QList<int> bhs)
{
    d.ctx().selection.clear();
    for (int bh : bhs)
        d.ctx().selection.add(SelectionEntry::fromRecord(d.record(bh)));
}

void setPage(EditDocument& d, int bh, int page)
{
    clsDB& db = d.doc().tempdata();
    ASSERT_TRUE(db.select(Selection::byBh(bh)) && !db.isEOF());
    db.setField(QStringLiteral("p"), page);
    db.Update();
}

// Empty parts are skipped, so leading and trailing separators add no entries; each remaining part
// goes through toInt.
QList<int> idsOf(const QString& list)
{
    QList<int> out;
    for (const QString& s : list.split(u'|', Qt::SkipEmptyParts))
        out << s.toInt();
    return out;
}

} // namespace

TEST(CopyPaste, PastedAtTheLastPressSpacedAsBeforeAndSelected)
{
    EditDocument d;
    const int a = d.add(1, 1000, 1000, 9000, 1400, QStringLiteral("1 2 3"));
    const int b = d.add(2, 1000, 1500, 9000, 1800, QStringLiteral("la la"));
    const int c = d.add(0, 2000, 3000, 4000, 3400, QStringLiteral("Title"));
    CopyBuffer buffer;
    select(d, { a, b, c });
    ASSERT_TRUE(CopySelData(d.doc(), d.ctx(), buffer).ok);
    // Pasted records shift down by the press's y minus the first record's top, here 3000 - 1000 =
    // 2000. So b at 1500 lands at 3500 and c at 3000 lands at 5000, while x stays the same.
    d.ctx().lastPress = QPointF(0, 3000); // 2000 below the first record's top
    const EditResult r = pasteRecords(d.doc(), d.ctx(), buffer.text);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.changed);
    const QList<int> pasted = d.ctx().selection.records();
    ASSERT_EQ(pasted.size(), 3);
    const float tops[] = { 3000, 3500, 5000 };
    for (int i = 0; i < 3; ++i) {
        const Record copy = d.record(pasted[i]);
        const Record source = d.record(QList<int> { a, b, c }[i]);
        EXPECT_EQ(copy.y, tops[i]);
        EXPECT_EQ(copy.h - copy.y, source.h - source.y);
        EXPECT_EQ(copy.x, source.x);
        EXPECT_EQ(copy.datap, source.datap);
        EXPECT_EQ(copy.t, source.t);
        EXPECT_EQ(copy.note, source.note);
        EXPECT_TRUE(copy.draw.isEmpty());
    }
    // The buffer stays: pasting again makes three more.
    pasteRecords(d.doc(), d.ctx(), buffer.text);
    EXPECT_EQ(d.ctx().selection.count(), 3);
    EXPECT_NE(d.ctx().selection.records(), pasted);
}

TEST(CopyPaste, RecordsOfAnotherPageKeepTheirPlaceAndAnyTextComesBack)
{
    EditDocument d;
    // The text contains the piece ending ")=", percent sequences, CRLF, a plus sign and non-Latin
    // characters, and all of it must come back unchanged.
    const QString awkward = QStringLiteral("a)=b %25 %29 ) = (x)=\r\nline 2 ¹ 中文 +");
    const int a = d.add(0, 1000, 1000, 3000, 1400, awkward, 0, QStringLiteral("tag)=1"));
    // Page index 2 is the third page; the record's top stays at 1000.
    setPage(d, a, 2);
    CopyBuffer buffer;
    select(d, { a });
    CopySelData(d.doc(), d.ctx(), buffer);

    EditDocument other; // another document: the buffer belongs to the program
    other.ctx().lastPress = QPointF(0, 8000);
    ASSERT_TRUE(pasteRecords(other.doc(), other.ctx(), buffer.text).ok);
    const Record copy = other.record(other.ctx().selection.single());
    EXPECT_EQ(copy.datap, awkward);
    EXPECT_EQ(copy.bak, QStringLiteral("tag)=1"));
    EXPECT_EQ(copy.y, 1000) << "copied from page 3: no offset";
    EXPECT_EQ(copy.p, 0) << "made on the page shown";
}

TEST(CopyPaste, APastedGroupOwnsFreshIdentitiesOfItsPastedMembersOnly)
{
    EditDocument d;
    const int a = d.add(3, 1000, 1000, 1400, 1400);
    const int b = d.add(3, 2000, 2000, 2400, 2400);
    const int g = d.doc().MakeGroup({ a, b });
    const Record sourceGroup = d.record(g);
    CopyBuffer buffer;
    // The member before its group, the other member after it.
    select(d, { a, g, b });
    CopySelData(d.doc(), d.ctx(), buffer);
    d.ctx().lastPress = QPointF(0, 6000);
    ASSERT_TRUE(pasteRecords(d.doc(), d.ctx(), buffer.text).ok);
    const QList<int> pasted = d.ctx().selection.records();
    ASSERT_EQ(pasted.size(), 3);
    const Record pa = d.record(pasted[0]), pg = d.record(pasted[1]), pb = d.record(pasted[2]);
    // The pasted group gets a fresh negative identity and its members get fresh ones. Its id list
    // starts with its own id and then lists the members in paste order.
    EXPECT_LT(pg.onlyid, 0);
    EXPECT_NE(pg.onlyid, sourceGroup.onlyid);
    EXPECT_NE(pa.onlyid, d.record(a).onlyid);
    EXPECT_NE(pb.onlyid, d.record(b).onlyid);
    EXPECT_EQ(idsOf(pg.datap), (QList<int> { pg.onlyid, pa.onlyid, pb.onlyid }));
    EXPECT_EQ(d.record(g).datap, sourceGroup.datap) << "the source group keeps its own list";

    // Moving a pasted member refits only the pasted group.
    MoveRecByID(d.doc(), pa.bh, 500, 9000, 900, 9400, 0);
    EXPECT_EQ(d.record(g).y, sourceGroup.y);
    EXPECT_EQ(d.record(g).h, sourceGroup.h);
    EXPECT_EQ(d.record(a).y, 1000);
    EXPECT_EQ(d.record(pg.bh).h, 9400);

    // A group pasted with one member only lists that one; the member left behind is not its.
    select(d, { g, b });
    CopySelData(d.doc(), d.ctx(), buffer);
    pasteRecords(d.doc(), d.ctx(), buffer.text);
    const QList<int> second = d.ctx().selection.records();
    ASSERT_EQ(second.size(), 2);
    const Record g2 = d.record(second[0]);
    // The list holds only the group's id and the id of the pasted b.
    EXPECT_EQ(idsOf(g2.datap), (QList<int> { g2.onlyid, d.record(second[1]).onlyid }));
    // A record copied without its group keeps no identity.
    select(d, { a });
    CopySelData(d.doc(), d.ctx(), buffer);
    pasteRecords(d.doc(), d.ctx(), buffer.text);
    EXPECT_EQ(d.record(d.ctx().selection.single()).onlyid, 0);
}

TEST(VoiceCopy, ChosenLinesAndTheirTagCharacters)
{
    struct Case {
        const char* datap;
        const char* bak;
        const char* voices;
        const char* lines;
        const char* newBak;
    } cases[] = {
        { "v1\r\nv2\r\nv3", "J0ABC", "2", "v2", "J0B" },
        { "v1\r\nv2\r\nv3", "J0ABC", "3;1", "v3\r\nv1", "J0CA" },
        { "v1", "X", "1,3", "v1", "X" },
        { "v1\r\n\r\nv3", "", "2", "", "" }, // an empty line counts as missing
        { "v1\r\nv2", "", "0,21", "", "" },
    };
    // GetSHengBu picks the datap lines named by the 1-based numbers in voices, in the order given,
    // with ";" or "," between them. It builds bak from bak's first two characters plus the
    // character at each picked voice, so "J0ABC" with "3;1" gives v3 and v1 and "J0CA". A number
    // of 0, one past the last line, or one that names an empty line adds nothing.
    for (const Case& c : cases) {
        Record r;
        r.datap = QString::fromLatin1(c.datap);
        r.bak = QString::fromLatin1(c.bak);
        QString bak;
        EXPECT_EQ(GetSHengBu(r, QString::fromLatin1(c.voices), &bak), QString::fromLatin1(c.lines))
            << c.voices;
        EXPECT_EQ(bak, QString::fromLatin1(c.newBak)) << c.voices;
    }

    EditDocument d;
    const int three
        = d.add(1, 1000, 1000, 9000, 1400, QStringLiteral("1 2\r\n3 4\r\n5 6"), 0, QStringLiteral("J0abc"));
    const int one = d.add(1, 1000, 2000, 9000, 2400, QStringLiteral("7 7"));
    CopyBuffer buffer;
    select(d, { three, one });
    // Only voice 2 is copied: the three-line record gives "3 4" with "J0b", and nothing of the
    // one-line record is pasted.
    voiceCopy(d.doc(), d.ctx(), buffer, QStringLiteral("2"));
    d.ctx().lastPress = QPointF(0, 5000);
    pasteRecords(d.doc(), d.ctx(), buffer.text);
    ASSERT_EQ(d.ctx().selection.count(), 1) << "the one-line record holds no voice 2";
    const Record copy = d.record(d.ctx().selection.single());
    EXPECT_EQ(copy.datap, QStringLiteral("3 4"));
    EXPECT_EQ(copy.bak, QStringLiteral("J0b"));
    // The first copied record's top moves to the press at 5000.
    EXPECT_EQ(copy.y, 5000);
}

TEST(CopyPaste, AnUnreadablePieceStopsThePasteKeepingWhatWasMade)
{
    EditDocument d;
    const QString text
        = QStringLiteral("X(10)=Y(20)=W(30)=H(40)=T(0)=P(5)=DATAP(first)=Y(zz)=DATAP(second)=");
    // The first record's pieces read correctly; the second record's Y(zz) is not a number, so the
    // paste stops there with Err_PasteTooMuch.
    const EditResult r = pasteRecords(d.doc(), d.ctx(), text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.text, QStringLiteral("Err_PasteTooMuch"));
    // The record made before the bad piece remains and is selected, and the paste can still be
    // undone.
    ASSERT_EQ(d.ctx().selection.count(), 1);
    EXPECT_EQ(d.record(d.ctx().selection.single()).datap, QStringLiteral("first"));
    EXPECT_TRUE(d.ctx().undo.canUndo());
}
