#pragma once

#include "edit/SignLibrary.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QToolButton;

namespace tunola {

// The symbol palette `imgss` (the fixed buttons besides the note buttons, each showing the glyph it
// writes, drawn with the notation font) and the sign library (`lstSS` and the `imgQss` buttons
// filled from a group file). It only reports presses; the window turns them into text.
class SymbolPalettePanel : public QWidget {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    SymbolPalettePanel(Translate tr, const QString& notationFont, QWidget* parent = nullptr);

    void retranslate();
    QToolButton* button(int number) const; // a fixed button, null when not shown
    // Fills the group list from the files of `folder`; the first readable group is shown.
    void setSignFolder(const QString& folder);
    // Shows group `index` (or the next readable one); the names of the groups that could not be read.
    QStringList chooseGroup(int index);
    int signCount() const;
    QToolButton* signButton(int i) const;
    const QList<Sign>& signs() const { return m_signs; }
    QComboBox* groupList() const { return m_groups; }
    QListWidget* specialList() const { return m_special; }

Q_SIGNALS:
    void pressed(int button);
    void removeWanted(int button); // right button released
    void signPressed(const tunola::Sign& sign);
    void signRemoveWanted(const tunola::Sign& sign);
    void specialChosen(const QString& text); // a double-click in the special character list
    // Groups that could not be read were passed over (file names).
    void groupsSkipped(const QStringList& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Translate m_tr;
    QString m_font;
    QList<QToolButton*> m_fixed; // index = button number (null for numbers not shown)
    QComboBox* m_groups = nullptr;
    QListWidget* m_special = nullptr;
    QLabel* m_groupName = nullptr;
    QGridLayout* m_signGrid = nullptr;
    QList<QToolButton*> m_signButtons;
    QList<SignGroup> m_groupFiles;
    QList<Sign> m_signs;
    bool m_filling = false;
};

} // namespace tunola
