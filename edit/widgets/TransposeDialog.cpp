#include "edit/widgets/TransposeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tunola {

TransposeDialog::TransposeDialog(Translate tr, bool hasSelection, int semitones, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTranspose"));
    setWindowTitle(tr(QStringLiteral("PitchChgWin")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_amount = new QSpinBox;
    m_amount->setObjectName(QStringLiteral("txtSemitones"));
    // Two octaves either way: anything further leaves the range of written notes anyway.
    m_amount->setRange(-24, 24);
    m_amount->setValue(semitones == 0 ? 1 : std::clamp(semitones, -24, 24));
    form->addRow(tr(QStringLiteral("TransposeBy")), m_amount);
    column->addLayout(form);
    m_selected = new QRadioButton(tr(QStringLiteral("TransposeSelected")));
    m_whole = new QRadioButton(tr(QStringLiteral("TransposeWhole")));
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
    // Nothing to do by zero semitones.
    connect(m_amount, &QSpinBox::valueChanged, this,
        [this](int v) { m_buttons->button(QDialogButtonBox::Ok)->setEnabled(v != 0); });
    m_amount->selectAll();
}

int TransposeDialog::semitones() const { return m_amount->value(); }

bool TransposeDialog::wholeScore() const { return m_whole->isChecked(); }

} // namespace tunola
