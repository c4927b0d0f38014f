/*
 * Checks how typed property changes reach records. parseFieldChanges turns "name=value|" text into
 * FieldChange pairs; RecItemChg applies such pairs to one record and returns the records whose
 * draw cache it emptied; changeSelection applies them to every selected record; cmdPosChg writes
 * the panel's pixel boxes and checks back to the selection and moves group members along;
 * MoveRecByID moves one record. Each test builds its own EditDocument fixture.
 */
#include "edit/RecordProperties.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

TEST(FieldChanges, ParsedFromTheControlsText)
{
    // Items split on | and each at its first =, so "fn=A=B" keeps "A=B" as the value; "broken" has
    // no = and is dropped, and the empty item after the last | gives nothing, leaving three.
    const QList<FieldChange> c = parseFieldChanges(QStringLiteral("fb=true|fs=18|fn=A=B|broken|"));
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[2], FieldChange(QStringLiteral("fn"), QStringLiteral("A=B")));
}

TEST(RecItemChg, KnownFieldsOnlyWithTypedBoundValues)
{
    EditDocument e;
    const int rec = e.add(LayerTitle, 0, 0, 1000, 400, QStringLiteral("text"));
    // Gives the record a draw cache so the test can see it emptied.
    e.setDraw(rec);
    EditContext& ctx = e.ctx();
    // Word mode, so the title record is of the kind the font fields reach.
    ctx.mode = TextMode::Word;
    const QList<int> emptied = RecItemChg(e.doc(), ctx, rec,
        parseFieldChanges(QStringLiteral("fb=true|fi=NOT|fs=18|fc=255|fn=Serif'; DROP TABLE mem;--|"
                                         "datap=gone|draw=x|bh=99|x=5|")));
    EXPECT_TRUE(emptied.contains(rec));
    const Record r = e.record(rec);
    EXPECT_TRUE(r.fb);
    // fi starts unset, so NOT turns it on.
    EXPECT_TRUE(r.fi) << "NOT inverts";
    EXPECT_EQ(r.fs, 18);
    EXPECT_EQ(r.fc, 255);
    EXPECT_EQ(r.fn, QStringLiteral("Serif'; DROP TABLE mem;--")) << "a value is stored as it is";
    EXPECT_EQ(r.datap, QStringLiteral("text")) << "fields outside the list are left alone";
    // The change empties the draw cache; the draw=x item itself is refused.
    EXPECT_TRUE(r.draw.isEmpty());
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.bh, rec);
    EXPECT_FALSE(isChangeableField(QStringLiteral("draw")));

    // Lower-case not inverts too, turning fi back off.
    RecItemChg(e.doc(), ctx, rec, parseFieldChanges(QStringLiteral("fb=false|fi=not|")));
    EXPECT_FALSE(e.record(rec).fb);
    EXPECT_FALSE(e.record(rec).fi);
}

