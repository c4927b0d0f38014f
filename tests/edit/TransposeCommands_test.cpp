#include "edit/TransposeCommands.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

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

    const EditResult r = PitchUp(e.doc(), e.ctx(), 2, entry);
    EXPECT_TRUE(r.ok && r.changed);
    EXPECT_EQ(r.redraw, Redraw::Page);
    EXPECT_EQ(e.record(melody).datap, QStringLiteral("2 3 <4 5/"));
    EXPECT_EQ(e.record(other).datap, QStringLiteral("5 6")); // not selected
    EXPECT_EQ(e.record(lyric).datap, QStringLiteral("la la la la"));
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
    const EditResult r = PitchDown(e.doc(), e.ctx(), 1, entry);
    EXPECT_EQ(r.message.text, QStringLiteral("Err_NoteOutOfRange"));
    EXPECT_EQ(e.record(low).datap, QStringLiteral("(1 5"));
    EXPECT_EQ(e.record(high).datap, QStringLiteral("<4 <5"));

    // An octave up moves the entry octave with it.
    e.ctx().selection.clear();
    select(e, high);
    EXPECT_TRUE(PitchUp(e.doc(), e.ctx(), 12, entry).changed);
    EXPECT_EQ(e.record(high).datap, QStringLiteral("<84 <85"));
    EXPECT_EQ(entry.octave, 71);
    EXPECT_FALSE(PitchUp(e.doc(), e.ctx(), 0, entry).changed);
}
