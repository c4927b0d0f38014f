/*
 * A form built from HouseFields, with four style buttons. Style 2 puts a fixed label and font in
 * place and disables the label, font and size fields, saving the values it replaced so they come
 * back when another style is picked. OK closes only when houseText accepts the current fields. ask
 * converts a stored text into starting fields, runs the dialog and returns the new text or
 * nothing.
 */
#include "edit/widgets/HouseSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tunola {

namespace {
    // Numbers stay free text here; they are checked only when OK is pressed.
    QLineEdit* numberBox(const QString& value)
    {
        auto* e = new QLineEdit(value);
        e->setMaximumWidth(70);
        return e;
    }
} // namespace

HouseSettingsDialog::HouseSettingsDialog(
    const HouseFields& start, const QStringList& fonts, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("HouseSettings"));
    setWindowTitle(m_tr(QStringLiteral("HouseSettings")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_label = new QLineEdit(start.label);
    m_label->setObjectName(QStringLiteral("Text"));
    form->addRow(m_tr(QStringLiteral("Text")), m_label);
    m_italic = new QCheckBox(m_tr(QStringLiteral("Italic")));
    m_italic->setChecked(start.italic);
    form->addRow(QString(), m_italic);
    column->addLayout(form);

    auto* styles = new QGroupBox(m_tr(QStringLiteral("HouseStyle")));
    auto* styleColumn = new QVBoxLayout(styles);
    // The style buttons use the keys HouseStyle0 to HouseStyle3. Sharing one parent makes them
    // exclusive.
    for (int i = 0; i < 4; ++i) {
        m_styles[i] = new QRadioButton(m_tr(QStringLiteral("HouseStyle%1").arg(i)));
        styleColumn->addWidget(m_styles[i]);
        // Reacting only when a button turns on means a style switch runs styleChanged once rather
        // than twice.
        connect(m_styles[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                styleChanged();
        });
    }
    column->addWidget(styles);

    auto* places = new QFormLayout;
    const auto pair = [](QLineEdit* a, QLineEdit* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("X")));
        row->addWidget(a);
        row->addWidget(new QLabel(QStringLiteral("Y")));
        row->addWidget(b);
        row->addStretch(1);
        return row;
    };
    m_textX = numberBox(start.textX);
    m_textY = numberBox(start.textY);
    m_lineX = numberBox(start.lineX);
    m_lineY = numberBox(start.lineY);
    places->addRow(m_tr(QStringLiteral("HouseTextOffset")), pair(m_textX, m_textY));
    places->addRow(m_tr(QStringLiteral("HouseLineOffset")), pair(m_lineX, m_lineY));
    m_font = new QComboBox;
    // Editable, so a font missing from the list can be typed and the starting font shown as is.
    m_font->setEditable(true);
    m_font->addItems(fonts);
    m_font->setCurrentText(start.font);
    places->addRow(m_tr(QStringLiteral("FontSel")), m_font);
    m_size = numberBox(start.size);
    m_size->setObjectName(QStringLiteral("FontSize"));
    places->addRow(m_tr(QStringLiteral("FontSize")), m_size);
    column->addLayout(places);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(m_tr(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(m_tr(QStringLiteral("Cancel")));
    connect(buttons, &QDialogButtonBox::accepted, this, &HouseSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // These are set before a style is checked, because checking a style already runs styleChanged
    // through the toggled handler.
    m_freeLabel = start.label;
    m_freeFont = start.font;
    // An out-of-range style is clamped to the nearest button; for example, 7 selects 3.
    m_styles[std::clamp(start.style, 0, 3)]->setChecked(true);
    styleChanged();
}

void HouseSettingsDialog::styleChanged()
{
    // Index 2 is the style that fixes the label and font.
    const bool coda = m_styles[2]->isChecked();
    // The label's enabled state shows whether the fixed values are already in place, so repeated
    // calls never save the fixed values over the user's own.
    if (coda && m_label->isEnabled()) {
        m_freeLabel = m_label->text();
        m_freeFont = m_font->currentText();
        m_label->setText(QStringLiteral("oo"));
        m_font->setCurrentText(QStringLiteral("LFSS2"));
    } else if (!coda && !m_label->isEnabled()) {
        m_label->setText(m_freeLabel);
        m_font->setCurrentText(m_freeFont);
    }
    m_label->setEnabled(!coda);
    m_font->setEnabled(!coda);
    m_size->setEnabled(!coda);
}

HouseFields HouseSettingsDialog::fields() const
{
    HouseFields f;
    f.label = m_label->text();
    f.italic = m_italic->isChecked();
    // At most one button is checked. If none is, f.style keeps its HouseFields default.
    for (int i = 0; i < 4; ++i)
        if (m_styles[i]->isChecked())
            f.style = i;
    f.textX = m_textX->text();
    f.textY = m_textY->text();
    f.lineX = m_lineX->text();
    f.lineY = m_lineY->text();
    f.font = m_font->currentText();
    f.size = m_size->text();
    return f;
}

void HouseSettingsDialog::accept()
{
    // text() is empty while any number is invalid, and the dialog then stays open.
    if (text()) {
        QDialog::accept();
        return;
    }
    // When set, invalidShown replaces the message box.
    if (invalidShown)
        invalidShown();
    else
        QMessageBox::information(
            this, m_tr(QStringLiteral("Msg_Tips")), m_tr(QStringLiteral("Err_InputInvalid")));
}

std::optional<QString> HouseSettingsDialog::ask(const QString& stored, const QString& interfaceFont,
    const QStringList& fonts, const QString& captionKey, const Translate& tr, QWidget* parent)
{
    // houseFields turns the stored parameter text, with the interface font, into the starting
    // fields.
    HouseSettingsDialog dialog(houseFields(stored, interfaceFont), fonts, tr, parent);
    // The caller's caption replaces the title set in the constructor.
    dialog.setWindowTitle(tr(captionKey));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepted means accept saw a valid text, and the fields have not changed since.
    return dialog.text();
}

} // namespace tunola
