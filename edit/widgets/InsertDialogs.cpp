/*
 * Three insert dialogs that share one OK/Cancel helper and return their widgets' values on
 * request. The page number dialog holds odd and even groups of anchor lists and pixel offsets;
 * choosing an anchor asks anchorPoint for the matching coordinate. The key dialog has a key list
 * and an optional change with front and back digit groups, which keySignText turns into text. The
 * tuplet dialog holds a number and a font size. Apart from the spin box ranges, no value is
 * checked.
 */
#include "edit/widgets/InsertDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tunola {

namespace {
    void addButtons(QDialog* d, QVBoxLayout* column, const InsertTranslate& tr)
    {
        auto* buttons = new QDialogButtonBox(d);
        // OK is the default button, so Enter accepts the dialog.
        buttons->addButton(tr(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
        column->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    }

    // Two check boxes of which at most one is ticked.
    void exclusive(QCheckBox* a, QCheckBox* b)
    {
        // Unticking does not chain on, because the other box's handler ignores toggled(false).
        // Using the partner as context ties each link to that box's lifetime.
        QObject::connect(a, &QCheckBox::toggled, b, [b](bool on) {
            if (on)
                b->setChecked(false);
        });
        QObject::connect(b, &QCheckBox::toggled, a, [a](bool on) {
            if (on)
                a->setChecked(false);
        });
    }
} // namespace

// ---- page numbers ----

PageNumberDialog::PageNumberDialog(const PageNumberSettings& start,
    std::function<QPointF(int, int)> anchorPoint, InsertTranslate tr, QWidget* parent)
    : QDialog(parent)
    , m_tr(std::move(tr))
    , m_anchorPoint(std::move(anchorPoint))
{
    setObjectName(QStringLiteral("InsertPageNum"));
    setWindowTitle(m_tr(QStringLiteral("InsertPageNum")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_font = new QFontComboBox(this);
    m_font->setCurrentFont(QFont(start.font));
    m_size = new QDoubleSpinBox(this);
    m_size->setRange(4, 200);
    m_size->setDecimals(1);
    m_size->setValue(start.size);
    m_start = new QSpinBox(this);
    // A negative starting page is allowed.
    m_start->setRange(-999, 9999);
    m_start->setValue(start.startPage);
    m_text = new QLineEdit(start.text, this);
    m_text->setObjectName(QStringLiteral("PageNumText"));
    form->addRow(m_tr(QStringLiteral("FontSel")), m_font);
    form->addRow(m_tr(QStringLiteral("FontSize")), m_size);
    form->addRow(m_tr(QStringLiteral("Cap_PageNumStart")), m_start);
    form->addRow(m_tr(QStringLiteral("Cap_PageNumText")), m_text);
    column->addLayout(form);
    auto* sides = new QHBoxLayout;
    sides->addWidget(side(m_tr(QStringLiteral("Cap_OddPages")), start.odd, m_odd));
    sides->addWidget(side(m_tr(QStringLiteral("Cap_EvenPages")), start.even, m_even));
    column->addLayout(sides);
    addButtons(this, column, m_tr);
}

QWidget* PageNumberDialog::side(const QString& title, const PageNumberPlace& place, Side& out)
{
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    out.vertical = new QComboBox(box);
    // The items come from one translated string split at '|'. Their order must match the index
    // stored in the place.
    out.vertical->addItems(m_tr(QStringLiteral("Cap_OrdinateType")).split(u'|'));
    out.vertical->setCurrentIndex(place.vertical);
    out.horizontal = new QComboBox(box);
    out.horizontal->addItems(m_tr(QStringLiteral("Cap_AbscissaType")).split(u'|'));
    out.horizontal->setCurrentIndex(place.horizontal);
    out.x = new QSpinBox(box);
    out.y = new QSpinBox(box);
    for (QSpinBox* s : { out.x, out.y }) {
        s->setRange(0, 5000);
        s->setSuffix(QStringLiteral(" px"));
    }
    // The position is truncated and then kept within 0–5000 by the spin box; for example, 12.7
    // becomes 12.
    out.x->setValue(int(place.x));
    out.y->setValue(int(place.y));
    form->addRow(out.vertical);
    form->addRow(out.horizontal);
    form->addRow(QStringLiteral("x"), out.x);
    form->addRow(QStringLiteral("y"), out.y);
    // Choosing an anchor puts the point where that anchor reads naturally on the page.
    const Side s = out;
    connect(out.vertical, &QComboBox::activated, this,
        [this, s](int v) { s.y->setValue(int(m_anchorPoint(v, s.horizontal->currentIndex()).y())); });
    connect(out.horizontal, &QComboBox::activated, this,
        [this, s](int h) { s.x->setValue(int(m_anchorPoint(s.vertical->currentIndex(), h).x())); });
    return box;
}

PageNumberSettings PageNumberDialog::settings() const
{
    PageNumberSettings s;
    s.font = m_font->currentFont().family();
    s.size = m_size->value();
    s.startPage = m_start->value();
    s.text = m_text->text();
    // Both sides are read the same way, with whole pixel values turned back into doubles.
    const auto read = [](const Side& side) {
        return PageNumberPlace { side.vertical->currentIndex(), side.horizontal->currentIndex(),
            double(side.x->value()), double(side.y->value()) };
    };
    s.odd = read(m_odd);
    s.even = read(m_even);
    return s;
}

// ---- key change ----

KeySignDialog::KeySignDialog(InsertTranslate tr, QWidget* parent)
    : QDialog(parent)
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("InsertNewKey"));
    setWindowTitle(m_tr(QStringLiteral("InsertNewKey")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_keys = new QComboBox(this);
    // The combo index, not the text, goes to keySignText. The 17 entries include enharmonic pairs.
    m_keys->addItems(QStringLiteral("C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B").split(u';'));
    form->addRow(m_tr(QStringLiteral("Cap_KeyName")), m_keys);
    column->addLayout(form);
    m_change = new QCheckBox(m_tr(QStringLiteral("KeyChgSign")), this);
    column->addWidget(m_change);
    auto* digits = new QHBoxLayout;
    QWidget* front = digitBox(m_tr(QStringLiteral("FrontKey")), m_front);
    QWidget* back = digitBox(m_tr(QStringLiteral("BackKey")), m_back);
    digits->addWidget(front);
    digits->addWidget(back);
    column->addLayout(digits);
    // The digit groups stay disabled until the change box is ticked.
    front->setEnabled(false);
    back->setEnabled(false);
    connect(m_change, &QCheckBox::toggled, front, &QWidget::setEnabled);
    connect(m_change, &QCheckBox::toggled, back, &QWidget::setEnabled);
    addButtons(this, column, m_tr);
}

QWidget* KeySignDialog::digitBox(const QString& title, Digit& out)
{
    auto* box = new QGroupBox(title, this);
    auto* col = new QVBoxLayout(box);
    out.digit = new QComboBox(box);
    // Items 1 to 7; read adds 1 to the index, so index 4 gives digit 5.
    for (int i = 1; i <= 7; ++i)
        out.digit->addItem(QString::number(i));
    col->addWidget(out.digit);
    out.up = new QCheckBox(m_tr(QStringLiteral("UpSign")), box);
    out.down = new QCheckBox(m_tr(QStringLiteral("DownSign")), box);
    out.higher = new QCheckBox(m_tr(QStringLiteral("OctHigher")), box);
    out.lower = new QCheckBox(m_tr(QStringLiteral("OctLower")), box);
    for (QCheckBox* c : { out.up, out.down, out.higher, out.lower })
        col->addWidget(c);
    // Up and down exclude each other, and so do higher and lower.
    exclusive(out.up, out.down);
    exclusive(out.higher, out.lower);
    return box;
}

KeySignDigit KeySignDialog::read(const Digit& d)
{
    KeySignDigit k;
    k.digit = d.digit->currentIndex() + 1;
    k.up = d.up->isChecked();
    k.down = d.down->isChecked();
    k.higher = d.higher->isChecked();
    k.lower = d.lower->isChecked();
    return k;
}

QString KeySignDialog::text() const
{
    // Both digits are read even when the change box is unticked, and keySignText receives that
    // flag as well.
    return keySignText(m_keys->currentIndex(), m_change->isChecked(), read(m_front), read(m_back));
}

// ---- tuplet slur ----

TupletDialog::TupletDialog(InsertTranslate tr, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InsertMET"));
    setWindowTitle(tr(QStringLiteral("InsertMET")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_number = new QSpinBox(this);
    m_number->setRange(1, 99);
    // Starts at 3; the number is limited to 1–99.
    m_number->setValue(3);
    m_size = new QSpinBox(this);
    m_size->setRange(6, 72);
    m_size->setValue(20);
    form->addRow(tr(QStringLiteral("METValue")), m_number);
    form->addRow(tr(QStringLiteral("FontSize")), m_size);
    column->addLayout(form);
    addButtons(this, column, tr);
}

int TupletDialog::number() const { return m_number->value(); }
// The spin box holds whole sizes from 6 to 72, returned as double.
double TupletDialog::fontSize() const { return m_size->value(); }

} // namespace tunola
