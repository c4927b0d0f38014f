/*
 * Builds a form of four width fields in the order quarter, eighth, sixteenth, thirty-second, each
 * filled from the starting widths. accept() reads all four through noteWidthValue. Only when every
 * field reads does it store the widths and close; otherwise the red message appears and the field
 * that failed gets the focus. A cancelled dialog therefore leaves widths() equal to the starting
 * widths.
 */
#include "edit/widgets/NoteWidthsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunola {

NoteWidthsDialog::NoteWidthsDialog(const NoteWidths& start, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_tr(std::move(tr))
    , m_widths(start)
{
    setObjectName(QStringLiteral("NoteSetup"));
    setWindowTitle(m_tr(QStringLiteral("NoteSetup")));
    auto* column = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // Each key is both the field's object name and its caption's translation key, so index i of
    // keys, digits and m_fields always refers to the same note value.
    const char* keys[] = { "Note4Width", "Note8Width", "Note16Width", "Note32Width" };
    for (size_t i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(QString::number(start.digits[i]), this);
        e->setObjectName(QString::fromLatin1(keys[i]));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(80);
        fields->addRow(m_tr(QString::fromLatin1(keys[i])), e);
        m_fields[i] = e;
    }
    column->addLayout(fields);
    auto* tips = new QLabel(m_tr(QStringLiteral("Msg_NoteWidthTips"))
                                .replace(QLatin1String("[V]"), QString::number(kMaxNoteWidth)),
        this);
    tips->setWordWrap(true);
    tips->setStyleSheet(QStringLiteral("color: #555555")); // quieter than the captions, still readable
    column->addWidget(tips);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_tr(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(m_tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &NoteWidthsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The quarter-note field starts focused with its text selected, so typing replaces the value.
    m_fields[0]->setFocus();
    m_fields[0]->selectAll();
}

void NoteWidthsDialog::accept()
{
    NoteWidths typed;
    // Fields are checked in order and the first that does not read ends the loop, so with fields 1
    // and 3 both wrong only field 1 is focused. The widths are built in a local copy, so nothing
    // partial reaches m_widths.
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<int> v = noteWidthValue(m_fields[i]->text());
        if (!v) {
            m_error->setText(m_tr(QStringLiteral("Err_InputInvalid")));
            m_error->show();
            m_fields[i]->setFocus();
            m_fields[i]->selectAll();
            return;
        }
        typed.digits[i] = *v;
    }
    m_widths = typed;
    QDialog::accept();
}

} // namespace tunola
