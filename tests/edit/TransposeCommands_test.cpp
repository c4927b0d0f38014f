/*
 * Tests the pitch commands and key changes against a small in-memory document built by
 * EditDocument. Each test adds records with their page boxes and text, marks some of them as
 * selected through the local select helper, and runs a command with an EntryState. It then checks
 * the rewritten record text, the header key, the key signs written as title records, and whether
 * one undo puts everything back. Refusals are checked too: they leave the records alone and add no
 * undo step.
 */
#include "edit/TransposeCommands.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Every entry claims a note on LayerNote, whatever the record really is; the lyric selected this
// way in the first test still comes out unchanged.
void select(EditDocument& e, int bh)
{
    SelectionEntry s;
    s.bh = bh;
    s.note = true;
    s.layer = LayerNote;
    e.ctx().selection.add(s);
}

} // namespace

TEST(PitchUp, TransposesSelectedNoteRecordsAndUndoes)
{
    EditDocument e;
    const int melody = e.add(LayerNote, 1000, 1000, 9000, 1500, QStringLiteral("1 2 3 4/"));
    const int other = e.add(LayerNote, 1000, 3000, 9000, 3500, QStringLiteral("5 6"));
    const int lyric = e.add(LayerWord, 1000, 1600, 9000, 1900, QStringLiteral("la la la la"));
    e.setDraw(melody);
    e.setDraw(other);
    e.setDraw(lyric);
    select(e, melody);
    select(e, lyric); // not notes: passed over
    EntryState entry;

    // A shift of 2 rewrites only the selected melody, "1 2 3 4/" to "2 3 <4 5/"; the unselected
    // line and the lyric keep their text.
    const EditResult r = PitchUp(e.doc(), e.ctx(), 2, entry);
    EXPECT_TRUE(r.ok && r.changed);
    EXPECT_EQ(r.redraw, Redraw::Page);
    EXPECT_EQ(e.record(melody).datap, QStringLiteral("2 3 <4 5/"));
    EXPECT_EQ(e.record(other).datap, QStringLiteral("5 6")); // not selected
    EXPECT_EQ(e.record(lyric).datap, QStringLiteral("la la la la"));
    // The changed record's drawing is cleared and its number is listed in r.emptied, while the
    // untouched line keeps its drawing.
    EXPECT_TRUE(e.draw(melody).isEmpty());
    EXPECT_FALSE(e.draw(other).isEmpty());
    EXPECT_TRUE(r.emptied.contains(melody));

    undoCommand(e.doc(), e.ctx());
    EXPECT_EQ(e.record(melody).datap, QStringLiteral("1 2 3 4/"));
}

TEST(PitchUp, ARecordLeavingTheRangeStaysAndIsReported)
{
    EditDocument e;
    const int low = e.add(LayerNote, 1000, 1000, 9000, 1500, QStringLiteral("(1 5"));
    const int high = e.add(LayerNote, 1000, 3000, 9000, 3500, QStringLiteral("5 6"));
    select(e, low);
    select(e, high);
    EntryState entry;
    // Records are handled one at a time: the low line cannot go down, so it keeps its text and the
    // message is set, yet the high line is still moved.
    const EditResult r = PitchDown(e.doc(), e.ctx(), 1, entry);
    EXPECT_EQ(r.message.text, QStringLiteral("Err_NoteOutOfRange"));
    EXPECT_EQ(e.record(low).datap, QStringLiteral("(1 5"));
    EXPECT_EQ(e.record(high).datap, QStringLiteral("<4 <5"));

    // An octave up moves the entry octave with it.
    e.ctx().selection.clear();
    select(e, high);
    // A shift of 12 also moves entry.octave, here to 71; a shift of 0 reports no change.
    EXPECT_TRUE(PitchUp(e.doc(), e.ctx(), 12, entry).changed);
    EXPECT_EQ(e.record(high).datap, QStringLiteral("<84 <85"));
    EXPECT_EQ(entry.octave, 71);
    EXPECT_FALSE(PitchUp(e.doc(), e.ctx(), 0, entry).changed);
}

namespace {

// Reads the score's key from the header row's "diao" field; -1 when the header cannot be selected
// or has no row.
int headerKey(EditDocument& e)
{
    clsDB& db = e.doc().tempdata();
    return db.select(Selection::header()) && !db.isEOF() ? db.fieldInt(QStringLiteral("diao")) : -1;
}

// Collects the text of every title-layer record on page 0, in the order the cursor returns them.
QStringList titleTexts(EditDocument& e)
{
    QStringList out;
    clsDB& db = e.doc().tempdata();
    if (db.select(Selection::layerOnPage(LayerTitle, 0)))
        for (; !db.isEOF(); db.MoveNext())
            out << db.fieldText(QStringLiteral("datap"));
    return out;
}

} // namespace

