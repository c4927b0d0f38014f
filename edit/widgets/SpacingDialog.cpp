/*
 * Edits a copy of a SpacingForm: one list row per gap value, one text box, and two combo boxes for
 * the bracket. Selecting rows shows the first selected value in the box. Typing a valid number, or
 * stepping with +/-, writes it into every selected gap. The combos write the bracket fields as
 * they change, and form() hands the copy back. m_filling keeps the box's own refills from being
 * treated as typing.
 */
#include "edit/widgets/SpacingDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunola {

SpacingDialog::SpacingDialog(const SpacingForm& start, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_tr(std::move(tr))
    , m_form(start)
{
    setObjectName(QStringLiteral("SpacingSetting"));
    setWindowTitle(m_tr(QStringLiteral("SpacingSetting")));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(m_tr(QStringLiteral("Select")), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Select"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMinimumSize(260, 120);
    const QString pattern = m_tr(QStringLiteral("Msg_SpacingTxt"));
    // Row k is the gap between voices k+1 and k+2: for k = 0, "[V1]" becomes 1 and "[V2]" becomes
    // 2.
    for (int k = 0; k < m_form.values.size(); ++k) {
        QString text = pattern;
        text.replace(QLatin1String("[V1]"), QString::number(k + 1))
            .replace(QLatin1String("[V2]"), QString::number(k + 2));
        m_list->addItem(text);
    }
    column->addWidget(m_list, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(m_tr(QStringLiteral("Spacing")), this));
    m_spacing = new QLineEdit(this);
    m_spacing->setObjectName(QStringLiteral("Spacing"));
    m_spacing->setAlignment(Qt::AlignRight);
    m_spacing->setMaximumWidth(80);
    row->addWidget(m_spacing);
    auto* plus = new QPushButton(QStringLiteral("+"), this);
    auto* minus = new QPushButton(QStringLiteral("-"), this);
    for (QPushButton* b : { plus, minus }) {
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    column->addLayout(row);

    auto* lists = new QFormLayout;
    m_style = new QComboBox(this);
    m_style->setObjectName(QStringLiteral("BraceStyle"));
    m_style->addItems(
        { m_tr(QStringLiteral("Msg_StraightBrace")), m_tr(QStringLiteral("Msg_FlowersBrace")) });
    m_style->setCurrentIndex(m_form.braceStyle);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("BraceType"));
    m_type->addItems(m_tr(QStringLiteral("Cap_BraceTypes")).split(u'|'));
    m_type->setCurrentIndex(m_form.braceType);
    // A control that is hidden is left out of the layout, but the form keeps its starting value
    // for it.
    if (m_form.showStyle)
        lists->addRow(m_tr(QStringLiteral("BraceStyle")), m_style);
    else
        m_style->hide();
    if (m_form.showType)
        lists->addRow(m_tr(QStringLiteral("BraceType")), m_type);
    else
        m_type->hide();
    column->addLayout(lists);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_tr(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(m_tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &SpacingDialog::showValue);
    connect(m_spacing, &QLineEdit::textChanged, this, &SpacingDialog::valueTyped);
    // The +/- buttons only set the text. The textChanged signal then runs valueTyped, so a step
    // reaches every selected gap.
    connect(
        plus, &QPushButton::clicked, this, [this] { m_spacing->setText(stepSpacing(m_spacing->text(), 1)); });
    connect(minus, &QPushButton::clicked, this,
        [this] { m_spacing->setText(stepSpacing(m_spacing->text(), -1)); });
    // max keeps the -1 a combo reports when it has no current item out of the form.
    connect(m_style, &QComboBox::currentIndexChanged, this,
        [this](int i) { m_form.braceStyle = std::max(0, i); });
    connect(
        m_type, &QComboBox::currentIndexChanged, this, [this](int i) { m_form.braceType = std::max(0, i); });
    // Choosing row 0 fills the box through showValue. With no gaps there is nothing to edit, so
    // the box is disabled.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    else
        m_spacing->setEnabled(false);
}

// Shows the value of the first item in selectedItems, which need not be the lowest row.
// QList::value gives an empty text for a row that has no value.
void SpacingDialog::showValue()
{
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty())
        return;
    // Without this guard, setText would run valueTyped and copy the shown value onto every other
    // selected gap.
    m_filling = true;
    m_spacing->setText(m_form.values.value(m_list->row(chosen.front())));
    m_filling = false;
}

void SpacingDialog::valueTyped(const QString& text)
{
    if (m_filling)
        return;
    // Only a number in range is taken; anything else (a lone "-" while typing) waits.
    const std::optional<int> v = spacingValue(text);
    // Text that is not a number in range leaves the values as they were.
    if (!v)
        return;
    // Each selected gap gets the parsed number's text, not the text as it was typed.
    for (QListWidgetItem* item : m_list->selectedItems())
        m_form.values[m_list->row(item)] = QString::number(*v);
}

} // namespace tunola
