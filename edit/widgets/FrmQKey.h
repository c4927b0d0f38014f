#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

namespace tunola {

class ShortcutKeys;

// The shortcut key of one note palette button: shows the key bound to it, binds the letter typed
// into its box, removes the first key, or resets the whole table.
class FrmQKey : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    FrmQKey(ShortcutKeys& keys, int button, Translate tr, QWidget* parent = nullptr);

    // A key typed into the box: binds a letter, refuses anything else. Returns the message key.
    QString keyTyped(int key);
    void resetCurrent(); // "ResetCurSkey"
    void resetAll(); // "ResetAllSkeys"
    QString shown() const; // what the dialog says now

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBinding();

    ShortcutKeys& m_keys;
    int m_button;
    Translate m_tr;
    QLabel* m_label;
    QLineEdit* m_box;
};

} // namespace tunola