TEST(TransposeToKey, TheWholeScoreKeepingTheDigitsOrTheSound)
{
    struct Case {
        KeyChangeMode mode;
        const char* notes;
    };
    // Both modes start from the same line and the same target 7, so the header key goes from 0 to
    // 7 and the page's key text changes in both; only the notes differ.
    const Case cases[] = {
        { KeyChangeMode::KeepDigits, "1 2 3 4/" },
        // C, D, E, F sound the same in F: as its low 5, 6, 7 and 1.
        { KeyChangeMode::KeepSound, "*5 *6 *7 1/" },
    };
    for (const Case& c : cases) {
        EditDocument e;
        const int line = e.add(LayerNote, 1000, 2000, 9000, 2500, QStringLiteral("1 2 3 4/"));
        const int keyTime = e.add(LayerTitle, 1200, 1000, 2500, 1300, QStringLiteral("1=C   gb"), 0,
            QStringLiteral("JJ0,BT,dpai"));
        ASSERT_EQ(headerKey(e), 0);
        EntryState entry;
        // With the boolean set, the whole score is transposed and no selection is needed.
        const EditResult r = transposeToKey(e.doc(), e.ctx(), 7, c.mode, true, entry);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(headerKey(e), 7);
        EXPECT_EQ(e.record(line).datap, QString::fromUtf8(c.notes));
        EXPECT_EQ(e.record(keyTime).datap, QStringLiteral("1=F   gb")) << "the key on the page follows";

        // One step back: key, title and notes as they were.
        ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
        EXPECT_EQ(headerKey(e), 0);
        EXPECT_EQ(e.record(line).datap, QStringLiteral("1 2 3 4/"));
        EXPECT_EQ(e.record(keyTime).datap, QStringLiteral("1=C   gb"));
    }
}

TEST(TransposeToKey, ASelectedStretchGetsKeySignsAndTheScoreGoesBackAfterIt)
{
    EditDocument e;
    const int first = e.add(LayerNote, 1000, 2000, 9000, 2500, QStringLiteral("1 2 3/"));
    const int middle = e.add(LayerNote, 1000, 4000, 9000, 4500, QStringLiteral("5 6 5/"));
    const int last = e.add(LayerNote, 1000, 6000, 9000, 6500, QStringLiteral("1 1 1/"));
    select(e, middle);
    EntryState entry;
    // Without the whole-score flag only the selected middle line is rewritten; the header stays at
    // 0 and sign titles are added above that line and the one after it.
    ASSERT_TRUE(transposeToKey(e.doc(), e.ctx(), 10, KeyChangeMode::KeepSound, false, entry).ok); // to G
    EXPECT_EQ(headerKey(e), 0) << "the score itself stays in C";
    EXPECT_EQ(e.record(first).datap, QStringLiteral("1 2 3/"));
    EXPECT_EQ(e.record(middle).datap, QStringLiteral("1 2 1/")); // G, A, G in G
    EXPECT_EQ(e.record(last).datap, QStringLiteral("1 1 1/"));
    // "1=G, old 5 = new 1" over the stretch, "1=C, old 4 = new 1" over the line after it; both
    // stand over their lines, so they read (and play) as key changes there.
    const QStringList signs = titleTexts(e);
    // contains() is used because the order of the two signs is not relied on; the joined list is
    // printed when the check fails.
    EXPECT_TRUE(signs.contains(QStringLiteral(";1=GK?5=@1L"))) << signs.join(u'|').toStdString();
    EXPECT_TRUE(signs.contains(QStringLiteral(";1=CK?4=@1L"))) << signs.join(u'|').toStdString();

    // A stretch under a sign of its own, to A keeping the digits: that sign follows (C to A: old 6
    // is the new 1), nothing is added.
    EditDocument f;
    f.add(LayerNote, 1000, 2000, 9000, 2500, QStringLiteral("1 2 3/"));
    const int sign = f.add(LayerTitle, 1000, 3500, 2500, 3800, QStringLiteral(";1=GK?5=@1L"));
    const int line = f.add(LayerNote, 1000, 4000, 9000, 4500, QStringLiteral("5 6 5/"));
    select(f, line);
    // An existing sign over the selected line is rewritten in place, and with KeepDigits the
    // line's own text does not change.
    ASSERT_TRUE(transposeToKey(f.doc(), f.ctx(), 13, KeyChangeMode::KeepDigits, false, entry).ok);
    EXPECT_EQ(f.record(sign).datap, QStringLiteral(";1=AK?6=@1L"));
    EXPECT_EQ(f.record(line).datap, QStringLiteral("5 6 5/"));
    EXPECT_EQ(titleTexts(f).size(), 1);
}

TEST(TransposeToKey, RefusalsChangeNothing)
{
    EditDocument e;
    const int low = e.add(LayerNote, 1000, 2000, 9000, 2500, QStringLiteral("(1 2/"));
    EntryState entry;
    // Down two semitones from the lowest written 1: out of range, nothing moves, no undo step.
    const EditResult r = transposeToKey(e.doc(), e.ctx(), 3, KeyChangeMode::KeepSound, true, entry);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.text, QStringLiteral("Err_NoteOutOfRange"));
    EXPECT_EQ(e.record(low).datap, QStringLiteral("(1 2/"));
    EXPECT_EQ(headerKey(e), 0);
    EXPECT_FALSE(undoCommand(e.doc(), e.ctx()).changed);

    // A stretch change with an empty selection is refused with Err_SelectFirst.
    e.ctx().selection.clear();
    EXPECT_EQ(transposeToKey(e.doc(), e.ctx(), 3, KeyChangeMode::KeepDigits, false, entry).message.text,
        QStringLiteral("Err_SelectFirst"));
}
