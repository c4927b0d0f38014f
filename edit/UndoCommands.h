#pragma once

#include "edit/EditContext.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Undo, redo and the history of one document, as commands. Each answers Redraw::Reload when the
// store was replaced: the window then loads the document again (settings, pages, drawing) and
// marks it modified.
namespace tunola {

class Document;

// Document undo (the text box's own one-step undo is the window's business: it comes first).
EditResult undoCommand(Document& doc, EditContext& ctx);
EditResult redoCommand(Document& doc, EditContext& ctx);

struct HistoryEntry {
    QString file; // full path
    QString name; // file name
    QDateTime modified;
};
enum class HistoryOrder { ByName, ByTime };

// This document's snapshots, by name or newest first.
QList<HistoryEntry> historyEntries(const EditContext& ctx, HistoryOrder order);
// The line a history entry shows: the name padded to `width`, "|", date and time.
QString historyLine(const HistoryEntry& e, int width);

// Opening the history keeps the current state first, so that no pick can lose it.
EditResult historyOpened(Document& doc, EditContext& ctx);
// Loads a snapshot picked in the history.
EditResult historyLoad(Document& doc, EditContext& ctx, const QString& file);

} // namespace tunola
