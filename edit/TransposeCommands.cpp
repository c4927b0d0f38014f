#include "edit/TransposeCommands.h"

#include "edit/CacheInvalidation.h"
#include "edit/RecordCommands.h"
#include "music/TransposeRecords.h"
#include "store/Document.h"

namespace tunola {

namespace {

    EditResult transposeList(
        Document& doc, EditContext& ctx, const QList<int>& records, int semitones, EntryState& entry)
    {
        EditResult result;
        if (records.isEmpty() || semitones == 0)
            return result;
        if (doc.settings().locked)
            return EditResult::refused(
                { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
        undoSave(doc, ctx);
        const TransposeOutcome outcome = transposeRecords(doc, records, semitones, 0, entry);
        for (int bh : outcome.changed) {
            if (doc.moveto(bh) != 1)
                continue;
            // The lyrics under a line follow its notes, so their drawings go too.
            for (int emptied : EditNeedChg(doc, 1, doc.tempdata().current().y, bh))
                if (!result.emptied.contains(emptied))
                    result.emptied << emptied;
            if (!result.emptied.contains(bh))
                result.emptied << bh;
        }
        result.changed = !outcome.changed.isEmpty();
        result.redraw = result.changed ? Redraw::Page : Redraw::Nothing;
        if (!outcome.refused.isEmpty()) {
            result.ok = outcome.changed.size() > 0;
            result.message = { EditMessage::Kind::Window, QStringLiteral("Msg_Tips"),
                QStringLiteral("Err_NoteOutOfRange") };
        }
        return result;
    }

} // namespace

EditResult PitchUp(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    return transposeList(doc, ctx, ctx.selection.records(), semitones, entry);
}

EditResult PitchDown(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    return PitchUp(doc, ctx, -semitones, entry);
}

EditResult transposeDocument(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    return transposeList(doc, ctx, allNoteRecords(doc), semitones, entry);
}

} // namespace tunola
