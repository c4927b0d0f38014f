#include "edit/TransposeCommands.h"

#include "edit/CacheInvalidation.h"
#include "edit/RecordCommands.h"
#include "music/TransposeRecords.h"
#include "store/Document.h"

namespace tunola {

EditResult PitchUp(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    EditResult result;
    const QList<int> selected = ctx.selection.records();
    if (selected.isEmpty() || semitones == 0)
        return result;
    undoSave(doc, ctx);
    const TransposeOutcome outcome = transposeRecords(doc, selected, semitones, 0, entry);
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
        result.message
            = { EditMessage::Kind::Window, QStringLiteral("Msg_Tips"), QStringLiteral("Err_NoteOutOfRange") };
    }
    return result;
}

EditResult PitchDown(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    return PitchUp(doc, ctx, -semitones, entry);
}

} // namespace tunola
