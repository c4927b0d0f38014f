#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace tunola {

class Language;

// The start window "MyRecentDoc": the recent documents as links and five command buttons. It
// closes with the choice: a recent path, or "CMD0" (New), "CMD1" (Open), "CMD2" (history),
// "CMD3" (import MIDI), "CMD4" (close); empty when closed otherwise.
class FrmRecentDoc : public QDialog {
    Q_OBJECT
public:
    // `mainVisible`: the history and MIDI-import buttons need the main window.
    FrmRecentDoc(
        const QStringList& recentFiles, const Language& lang, bool mainVisible, QWidget* parent = nullptr);

    QString choice() const { return m_choice; }
    QPushButton* button(int i) const { return m_buttons.value(i); }
    QLabel* link(int i) const { return m_links.value(i); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(const QString& choice);

    QList<QLabel*> m_links;
    QList<QPushButton*> m_buttons;
    int m_lastPointed = 4;
    QString m_choice;
};

// Shows the start window modally and returns its choice.
QString ShowRecentDocs(
    QWidget* parent, const QStringList& recentFiles, const Language& lang, bool mainVisible);

} // namespace tunola
