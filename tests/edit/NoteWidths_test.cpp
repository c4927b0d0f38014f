/*
 * Tests note widths. noteWidthValue reads typed text as an optional whole number from 0 to 20, and
 * applyNoteWidths stores four widths in the document settings as one undoable step. Doing so
 * empties the drawings of notation and lyric lines so they are drawn again. Invalid widths, or
 * widths equal to what is already read, leave the settings untouched and take no undo step.
 */
#include "edit/NoteWidths.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {
// Reads the widths the way noteWidths derives them from the settings, so a stored 2.4 comes back
// as the whole number 2.
NoteWidths stored(Document& doc) { return noteWidths(doc.settings()); }
} // namespace

TEST(NoteWidths, TypedWidthsAreRoundedAndKeptFromZeroToTwenty)
{
    const struct {
        const char* typed;
        std::optional<int> read;
    } cases[] = {
        { "0", 0 },
        { "3", 3 },
        { " 2.6 ", 3 },
        { "2.5", 2 }, // halves to the even neighbour, as every whole number in the program
        { "20", 20 },
        { "20.4", 20 },
        { "-0.4", 0 },
        { "20.6", std::nullopt },
        { "21", std::nullopt },
        { "-1", std::nullopt },
        { "", std::nullopt },
        { "3x", std::nullopt },
        { "1e9", std::nullopt },
    };
    // Rounding happens before the range check. "20.4" becomes 20 and is kept, and "-0.4" becomes 0
    // and is kept. "20.6" rounds to 21 and is refused. Blank text, trailing letters and the
    // exponent form give nullopt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(noteWidthValue(QString::fromLatin1(c.typed)), c.read);
    }
}

TEST(NoteWidths, StoredWithTheDocumentEveryLineDrawnAgainAndUndoneInOneStep)
{
    EditDocument e;
    const int line = e.add(LayerNote, 1000, 1000, 9000, 1500, QStringLiteral("z1z2z3z4 5 6 /"));
    const int words = e.add(LayerWord, 1000, 2600, 9000, 500, QStringLiteral("la la la"));
    // Both lines get drawings first, so the test can see applyNoteWidths empty them.
    e.setDraw(line);
    e.setDraw(words);

    const EditResult r = applyNoteWidths(e.doc(), e.ctx(), { { 2, 3, 4, 5 } });
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.redraw, Redraw::Page);
    EXPECT_EQ(stored(e.doc()), (NoteWidths { { 2, 3, 4, 5 } }));
    EXPECT_TRUE(e.draw(line).isEmpty());
    EXPECT_TRUE(e.draw(words).isEmpty()) << "lyrics stand under the notes that moved";
    // loaddata reads the header again from the store, which proves the widths were saved and not
    // only held in memory.
    e.doc().loaddata();
    EXPECT_EQ(stored(e.doc()), (NoteWidths { { 2, 3, 4, 5 } })) << "kept in the document's header";

    ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
    e.doc().loaddata(); // as the window does after an undo
    EXPECT_EQ(stored(e.doc()), NoteWidths {});
}

TEST(NoteWidths, OutOfRangeIsRefusedAndAnUntouchedWindowChangesNothing)
{
    EditDocument e;
    // A width of 2.4 reads as 2, so {0, 2, 0, 0} is exactly what the window would show.
    e.doc().settings().note8Width = 2.4f; // written by hand or by an older program: reads as 2
    const NoteWidths before = stored(e.doc());
    const struct {
        const char* name;
        NoteWidths widths;
        bool ok;
        const char* message;
    } cases[] = {
        { "too wide", { { 0, 21, 0, 0 } }, false, "Err_InputInvalid" },
        { "negative", { { 0, 2, 0, -1 } }, false, "Err_InputInvalid" },
        { "what the window showed", { { 0, 2, 0, 0 } }, true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EditResult r = applyNoteWidths(e.doc(), e.ctx(), c.widths);
        EXPECT_EQ(r.ok, c.ok);
        // No case changes anything. Refused widths leave the stored 2.4 as it was, and an accepted
        // width that equals what is read is not written back either.
        EXPECT_FALSE(r.changed);
        EXPECT_EQ(r.message.text, QString::fromLatin1(c.message));
        EXPECT_EQ(stored(e.doc()), before);
        EXPECT_FLOAT_EQ(e.doc().settings().note8Width, 2.4f);
    }
    // Because no case took an undo step, the undo has nothing to restore, and it asks for no
    // redraw.
    const EditResult undone = undoCommand(e.doc(), e.ctx());
    EXPECT_TRUE(undone.ok);
    EXPECT_EQ(undone.redraw, Redraw::Nothing) << "no step was taken";
}
