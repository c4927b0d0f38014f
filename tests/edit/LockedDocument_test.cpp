#include "edit/AlignCommands.h"
#include "edit/NoteWidths.h"
#include "edit/RecordCommands.h"
#include "edit/TransposeCommands.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"
#include "music/EntryState.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

// Every command that changes records gives a locked score the same answer and leaves it as it was,
// the tool bar's commands included (their buttons are not disabled with the menus).
TEST(LockedDocument, EveryChangingCommandRefusesWithOneMessage)
{
    EditDocument e;
    const int line = e.add(LayerNote, 1000, 1000, 9000, 1500, QStringLiteral("1 2 3 4/"));
    EntryState entry;
    SelectionEntry s;
    s.bh = line;
    s.note = true;
    s.layer = LayerNote;
    e.ctx().selection.add(s);
    // One change before the lock, so that undo would have something to go back to.
    ASSERT_TRUE(PitchUp(e.doc(), e.ctx(), 2, entry).changed);
    const QString locked = e.record(line).datap;
    e.doc().settings().locked = true;

    AutoAlignSettings align;
    align.width = 9000;
    align.distance = { 300, 0, 0, 0 };
    const struct {
        const char* name;
        std::function<EditResult()> run;
    } commands[] = {
        { "undo", [&] { return undoCommand(e.doc(), e.ctx()); } },
        { "redo", [&] { return redoCommand(e.doc(), e.ctx()); } },
        { "transpose the selection", [&] { return PitchUp(e.doc(), e.ctx(), 3, entry); } },
        { "transpose the whole score", [&] { return transposeDocument(e.doc(), e.ctx(), -1, entry); } },
        { "delete", [&] { return cmddelrecord(e.doc(), e.ctx()); } },
        { "clear the layer", [&] { return cmddelall(e.doc(), e.ctx()); } },
        { "automatic layout", [&] { return AutoAlign(e.doc(), e.ctx(), align); } },
        { "note widths",
            [&] {
                return applyNoteWidths(e.doc(), e.ctx(), { { 3, 3, 3, 3 } });
            } },
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        const EditResult r = c.run();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.changed);
        EXPECT_EQ(r.message.text, QStringLiteral("Err_UnableEdit"));
        ASSERT_TRUE(e.exists(line));
        EXPECT_EQ(e.record(line).datap, locked);
    }
}
