/*
 * Edits the automatic-layout settings: the constructor fills a width field and four distance
 * fields with the text `autoAlignForm(start)` gives, plus the page-only checkbox. `accept()` reads
 * every field back through `readAutoAlignForm` and closes only when that succeeds.
 */
#include "edit/widgets/AutoAlignDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunola {

AutoAlignDialog::AutoAlignDialog(const AutoAlignSettings& start, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_tr(std::move(tr))
    , m_settings(start)
{
    setObjectName(QStringLiteral("AutoAlignSettings"));
    setWindowTitle(m_tr(QStringLiteral("AutoAlignSettings")));
    const AutoAlignForm form = autoAlignForm(start);
    auto* column = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // Each call adds a row in call order, using the key both as the field's object name and as its
    // translated label.
    const auto field = [this, fields](const char* key, const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(key));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(120);
        fields->addRow(m_tr(QString::fromLatin1(key)), e);
        return e;
    };
    m_width = field("AllRecordWidth", form.width);
    const char* keys[] = { "S-WDistance", "W-WDistance", "W-SDistance", "S-SDistance" };
    // `keys[i]` belongs to `m_distance[i]`, and `accept()` relies on that order when it maps an
    // error index back to a field.
    for (size_t i = 0; i < 4; ++i)
        m_distance[i] = field(keys[i], form.distance[i]);
    column->addLayout(fields);
    m_only = new QCheckBox(m_tr(QStringLiteral("OnlyCurPage")), this);
    m_only->setChecked(start.onlyCurPage);
    column->addWidget(m_only);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->hide();
    column->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_tr(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(m_tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &AutoAlignDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_width->setFocus();
    m_width->selectAll();
}

void AutoAlignDialog::accept()
{
    AutoAlignForm form;
    form.width = m_width->text();
    for (size_t i = 0; i < 4; ++i)
        form.distance[i] = m_distance[i]->text();
    form.onlyCurPage = m_only->isChecked();
    int bad = 0;
    const std::optional<AutoAlignSettings> s = readAutoAlignForm(form, &bad);
    if (!s) {
        // Nothing is taken: the window stays open on the field to mend.
        QLineEdit* e = bad == 0 ? m_width : m_distance[size_t(bad - 1)];
        m_error->setText(m_tr(QStringLiteral("Err_InputInvalid")));
        m_error->show();
        e->setFocus();
        e->selectAll();
        return;
    }
    // Until here `m_settings` still holds `start`, so a rejected dialog reports the starting
    // values.
    m_settings = *s;
    QDialog::accept();
}

} // namespace tunola
