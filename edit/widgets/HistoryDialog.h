#pragma once

#include "edit/UndoCommands.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QRadioButton;

// The history window: this document's snapshots by name or newest first; a click loads one.
namespace tunola {

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    using Entries = std::function<QList<HistoryEntry>(HistoryOrder)>;
    using Pick = std::function<void(const QString& file)>;

    HistoryDialog(Entries entries, Pick pick, Translate tr, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QRadioButton* byName() const { return m_byName; }
    QRadioButton* byTime() const { return m_byTime; }
    void fill();

private:
    Entries m_entries;
    Pick m_pick;
    QListWidget* m_list;
    QRadioButton* m_byName;
    QRadioButton* m_byTime;
};

} // namespace tunola
