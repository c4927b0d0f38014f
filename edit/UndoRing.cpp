#include "edit/UndoRing.h"

#include "store/DatabaseCopy.h"
#include "store/Document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace tunola {

UndoRing::UndoRing(const QString& workFolder, int documentNumber)
    : m_folder(workFolder)
    , m_number(documentNumber)
{
    removeFiles();
}

int UndoRing::documentNumber(const Document& doc)
{
    bool ok = false;
    const int n = QFileInfo(doc.workingCopy()).completeBaseName().toInt(&ok);
    // A working copy named otherwise still needs a series of its own.
    return ok ? n : int(qHash(doc.workingCopy()) & 0x7fffffff);
}

QString UndoRing::slotFile(int position) const
{
    return QDir(m_folder).filePath(
        QStringLiteral("t%1_%2.udo").arg(m_number).arg(((position % kSlots) + kSlots) % kSlots));
}

QStringList UndoRing::files() const
{
    QStringList out;
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString f = slotFile(slot);
        if (QFile::exists(f))
            out << f;
    }
    return out;
}

void UndoRing::removeFiles() const
{
    for (int slot = 0; slot < kSlots; ++slot)
        QFile::remove(slotFile(slot));
}

bool UndoRing::snapshot(Document& doc, int position)
{
    // No transaction is open between commands: the file holds exactly what the store holds.
    if (!copyDatabase(doc.workingCopy(), slotFile(position), true))
        return false;
    // Twenty slots hold the states position - 19 ... position; anything older was just written
    // over, whatever future it belonged to. Keeping the floor (instead of counting back from the
    // top) stops a redo cut from letting undo walk into states of an abandoned future.
    m_floor = std::max(m_floor, position - (kSlots - 1));
    return true;
}

bool UndoRing::load(Document& doc, int position) { return restore(doc, slotFile(position)); }

bool UndoRing::save(Document& doc)
{
    if (!snapshot(doc, m_position))
        return false;
    ++m_position;
    m_top = m_position; // a change cuts the redo path
    m_undoEnabled = true;
    m_redoEnabled = false;
    return true;
}

UndoRing::Step UndoRing::undo(Document& doc)
{
    if (m_position <= m_floor) {
        m_undoEnabled = false;
        return Step::Nothing;
    }
    // From the newest state, that state is kept first so that redo can come back to it; when that
    // copy fails the undo does not happen (it would lose the newest state for good).
    if (m_position == m_top && !snapshot(doc, m_position))
        return Step::Failed;
    if (!load(doc, m_position - 1))
        return Step::Failed;
    --m_position;
    m_undoEnabled = m_position > m_floor;
    m_redoEnabled = m_position < m_top;
    return Step::Done;
}

UndoRing::Step UndoRing::redo(Document& doc)
{
    if (m_position + 1 > m_top) {
        m_position = m_top;
        m_redoEnabled = false;
        return Step::Nothing;
    }
    if (!load(doc, m_position + 1))
        return Step::Failed;
    ++m_position;
    m_undoEnabled = true;
    m_redoEnabled = m_position < m_top;
    return Step::Done;
}

bool UndoRing::restore(Document& doc, const QString& file)
{
    if (!files().contains(file))
        return false;
    // The cursors' statements would hold the file while it is replaced; every user re-selects.
    doc.tempdata().close();
    doc.memdata().close();
    return copyDatabase(file, doc.workingCopy(), false);
}

} // namespace tunola
