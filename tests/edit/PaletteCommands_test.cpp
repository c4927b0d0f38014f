/*
 * Tests inserting typed font characters and a plain ending bracket as new records, and the
 * house-label fields. fontSymbolCell and fontSymbolText build the text. fontSymbolIntoDoc and
 * insertPlainEnding each add a record, switch the current layer, close the editor, select the new
 * record and take an undo step. Both refuse a locked document. houseFields and houseText convert
 * between the stored label text and editable fields, and houseText rejects invalid numbers by
 * returning no value.
 */
#include "edit/HouseLabel.h"
#include "edit/PaletteCommands.h"
#include "edit/UndoRing.h"
#include "edit_fixture.h"
#include "store/Document.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {
// The records of a layer on page 0, in store order.
std::vector<Record> layerRecords(EditDocument& e, int layer)
{
    std::vector<Record> out;
    clsDB& db = e.doc().tempdata();
    // A failed select returns an empty list, so record counts compare as zero.
    if (!db.select(Selection::layerOnPage(layer, 0)))
        return out;
    for (; !db.isEOF(); db.MoveNext())
        out.push_back(db.current());
    return out;
}
} // namespace

TEST(FontSymbols, CellsAndTheTextOfTheTwoDirections)
{
    // Cells 0 to 93 map to consecutive characters from '!' to '~': 0 gives '!', 32 gives 'A' and
    // 93 gives '~'. Cell 94 and cell -1 give a null character.
    EXPECT_EQ(fontSymbolCell(0), QChar(u'!'));
    EXPECT_EQ(fontSymbolCell(32), QChar(u'A'));
    EXPECT_EQ(fontSymbolCell(93), QChar(u'~'));
    EXPECT_TRUE(fontSymbolCell(94).isNull());
    EXPECT_TRUE(fontSymbolCell(-1).isNull());

    EXPECT_EQ(fontSymbolText(QStringLiteral("ABC"), false), QStringLiteral("ABC"));
    // The vertical direction puts each character on its own line with CRLF between them.
    EXPECT_EQ(fontSymbolText(QStringLiteral("ABC"), true), QStringLiteral("A\r\nB\r\nC"));
    // A character beyond the basic plane is one line, not two halves.
    EXPECT_EQ(fontSymbolText(QStringLiteral("A𝄞"), true), QStringLiteral("A\r\n𝄞"));
    EXPECT_EQ(fontSymbolText(QString(), true), QString());
}

TEST(FontSymbols, IntoDocAddsATextRecordOnTheMarksLayerUnlessItIsNotation)
{
    EditDocument e;
    EditContext& ctx = e.ctx();
    ctx.CurLayer = LayerNote;
    ctx.editor.width = 9000; // a notation editor spans the frame
    // A text font is used while the notation layer is current. The record moves to LayerMore as
    // plain text, one line per character, with no exp.
    const EditResult r = fontSymbolIntoDoc(e.doc(), ctx, QStringLiteral("DejaVu Sans"), 14,
        fontSymbolText(QStringLiteral("ABC"), true), { 3000, 4000 });
    ASSERT_TRUE(r.ok);
    ASSERT_GT(r.record, 0);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(ctx.CurLayer, LayerMore) << "a text font does not make a notation line";
    const Record made = e.record(r.record);
    EXPECT_EQ(made.t, LayerMore);
    EXPECT_FALSE(made.note);
    EXPECT_EQ(made.fn, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(made.datap.split(QRegularExpression(QStringLiteral("\r?\n"))).size(), 3)
        << made.datap.toStdString();
    EXPECT_TRUE(made.exp.isEmpty());
    EXPECT_NEAR(made.x, 3000, 1);
    EXPECT_NEAR(made.y, 4000, 1);
    // x, y, w and h are the record's edges, so w - x is its width.
    EXPECT_LT(made.w - made.x, 1000) << "as wide as the characters";
    EXPECT_FALSE(ctx.editor.visible);
    EXPECT_EQ(ctx.selection.single(), r.record) << "selected, to be placed at once";
    EXPECT_TRUE(ctx.undo.canUndo());

    // Characters of the notation font stay a notation line.
    ctx.CurLayer = LayerNote;
    // Characters in ctx.noteFont keep LayerNote and mark the record as notation.
    const EditResult notes
        = fontSymbolIntoDoc(e.doc(), ctx, ctx.noteFont, 16, QStringLiteral("123"), { 3000, 6000 });
    ASSERT_GT(notes.record, 0);
    EXPECT_EQ(e.record(notes.record).t, LayerNote);
    EXPECT_TRUE(e.record(notes.record).note);

    // Nothing typed adds nothing; a locked score refuses.
    const int before = int(layerRecords(e, LayerMore).size());
    // A lone space counts as nothing typed and returns record 0. The later lock check compares the
    // LayerMore count taken before both calls.
    EXPECT_EQ(
        fontSymbolIntoDoc(e.doc(), ctx, QStringLiteral("DejaVu Sans"), 14, QStringLiteral(" "), {}).record,
        0);
    e.doc().settings().locked = true;
    const EditResult locked
        = fontSymbolIntoDoc(e.doc(), ctx, QStringLiteral("DejaVu Sans"), 14, QStringLiteral("X"), {});
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.message.text, QStringLiteral("Err_UnableEdit"));
    EXPECT_EQ(int(layerRecords(e, LayerMore).size()), before);
}

