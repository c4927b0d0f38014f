/*
 * Shows an editable box of semitone amounts (1 to 12 are listed) and two buttons. A click reads
 * the box through amount() and emits transpose with the amount signed by the button, or
 * invalidAmount when the text does not start with a number. The panel changes nothing itself.
 */
#include "edit/widgets/PitchPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace tunola {

PitchPanel::PitchPanel(Translate tr, QWidget* parent)
    : QWidget(parent)
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("picZhuanDiao"));
    m_amount = new QComboBox;
    m_amount->setObjectName(QStringLiteral("cboZhuanDiao"));
    m_amount->setEditable(true);
    for (int i = 1; i <= 12; ++i)
        m_amount->addItem(QString::number(i));
    m_amount->setCurrentIndex(0);
    m_up = new QPushButton;
    m_up->setObjectName(QStringLiteral("cmdZengDiao"));
    m_down = new QPushButton;
    m_down->setObjectName(QStringLiteral("cmdJianDiao"));
    // The editor keeps the keyboard and its selection while the panel is used.
    for (QPushButton* b : { m_up, m_down })
        b->setFocusPolicy(Qt::NoFocus);
    m_label = new QLabel;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_amount, 0, 1);
    grid->addWidget(m_up, 1, 0);
    grid->addWidget(m_down, 1, 1);
    connect(m_up, &QPushButton::clicked, this, [this] { request(1); });
    connect(m_down, &QPushButton::clicked, this, [this] { request(-1); });
    retranslate();
}

void PitchPanel::retranslate()
{
    m_label->setText(m_tr(QStringLiteral("Value(1-12)")));
    m_up->setText(m_tr(QStringLiteral("InsPitch")));
    m_down->setText(m_tr(QStringLiteral("RdcPitch")));
}

std::optional<int> PitchPanel::amount() const
{
    // Leading spaces and one sign are allowed, at most three digits are taken, and anything after
    // them is ignored. So "5 st" gives 5, "+7" gives 7, "1234" gives 123 and "x5" gives nothing;
    // "20" passes through as 20.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d{1,3})"));
    const QRegularExpressionMatch m = number.match(m_amount->currentText());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

void PitchPanel::request(int sign)
{
    const std::optional<int> n = amount();
    if (!n) {
        Q_EMIT invalidAmount();
        return;
    }
    // The button's sign multiplies the typed sign, so "-3" with the down button emits 3.
    Q_EMIT transpose(sign * *n);
}

} // namespace tunola
