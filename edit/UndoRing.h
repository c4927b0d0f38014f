#pragma once

#include <QString>
#include <QStringList>

// The undo ring of one open document: whole-store snapshots in twenty slots of the work folder,
// named "t<document number>_<slot>.udo". `position` counts the snapshots taken before the current
// state; `top` is the newest state redo may reach; `floor` the oldest state whose snapshot is
// still in the ring.
namespace tunola {

class Document;

class UndoRing {
public:
    static constexpr int kSlots = 20;

    // The ring starts empty; snapshots of an earlier document under the same number are removed
    // so that History never offers them.
    UndoRing(const QString& workFolder, int documentNumber);

    // The number a document was opened under (its working copy is "<number>.tmp"): each open
    // document keeps its own series of snapshots.
    static int documentNumber(const Document& doc);

    // `undoSave`: snapshot before a change. False when the copy failed: the marks stay as they
    // were (the change itself still goes ahead).
    bool save(Document& doc);

    enum class Step {
        Done, // the store holds the state stepped to; reload and redraw
        Nothing, // nothing to step to (the item is disabled now)
        Failed, // the snapshot of the newest state or the restore failed: nothing changed
    };
    Step undo(Document& doc);
    Step redo(Document& doc);

    // Loads a snapshot file of this ring (History). The caller took a snapshot first.
    bool restore(Document& doc, const QString& file);

    bool canUndo() const { return m_undoEnabled; }
    bool canRedo() const { return m_redoEnabled; }
    // The focus of the inline editor enables Undo; losing it disables Undo again when there is
    // nothing to undo in the document.
    void setUndoEnabled(bool on) { m_undoEnabled = on; }
    void editorFocusLost()
    {
        if (m_position <= m_floor)
            m_undoEnabled = false;
    }

    int position() const { return m_position; }
    int top() const { return m_top; }
    int floor() const { return m_floor; }

    QString slotFile(int position) const;
    // This document's snapshot files that exist, in slot order.
    QStringList files() const;
    // Deletes every snapshot of this document (closing it).
    void removeFiles() const;

private:
    bool snapshot(Document& doc, int position);
    bool load(Document& doc, int position);

    QString m_folder;
    int m_number = 0;
    int m_position = 0;
    int m_top = 0;
    int m_floor = 0;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
};

} // namespace tunola