TEST(RecItemChg, FontNamesOnlyReachRecordsOfTheChosenKind)
{
    EditDocument e;
    const int text = e.add(LayerTitle, 0, 0, 1000, 400, QStringLiteral("text"));
    const int line = e.add(LayerNote, 0, 1000, 1000, 1400, QStringLiteral("1 2"));
    EditContext& ctx = e.ctx();
    // In note mode a font name goes only to notation records; the title keeps its default font.
    ctx.mode = TextMode::Note;
    for (int bh : { text, line })
        RecItemChg(e.doc(), ctx, bh, parseFieldChanges(QStringLiteral("fn=LFNF1|")));
    EXPECT_EQ(e.record(text).fn, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(e.record(line).fn, QStringLiteral("LFNF1"));
}

TEST(ChangeSelection, OneSnapshotForTheWholeSelection)
{
    EditDocument e;
    EditContext& ctx = e.ctx();
    ctx.mode = TextMode::Word;
    for (int i = 0; i < 3; ++i)
        ctx.selection.add(
            SelectionEntry::fromRecord(e.record(e.add(LayerTitle, 0, i * 500, 1000, i * 500 + 400))));
    const EditResult r = changeSelection(e.doc(), ctx, parseFieldChanges(QStringLiteral("fb=true|")));
    EXPECT_EQ(r.redraw, Redraw::Page);
    // Three records change, yet the undo position moves by one.
    EXPECT_EQ(ctx.undo.position(), 1);
    for (int bh : ctx.selection.records())
        EXPECT_TRUE(e.record(bh).fb);
}

TEST(ChgRecPro, PanelBoxesInPixelsAndEmptyBoxesKeep)
{
    EditDocument e;
    const int rec = e.add(LayerTitle, 1500, 3000, 4500, 3600, QStringLiteral("t"), 10);
    EditContext& ctx = e.ctx();
    ctx.selection.add(SelectionEntry::fromRecord(e.record(rec)));
    // Cleared so only the boxes set below count; an empty box keeps the stored value.
    ctx.panel = {};
    ctx.panel.x = QStringLiteral("200");
    ctx.panel.w = QStringLiteral("");
    ctx.panel.h = QStringLiteral("100");
    ctx.panel.angle = QStringLiteral("");
    const EditResult r = cmdPosChg(e.doc(), ctx);
    EXPECT_TRUE(r.changed);
    const Record after = e.record(rec);
    // 200 pixels times 15 gives x 3000; the stored width of 3000 twips is kept, so the far corner
    // goes to 6000; y is kept at 3000 and 100 pixels of height add 1500, giving 4500.
    EXPECT_EQ(after.x, 3000);
    EXPECT_EQ(after.y, 3000);
    EXPECT_EQ(after.w, 6000) << "an empty width keeps the stored width";
    EXPECT_EQ(after.h, 4500);
    EXPECT_EQ(after.angle, 10);
    EXPECT_EQ(after.exp, QStringLiteral("0,,,,,,,,,")) << "nine items, each followed by a comma";
}

TEST(ChgRecPro, NotationChecksWriteTheirExpItems)
{
    EditDocument e;
    const int line = e.add(LayerNote, 0, 0, 9000, 600, QStringLiteral("1 2"));
    EditContext& ctx = e.ctx();
    ctx.selection.add(SelectionEntry::fromRecord(e.record(line)));
    ctx.panel = {};
    // Both checks are marked enabled before their values are set.
    ctx.panel.barEquSplitEnabled = ctx.panel.allowBarCountEnabled = true;
    ctx.panel.barEquSplit = true;
    ctx.panel.allowBarCount = false;
    cmdPosChg(e.doc(), ctx);
    EXPECT_EQ(e.record(line).exp, QStringLiteral("1,0,,,,,,,,"));
}

TEST(ChgRecPro, AGroupMovesItsMembersByTheSameAmount)
{
    EditDocument e;
    Document& d = e.doc();
    const int a = e.add(LayerTitle, 1500, 1500, 3000, 2250);
    const int b = e.add(LayerTitle, 4500, 3000, 6000, 3750);
    const int group = d.MakeGroup({ a, b });
    ASSERT_GT(group, 0);
    EditContext& ctx = e.ctx();
    ctx.selection.add(SelectionEntry::fromRecord(e.record(group)));
    const Record g = e.record(group);
    ctx.panel = {};
    // Offsets of 150 and 300 twips are 10 and 20 pixels; both members and the group box must shift
    // by exactly those amounts.
    ctx.panel.x = QString::number((g.x + 150) / 15);
    ctx.panel.y = QString::number((g.y + 300) / 15);
    cmdPosChg(d, ctx);
    EXPECT_EQ(e.record(a).x, 1650);
    EXPECT_EQ(e.record(a).y, 1800);
    EXPECT_EQ(e.record(b).w, 6150);
    EXPECT_EQ(e.record(b).h, 4050);
    EXPECT_EQ(e.record(group).x, g.x + 150);
}

TEST(MoveRecByID, MovingALyricLineEmptiesTheNotationLineAbove)
{
    EditDocument e;
    const int line = e.add(LayerNote, 1000, 1000, 9000, 2000, QStringLiteral("1 2"));
    const int lyric = e.add(LayerWord, 1000, 2100, 9000, 2400, QStringLiteral("la"));
    e.setDraw(line);
    e.setDraw(lyric);
    // The lyric moves down 100 twips; the notation line just above it (y 1000..2000) loses its
    // draw cache and is listed in the result.
    const QList<int> emptied = MoveRecByID(e.doc(), lyric, 1000, 2200, 9000, 2500, 0);
    EXPECT_TRUE(emptied.contains(line));
    EXPECT_TRUE(e.draw(line).isEmpty());
    EXPECT_EQ(e.record(lyric).y, 2200);
}
