/*
 * Tests the undo ring that keeps document snapshots as files in the fixture's folder. The change
 * helper does what a command does, a snapshot through undoSave followed by a new title record
 * reading "change n". The state helper then reads back the highest n still in the document, so
 * each undo or redo can be checked by number. The tests cover plain undo and redo, the limited
 * number of slots, cutting redo after a new change, snapshots that cannot be written, file series
 * kept apart by document number, and loading a state picked from the history list.
 */
#include "edit/RecordCommands.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// One change as a command makes it: a snapshot, then a record whose text names the change.
void change(EditDocument& e, int n)
{
    // The snapshot is taken before the change, so an undo returns to the state without it.
    undoSave(e.doc(), e.ctx());
    e.add(LayerTitle, 0, 100 * n, 1000, 100 * n + 90, QStringLiteral("change %1").arg(n));
}

// The number of the newest change the store holds (0: as opened).
int state(EditDocument& e)
{
    clsDB& db = e.doc().tempdata();
    int newest = 0;
    if (db.select(Selection::layerOnPage(LayerTitle, 0)))
        for (; !db.isEOF(); db.MoveNext())
            newest = std::max(newest, db.fieldText(QStringLiteral("datap")).mid(7).toInt());
    return newest;
}

// Each returns Done, Nothing or Failed, which the tests compare directly.
UndoRing::Step undo(EditDocument& e) { return e.ctx().undo.undo(e.doc()); }
UndoRing::Step redo(EditDocument& e) { return e.ctx().undo.redo(e.doc()); }

} // namespace

TEST(UndoRing, ThreeChangesUndoneAndRedone)
{
    EditDocument e;
    UndoRing& ring = e.ctx().undo;
    EXPECT_FALSE(ring.canUndo());
    EXPECT_FALSE(ring.canRedo());
    for (int n = 1; n <= 3; ++n)
        change(e, n);
    EXPECT_TRUE(ring.canUndo());
    for (int expected : { 2, 1, 0 }) {
        // Three undos walk back through states 2, 1 and 0; at 0 a further undo returns Nothing and
        // redo becomes possible.
        ASSERT_EQ(undo(e), UndoRing::Step::Done);
        EXPECT_EQ(state(e), expected);
    }
    EXPECT_FALSE(ring.canUndo());
    EXPECT_TRUE(ring.canRedo());
    EXPECT_EQ(undo(e), UndoRing::Step::Nothing);
    for (int expected : { 1, 2, 3 }) {
        ASSERT_EQ(redo(e), UndoRing::Step::Done);
        EXPECT_EQ(state(e), expected);
    }
    EXPECT_FALSE(ring.canRedo());
    EXPECT_EQ(redo(e), UndoRing::Step::Nothing);
    EXPECT_EQ(state(e), 3);
}

TEST(UndoRing, TwentyFiveChangesUndoDownToTheOldestKeptSnapshot)
{
    EditDocument e;
    for (int n = 1; n <= 25; ++n)
        change(e, n);
    int steps = 0;
    int last = state(e);
    while (undo(e) == UndoRing::Step::Done) {
        ++steps;
        EXPECT_LT(state(e), last) << "an undo never shows a later state";
        last = state(e);
    }
    // After 25 changes only 19 undos succeed and they stop at state 6, so the ring here holds
    // states 6 to 25 and position matches the state number.
    EXPECT_EQ(steps, 19);
    EXPECT_EQ(e.ctx().undo.position(), 6);
    EXPECT_EQ(state(e), 6);
    EXPECT_FALSE(e.ctx().undo.canUndo());
}

TEST(UndoRing, AChangeAfterUndoCutsRedo)
{
    EditDocument e;
    change(e, 1);
    change(e, 2);
    ASSERT_EQ(undo(e), UndoRing::Step::Done);
    EXPECT_TRUE(e.ctx().undo.canRedo());
    change(e, 3);
    EXPECT_FALSE(e.ctx().undo.canRedo());
    EXPECT_EQ(redo(e), UndoRing::Step::Nothing);
    EXPECT_EQ(state(e), 3);
    ASSERT_EQ(undo(e), UndoRing::Step::Done);
    EXPECT_EQ(state(e), 1) << "the undone change 2 is gone for good";
}