TEST(FontSymbols, PlainEndingBracketIsAMarkThatCanBeSeen)
{
    EditDocument e;
    EditContext& ctx = e.ctx();
    // The ending bracket is stored as a fixed drawn-object text on LayerMore, with a box of
    // nonzero size so it can be seen and picked.
    const EditResult r = insertPlainEnding(e.doc(), ctx, QStringLiteral("DejaVu Sans"), { 2000, 2500 });
    ASSERT_GT(r.record, 0);
    const Record made = e.record(r.record);
    EXPECT_EQ(made.datap, QStringLiteral(">yueduanxian4"));
    EXPECT_EQ(made.t, LayerMore);
    EXPECT_GT(made.w - made.x, 0);
    EXPECT_GT(made.h - made.y, 0);
    EXPECT_EQ(ctx.CurLayer, LayerMore);
    EXPECT_EQ(ctx.selection.single(), r.record);

    e.doc().settings().locked = true;
    EXPECT_EQ(insertPlainEnding(e.doc(), ctx, QStringLiteral("DejaVu Sans"), {}).message.text,
        QStringLiteral("Err_UnableEdit"));
    // The refused insert leaves only the first bracket on the layer.
    EXPECT_EQ(layerRecords(e, LayerMore).size(), 1u);
}

TEST(HouseLabel, FieldsComeFromTheStoredTextAndGoBack)
{
    // Nothing stored: the defaults, in the interface font.
    const HouseFields fresh = houseFields(QString(), QStringLiteral("Sans"));
    // With nothing stored, the defaults are used, and the font is the interface font that was
    // passed in.
    EXPECT_EQ(fresh.label, QStringLiteral("1."));
    EXPECT_EQ(fresh.font, QStringLiteral("Sans"));
    EXPECT_EQ(fresh.size, QStringLiteral("8"));
    EXPECT_EQ(houseText(fresh), QStringLiteral("1.<|>0<|>0<|>0<|>0<|>0<|>0<|>Sans<|>8"));

    // A stored label, with its comma and semicolon written as the exp keeps them.
    const HouseFields stored = houseFields(
        QStringLiteral("1.<&dh>3.<|>1<|>1<|>2<|>-3<|>0<|>4<|>Serif<|>12"), QStringLiteral("Sans"));
    EXPECT_EQ(stored.label, QStringLiteral("1.,3."));
    EXPECT_TRUE(stored.italic);
    EXPECT_EQ(stored.style, 1);
    EXPECT_EQ(stored.textY, QStringLiteral("-3"));
    EXPECT_EQ(stored.lineY, QStringLiteral("4"));
    EXPECT_EQ(stored.font, QStringLiteral("Serif"));
    // houseText writes the label with a plain comma, not in the exp form that houseFields read.
    EXPECT_EQ(houseText(stored), QStringLiteral("1.,3.<|>1<|>1<|>2<|>-3<|>0<|>4<|>Serif<|>12"));

    // The coda style writes its own label, font and size whatever was typed.
    HouseFields coda = stored;
    // Style 2 replaces the label, font and size, so the invalid size "nonsense" does not make
    // houseText fail.
    coda.style = 2;
    coda.size = QStringLiteral("nonsense");
    EXPECT_EQ(houseText(coda), QStringLiteral("oo<|>1<|>2<|>2<|>-3<|>0<|>4<|>LFSS2<|>20"));

    // The label of the second bracket of a line.
    EXPECT_EQ(houseLabelAt(QStringLiteral("0,1,,1.<|>0;2.<&dh>x<|>1"), 1), QStringLiteral("2.<&dh>x<|>1"));
    // With no label stored after "0,", index 0 gives an empty string.
    EXPECT_EQ(houseLabelAt(QStringLiteral("0,"), 0), QString());
}

TEST(HouseLabel, InvalidNumbersAreRefused)
{
    const struct {
        const char* field;
        const char* value;
    } cases[] = {
        { "textX", "a" },
        { "textY", "1.5" },
        { "lineX", "" },
        { "lineY", "99999" },
        { "size", "5" },
        { "size", "61" },
        { "size", "" },
    };
    // Each case makes one field invalid on top of defaults that are otherwise valid. The
    // conditional chain below yields a reference to the named field, and any unmatched name falls
    // to size, so a single assignment sets it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        HouseFields f = houseFields(QString(), QStringLiteral("Sans"));
        const QString v = QString::fromLatin1(c.value);
        const QString field = QString::fromLatin1(c.field);
        (field == "textX"          ? f.textX
                : field == "textY" ? f.textY
                : field == "lineX" ? f.lineX
                : field == "lineY" ? f.lineY
                                   : f.size)
            = v;
        EXPECT_FALSE(houseText(f).has_value());
    }
    // Blanks around a size of 60, the upper size in this test, and a negative offset are both
    // accepted.
    HouseFields edge = houseFields(QString(), QStringLiteral("Sans"));
    edge.size = QStringLiteral(" 60 ");
    edge.textX = QStringLiteral("-12");
    EXPECT_TRUE(houseText(edge).has_value()) << "blanks around a number and negative offsets are fine";
}
