/*
 * A dialog that edits the ShortcutKeys bindings of one button index; the table passed in must
 * outlive it. An event filter on the line edit swallows every key press except Escape, turns A–Z
 * into letter codes and anything else into -1, and passes the result to keyTyped. keyTyped asks
 * the table to bind the key and redraws the label from keysOf. The two reset buttons remove this
 * button's first key or reset the whole table.
 */
#include "edit/widgets/FrmQKey.h"

#include "edit/ShortcutKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunola {

FrmQKey::FrmQKey(ShortcutKeys& keys, int button, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_keys(keys)
    , m_button(button)
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("frmQKey"));
    setWindowTitle(m_tr(QStringLiteral("ShortcutKeys")));
    m_label = new QLabel;
    m_label->setMinimumWidth(260);
    m_label->setWordWrap(true);
    m_box = new QLineEdit;
    m_box->setObjectName(QStringLiteral("txtkey"));
    // With the filter installed, key presses never reach the box's own text.
    m_box->installEventFilter(this);
    auto* current = new QPushButton(m_tr(QStringLiteral("ResetCurSkey")));
    current->setObjectName(QStringLiteral("ResetCurSkey"));
    auto* all = new QPushButton(m_tr(QStringLiteral("ResetAllSkeys")));
    all->setObjectName(QStringLiteral("ResetAllSkeys"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_label);
    column->addWidget(m_box);
    auto* row = new QHBoxLayout;
    row->addWidget(current);
    row->addWidget(all);
    column->addLayout(row);
    connect(current, &QPushButton::clicked, this, &FrmQKey::resetCurrent);
    connect(all, &QPushButton::clicked, this, &FrmQKey::resetAll);
    // The label shows the current binding before any key is typed.
    showBinding();
    m_box->setFocus();
}

void FrmQKey::showBinding()
{
    const QList<int> keys = m_keys.keysOf(m_button);
    if (keys.isEmpty()) {
        m_label->setText(m_tr(QStringLiteral("NoShortCutKey")));
        return;
    }
    QString names;
    // Each key code becomes one character; for example, code 65 shows as "A".
    for (int k : keys)
        names += QChar(k);
    m_label->setText(m_tr(QStringLiteral("SCKeyIs")) + QStringLiteral(": ") + names);
}

QString FrmQKey::shown() const { return m_label->text(); }

QString FrmQKey::keyTyped(int key)
{
    // Whether a key is accepted, including -1, is decided by bind. The message key is returned for
    // callers, or an empty string on success.
    if (!m_keys.bind(key, m_button)) {
        m_label->setText(m_tr(QStringLiteral("Err_KeyInvalid")));
        return QStringLiteral("Err_KeyInvalid");
    }
    showBinding();
    return QString();
}

void FrmQKey::resetCurrent()
{
    // Only the first key of this button is removed. The label is then rebuilt from the table, so
    // any remaining keys stay listed.
    m_keys.removeFirst(m_button);
    showBinding();
}

void FrmQKey::resetAll()
{
    m_keys.resetAll();
    // After a full reset, the label shows the confirmation rather than this button's binding.
    m_label->setText(m_tr(QStringLiteral("SCKResetOK")));
}

bool FrmQKey::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // Escape passes through to the dialog so it can still close.
        if (e->key() == Qt::Key_Escape)
            return false;
        // Qt::Key_A to Qt::Key_Z are consecutive, so Key_C gives 'A' + 2 = 'C'.
        const int key
            = e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z ? int('A' + (e->key() - Qt::Key_A)) : -1;
        keyTyped(key);
        return true; // the box shows nothing typed
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tunola
