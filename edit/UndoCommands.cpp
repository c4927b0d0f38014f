#include "edit/UndoCommands.h"

#include "store/Document.h"

#include <QFileInfo>
#include <algorithm>

namespace tunola {

namespace {
    EditResult reloaded()
    {
        EditResult r;
        r.changed = true;
        r.redraw = Redraw::Reload;
        return r;
    }

    // What the store held is gone: nothing the context remembers about it still holds.
    void forgetEditing(EditContext& ctx)
    {
        ctx.editor.hide();
        ctx.selection.clear();
        ctx.CurRecord = -1;
    }

    // A locked score stays as it is: going back in its history would change it as much as an edit.
    bool refusedWhenLocked(Document& doc, EditResult& r)
    {
        if (!doc.settings().locked)
            return false;
        r = EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
        return true;
    }

    EditResult failed()
    {
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UndoFailed") });
    }
} // namespace

EditResult undoCommand(Document& doc, EditContext& ctx)
{
    if (EditResult r; refusedWhenLocked(doc, r))
        return r;
    switch (ctx.undo.undo(doc)) {
    case UndoRing::Step::Done:
        forgetEditing(ctx);
        return reloaded();
    case UndoRing::Step::Nothing:
        return {};
    case UndoRing::Step::Failed:
        break;
    }
    return failed();
}

EditResult redoCommand(Document& doc, EditContext& ctx)
{
    if (EditResult r; refusedWhenLocked(doc, r))
        return r;
    switch (ctx.undo.redo(doc)) {
    case UndoRing::Step::Done:
        forgetEditing(ctx);
        return reloaded();
    case UndoRing::Step::Nothing:
        return {};
    case UndoRing::Step::Failed:
        break;
    }
    return failed();
}

QList<HistoryEntry> historyEntries(const EditContext& ctx, HistoryOrder order)
{
    QList<HistoryEntry> out;
    for (const QString& f : ctx.undo.files()) {
        const QFileInfo info(f);
        out << HistoryEntry { f, info.fileName(), info.lastModified() };
    }
    if (order == HistoryOrder::ByTime)
        std::stable_sort(out.begin(), out.end(),
            [](const HistoryEntry& a, const HistoryEntry& b) { return a.modified > b.modified; });
    else
        std::stable_sort(out.begin(), out.end(),
            [](const HistoryEntry& a, const HistoryEntry& b) { return a.name < b.name; });
    return out;
}

QString historyLine(const HistoryEntry& e, int width)
{
    return e.name.leftJustified(width, u' ') + u'|'
        + e.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

EditResult historyOpened(Document& doc, EditContext& ctx)
{
    // After some undos the current state is a snapshot already; at the newest state it is not, and
    // a pick would otherwise throw it away.
    if (ctx.undo.position() == ctx.undo.top() && !ctx.undo.save(doc))
        return failed();
    return {};
}

EditResult historyLoad(Document& doc, EditContext& ctx, const QString& file)
{
    if (EditResult r; refusedWhenLocked(doc, r))
        return r;
    if (!ctx.undo.restore(doc, file))
        return failed();
    forgetEditing(ctx);
    return reloaded();
}

} // namespace tunola
