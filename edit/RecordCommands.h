#pragma once

#include "edit/EditContext.h"

// The commands that make, change and delete records from the inline editor. Each takes the undo
// snapshot itself, changes the store, empties the draw lists the change affects and answers what
// to draw again; failures come back as messages, never half-done silently.
namespace tunola {

class Document;

// `undoSave` for a command about to change the store.
void undoSave(Document& doc, EditContext& ctx);

// `addrecord(exp)`: inserts a record from the editor's content (nothing for no content).
// result.record is the new record; a failure carries "Err_RecordCreatFail".
EditResult addrecord(Document& doc, EditContext& ctx, const QString& exp);

// `changrecord`: overwrites `CurRecord` from the editor, or inserts when that record does not
// exist. ok false with no message: the editor holds no content. ok false with a message: the store
// refused; the editor keeps its text.
EditResult changrecord(Document& doc, EditContext& ctx);

// Commit (`cmdchangrecord`), Ctrl+Enter and OK: writes the editor back; an editor holding only
// blanks deletes the record it was editing (and nothing else). The editor is hidden after a
// successful commit and keeps its text after a failure.
EditResult commitEditor(Document& doc, EditContext& ctx);

// `cmdaddrecord`: adds the editor's content as a new record.
EditResult cmdaddrecord(Document& doc, EditContext& ctx);

// `delrecord`: deletes the selected records in selection order; a link record stops the walk with
// "Err_CannotDel" (records deleted before it stay deleted). The selection is cleared.
EditResult delrecord(Document& doc, EditContext& ctx);

// Delete (`cmddelrecord`): refused in a locked document ("Err_UnableEdit").
EditResult cmddelrecord(Document& doc, EditContext& ctx);

// "Clear" (`cmddelall`): deletes every record of the current layer on the current page, except
// link records (they are protected as from Delete) and the page's bar-count bookkeeping.
EditResult cmddelall(Document& doc, EditContext& ctx);

// `DoTxttemp`: a command is about to run while the editor may hold an edit. `needsAnswer` says
// whether the user must be asked ("Msg_EditBoxNotSave", Yes/No/Cancel); the answer then decides.
enum class PendingEditAnswer { Yes, No, Cancel };
bool editorHasPendingEdit(const EditContext& ctx);
// Yes commits, No drops the edit, Cancel refuses the calling command (ok false).
EditResult DoTxttemp(Document& doc, EditContext& ctx, PendingEditAnswer answer);

// "Edit" (`mnupop2BianJi`): loads the single selected record into the editor. Link records are
// refused ("Err_RecordLocked"); groups, bar counts and drawn objects are not text and are left.
EditResult EditRecord(Document& doc, EditContext& ctx, double viewHeight);

// `EditOK`: after a single record was moved or resized with the mouse, stores the selection box
// (page twips) into it, committing an open editor first.
EditResult EditOK(Document& doc, EditContext& ctx);

} // namespace tunola
