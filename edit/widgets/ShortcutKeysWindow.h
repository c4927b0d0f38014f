#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;

namespace tunola {

class NoteEntryPanel;
class ShortcutKeys;

// Every note palette button with the keys that press it. A key is given in the same small window
// that a right click on the palette opens; "ResetCurSkey" and "ResetAllSkeys" act here at once. The
// table changes as the user goes, like that window's: there is nothing to confirm.
class ShortcutKeysWindow : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    ShortcutKeysWindow(
        ShortcutKeys& keys, const NoteEntryPanel& palette, Translate tr, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    // The palette button of the chosen row, or -1.
    int chosenButton() const;
    // Chooses the row of a palette button.
    void choose(int button);

    void setKey(); // the key window for the chosen button
    void removeKey(); // "ResetCurSkey": the chosen button's first key
    void resetAll(); // "ResetAllSkeys"

private:
    void showKeys();
    void updateButtons();

    ShortcutKeys& m_keys;
    Translate m_tr;
    QTreeWidget* m_list;
    QPushButton* m_set;
    QPushButton* m_remove;
};

} // namespace tunola