TEST(UndoRing, AfterARedoCutUndoNeverReachesAnAbandonedFuture)
{
    // 25 changes fill the ring with states 6..25; undoing to 10 and changing there writes slot 10.
    // Counting back from the new top would walk to positions 0..5 whose slots hold states 20..25.
    EditDocument e;
    for (int n = 1; n <= 25; ++n)
        change(e, n);
    while (e.ctx().undo.position() > 10)
        ASSERT_EQ(undo(e), UndoRing::Step::Done);
    // The change at position 10 cuts redo; the undo loop after it must not step into slots still
    // holding states 20 to 25.
    change(e, 100);
    int last = 100;
    while (undo(e) == UndoRing::Step::Done) {
        EXPECT_LT(state(e), last);
        EXPECT_LE(state(e), 10);
        last = state(e);
    }
    EXPECT_EQ(e.ctx().undo.position(), 6);
    EXPECT_EQ(state(e), 6);
}

TEST(UndoRing, AFailedSnapshotOfTheNewestStateAbortsTheUndo)
{
    EditDocument e;
    change(e, 1);
    change(e, 2);
    // The slot the undo must keep the newest state in cannot be written.
    const QString slot = e.ctx().undo.slotFile(2);
    ASSERT_TRUE(QDir().mkpath(slot));
    EXPECT_EQ(undo(e), UndoRing::Step::Failed);
    EXPECT_EQ(state(e), 2);
    EXPECT_EQ(e.ctx().undo.position(), 2);
    QDir(slot).removeRecursively();
    ASSERT_EQ(undo(e), UndoRing::Step::Done);
    EXPECT_EQ(state(e), 1);
}

TEST(UndoRing, AFailedSnapshotBeforeAChangeLeavesTheMarks)
{
    EditDocument e;
    // With slot 0 blocked before any save, undoSave fails without moving the position, so nothing
    // becomes undoable.
    ASSERT_TRUE(QDir().mkpath(e.ctx().undo.slotFile(0)));
    undoSave(e.doc(), e.ctx());
    EXPECT_EQ(e.ctx().undo.position(), 0);
    EXPECT_FALSE(e.ctx().undo.canUndo());
}

TEST(UndoRing, SeriesBelongToTheirDocumentAndGoWithIt)
{
    EditDocument e;
    change(e, 1);
    change(e, 2);
    // A second ring on the same folder under number 7 keeps its own files, so neither series
    // counts the other's.
    UndoRing other(e.folder(), 7);
    other.save(e.doc());
    EXPECT_EQ(e.ctx().undo.files().size(), 2);
    EXPECT_EQ(other.files().size(), 1);
    const QList<HistoryEntry> listed = historyEntries(e.ctx(), HistoryOrder::ByName);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].name, QStringLiteral("t0_0.udo"));
    // The name is padded to the given width before the bar: "t0_0.udo" is 8 characters, followed
    // by 4 spaces to make 12.
    EXPECT_TRUE(historyLine(listed[0], 12).startsWith(QStringLiteral("t0_0.udo    |")));
    // A document opened later under the same number starts with an empty series.
    UndoRing reopened(e.folder(), 0);
    EXPECT_TRUE(reopened.files().isEmpty());
    other.removeFiles();
    EXPECT_TRUE(other.files().isEmpty());
}

TEST(History, OpeningKeepsTheNewestStateAndAPickCanBeUndone)
{
    EditDocument e;
    change(e, 1);
    change(e, 2);
    // historyOpened runs before the pick so that the newest state, 2, is kept and one undo after
    // loading slot 0 brings it back; a file outside the series is refused.
    ASSERT_TRUE(historyOpened(e.doc(), e.ctx()).ok);
    const QString first = e.ctx().undo.slotFile(0); // the state as opened
    const EditResult loaded = historyLoad(e.doc(), e.ctx(), first);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.redraw, Redraw::Reload);
    EXPECT_EQ(state(e), 0);
    ASSERT_EQ(undo(e), UndoRing::Step::Done);
    EXPECT_EQ(state(e), 2) << "the state before the pick came back";
    EXPECT_FALSE(historyLoad(e.doc(), e.ctx(), e.folder() + QStringLiteral("/elsewhere.udo")).ok);
}
