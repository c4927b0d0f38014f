/*
 * Lays out the transpose choices as three pairs of radio buttons: by semitones or to a key, keep
 * digits or keep sound, and selection or whole score. A spin box gives the amount and a combo box
 * the key. refresh keeps the enabling in step whenever the amount, the key or the method changes.
 * The getters read the widgets after the dialog closes; semitones gives 0 under the key method, so
 * callers tell the methods apart with toKey.
 */
#include "edit/widgets/TransposeDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tunola {

// m_startKey clamps `key` to 0..16, the entries of the key list, so a bad index still selects one:
// −3 gives "1=C" and 20 gives "1=B".
TransposeDialog::TransposeDialog(Translate tr, bool hasSelection, int semitones, int key, QWidget* parent)
    : QDialog(parent)
    , m_startKey(std::clamp(key, 0, 16))
{
    setObjectName(QStringLiteral("frmTranspose"));
    setWindowTitle(tr(QStringLiteral("PitchChgWin")));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;

    m_bySemitones = new QRadioButton(tr(QStringLiteral("TransposeBySemitones")));
    m_amount = new QSpinBox;
    m_amount->setObjectName(QStringLiteral("txtSemitones"));
    // Two octaves either way: anything further leaves the range of written notes anyway.
    m_amount->setRange(-24, 24);
    // A starting amount of 0 becomes 1 so OK is enabled from the start; other values are clamped,
    // so 30 shows 24.
    m_amount->setValue(semitones == 0 ? 1 : std::clamp(semitones, -24, 24));
    m_amount->setToolTip(tr(QStringLiteral("TransposeBy")));
    grid->addWidget(m_bySemitones, 0, 0);
    grid->addWidget(m_amount, 0, 1);

    // The keys as the score names them: "1=C", "1=#C", ...
    m_toKey = new QRadioButton(tr(QStringLiteral("TransposeToKey")));
    m_key = new QComboBox;
    m_key->setObjectName(QStringLiteral("cboToKey"));
    // Sharp and flat spellings get entries of their own ("#C" at 1, "bD" at 2), so an index here
    // is not a semitone count.
    for (const QString& name : QStringLiteral("C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B").split(u';'))
        m_key->addItem(QStringLiteral("1=") + name);
    m_key->setCurrentIndex(m_startKey);
    grid->addWidget(m_toKey, 1, 0);
    grid->addWidget(m_key, 1, 1);
    m_keepDigits = new QRadioButton(tr(QStringLiteral("TransposeKeepDigits")));
    m_keepSound = new QRadioButton(tr(QStringLiteral("TransposeKeepSound")));
    // Keep digits starts checked; refresh enables this pair only while the key method is on.
    m_keepDigits->setChecked(true);
    // Without these groups all six radio buttons would share one parent and be mutually exclusive
    // as a single set; each group makes its pair exclusive on its own.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_keepDigits);
    modes->addButton(m_keepSound);
    grid->addWidget(m_keepDigits, 2, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_keepSound, 3, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnMinimumWidth(0, 20);
    auto* how = new QButtonGroup(this);
    how->addButton(m_bySemitones);
    how->addButton(m_toKey);
    m_bySemitones->setChecked(true);
    column->addLayout(grid);

    m_selected = new QRadioButton(tr(QStringLiteral("TransposeSelected")));
    m_whole = new QRadioButton(tr(QStringLiteral("TransposeWhole")));
    auto* scope = new QButtonGroup(this);
    scope->addButton(m_selected);
    scope->addButton(m_whole);
    m_selected->setEnabled(hasSelection);
    (hasSelection ? m_selected : m_whole)->setChecked(true);
    column->addWidget(m_selected);
    column->addWidget(m_whole);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr(QStringLiteral("OK")));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr(QStringLiteral("Cancel")));
    column->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_amount, &QSpinBox::valueChanged, this, [this] { refresh(); });
    // Picking a key also switches the method to the key. The key list's start index is set before
    // this connection, so that initial choice does not switch it.
    connect(m_key, &QComboBox::currentIndexChanged, this, [this] {
        m_toKey->setChecked(true);
        refresh();
    });
    // toggled fires on both check and uncheck, so this one connection covers switching either way.
    connect(m_bySemitones, &QRadioButton::toggled, this, [this] { refresh(); });
    // With the text selected, typing replaces the starting amount at once.
    m_amount->selectAll();
    refresh();
}

// OK is enabled for any key choice, even the current one; under the semitone method it depends on
// the amount.
void TransposeDialog::refresh()
{
    const bool keyed = m_toKey->isChecked();
    m_keepDigits->setEnabled(keyed);
    m_keepSound->setEnabled(keyed);
    // Nothing to do by zero semitones.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(keyed || m_amount->value() != 0);
}

int TransposeDialog::semitones() const { return m_bySemitones->isChecked() ? m_amount->value() : 0; }

bool TransposeDialog::wholeScore() const { return m_whole->isChecked(); }

bool TransposeDialog::toKey() const { return m_toKey->isChecked(); }

int TransposeDialog::key() const { return m_key->currentIndex(); }

bool TransposeDialog::keepSound() const { return m_keepSound->isChecked(); }

} // namespace tunola
