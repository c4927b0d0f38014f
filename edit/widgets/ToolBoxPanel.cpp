/*
 * Builds the tool box: a six-column grid of icon buttons, one for each number in kButtons, with
 * pictures painted here, and a hidden time-signature row of two combo boxes, a label and an
 * "AddTo" button. The panel filters its own buttons' mouse events, so left presses, left releases
 * and right releases become the signals pressed and removeWanted instead of the buttons' own
 * clicked. A receiver may call release later to raise a button that was left down.
 * setTimeSignature and both combo boxes go through showChosen, which keeps the label in step, and
 * "AddTo" reports the chosen pair.
 */
#include "edit/widgets/ToolBoxPanel.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tunola {

namespace {

    // The logical icon size in device-independent pixels; every coordinate in drawTool assumes
    // this 28 × 28 box, so changing it without rescaling the drawings moves or clips them.
    constexpr int kIconSize = 28;

    // Draws `s` centred in `r` in the painter's font made bold at `size` pixels, never below 1. It
    // leaves that font set on the painter, so callers only set the pen before each call.
    void digit(QPainter& p, const QRectF& r, const QString& s, double size)
    {
        QFont f = p.font();
        f.setPixelSize(qMax(1, qRound(size)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, s);
    }

    // Strokes a symmetric cubic curve from (x0, y) to (x1, y) with both control points `rise`
    // above the baseline, a quarter and three quarters of the way across; arc(p, 4, 24, 12, 9)
    // puts them at (9, 3) and (19, 3), so the curve peaks at 12 − 0.75 · 9 = 5.25.
    void arc(QPainter& p, double x0, double x1, double y, double rise)
    {
        QPainterPath path;
        path.moveTo(x0, y);
        path.cubicTo(x0 + (x1 - x0) * 0.25, y - rise, x0 + (x1 - x0) * 0.75, y - rise, x1, y);
        p.drawPath(path);
    }

    // The tool pictures, drawn for the program at any pixel ratio (units are 28 × 28).
    void drawTool(QPainter& p, int button)
    {
        // Each icon gets a fresh QPainter in toolIcon, so the hints are set on every call.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor ink(0x20, 0x28, 0x38);
        const QColor accent(0xC0, 0x40, 0x20);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Writes 1, 2 and 3 in three 8-wide cells from x 2, the row of notes under the line tools;
        // it resets the pen to plain ink.
        const auto notes = [&](double y, double size) {
            p.setPen(ink);
            for (int i = 0; i < 3; ++i)
                digit(p, QRectF(2 + i * 8, y, 8, 10), QString::number(i + 1), size);
        };
        // The ending-bracket picture: an accent corner from (3, 13) up to (3, 5) and across to
        // (25, 5), the label inside the corner and the note row below it at y 16.
        const auto bracket = [&](const QString& label) {
            p.setPen(QPen(accent, 1.6));
            p.drawPolyline(QPolygonF({ QPointF(3, 13), QPointF(3, 5), QPointF(25, 5) }));
            p.setPen(accent);
            digit(p, QRectF(4, 5, 14, 9), label, 8);
            notes(16, 10);
        };
        // Numbers not handled here, such as 6 to 8, fall to default and give an empty, transparent
        // icon.
        switch (button) {
        case 0:
        case 1:
        case 2:
            // Button 1 draws the arc dashed, 0 and 2 draw it solid, and 2 also gets a small "3"
            // above the arc; all three share the note row.
            p.setPen(QPen(accent, 1.6, button == 1 ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            arc(p, 4, 24, 12, 9);
            if (button == 2) {
                p.setPen(accent);
                digit(p, QRectF(10, 0, 8, 8), QStringLiteral("3"), 8);
            }
            notes(14, 11);
            break;
        case 3:
            bracket(QStringLiteral("1."));
            break;
        case 4:
            bracket(QStringLiteral("2."));
            break;
        case 5:
            bracket(QStringLiteral("…"));
            break;
        case 9:
        case 10: {
            p.setPen(accent);
            // Buttons 9 and 10 mirror each other: for 9 the small "56" sits left at x 3 and the
            // big "1" right at x 12, for 10 the small digits sit right at x 15 and the big one
            // left at x 2.
            const double small = button == 9 ? 3 : 15;
            const double big = button == 9 ? 12 : 2;
            digit(p, QRectF(small, 4, 10, 9), QStringLiteral("56"), 8);
            p.setPen(ink);
            digit(p, QRectF(big, 8, 14, 16), QStringLiteral("1"), 15);
            break;
        }
        case 11:
            p.setPen(ink);
            for (int i = 0; i < 3; ++i)
                digit(p, QRectF(8, 1 + i * 8.5, 12, 9), QString::number(5 - 2 * i), 9);
            break;
        case 12:
            p.setPen(ink);
            digit(p, QRectF(6, 1, 16, 12), QStringLiteral("3"), 12);
            p.drawLine(QPointF(8, 14), QPointF(20, 14));
            digit(p, QRectF(6, 15, 16, 12), QStringLiteral("4"), 12);
            break;
        case 13:
            p.setPen(ink);
            digit(p, QRectF(2, 6, 14, 16), QStringLiteral("♯"), 15);
            p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(21, 22), QPointF(21, 6));
            p.drawLine(QPointF(17, 10), QPointF(21, 6));
            p.drawLine(QPointF(25, 10), QPointF(21, 6));
            break;
        case 14: {
            p.setPen(QPen(ink, 1.2));
            p.setBrush(Qt::white);
            const QRectF keys(3, 8, 22, 14);
            p.drawRect(keys);
            for (int i = 1; i < 5; ++i)
                p.drawLine(QPointF(3 + i * 4.4, 8), QPointF(3 + i * 4.4, 22));
            p.setBrush(ink);
            // The black keys straddle the white-key lines at 7.4, 11.8 and 20.6 (3 + 4.4 · i); the
            // line at 16.2 gets none, as on a keyboard.
            for (double x : { 6.4, 10.8, 19.6 })
                p.drawRect(QRectF(x, 8, 2.4, 8));
            p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(14, 1), QPointF(14, 6));
            p.drawLine(QPointF(11.5, 3.5), QPointF(14, 6));
            p.drawLine(QPointF(16.5, 3.5), QPointF(14, 6));
            break;
        }
        default:
            break;
        }
    }

    // Paints the same 28-unit drawing into 28, 56 and 84 pixel pixmaps with matching pixel ratios,
    // so QIcon can pick a sharp one on displays scaled up to 3×; the transparent fill keeps the
    // unpainted area see-through.
    QIcon toolIcon(int button)
    {
        QIcon icon;
        for (int ratio : { 1, 2, 3 }) {
            QPixmap pm(kIconSize * ratio, kIconSize * ratio);
            pm.setDevicePixelRatio(ratio);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            drawTool(p, button);
            p.end();
            icon.addPixmap(pm);
        }
        return icon;
    }

} // namespace

// The buttons and the time-signature row must exist before setTimeSignature and retranslate run,
// since both use m_numerator, m_denominator, m_chosen, m_buttons and m_addTo.
ToolBoxPanel::ToolBoxPanel(Translate tr, QWidget* parent)
    : QWidget(parent)
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("ToolBoxPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    int place = 0;
    for (int n : kButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("imgTools%1").arg(n));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setIconSize(QSize(kIconSize, kIconSize));
        b->setIcon(toolIcon(n));
        // Mouse presses and releases on each button are handled by this panel's eventFilter, not
        // by the button.
        b->installEventFilter(this);
        // m_buttons is indexed by button number, not by grid place, so the slots for 6 to 8 stay
        // null.
        m_buttons[n] = b;
        // place counts only the buttons shown, so the twelve fill two rows of six: place 6, button
        // 9, starts the second row.
        grid->addWidget(b, place / 6, place % 6);
        ++place;
    }
    column->addLayout(grid);

    // "BeatChgWin": numerator and denominator, the chosen pair, "AddTo".
    m_beat = new QFrame(this);
    m_beat->setObjectName(QStringLiteral("BeatChgWin"));
    m_beat->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(m_beat);
    row->setContentsMargins(4, 2, 4, 2);
    m_numerator = new QComboBox(m_beat);
    m_numerator->setObjectName(QStringLiteral("numerator"));
    // Numerators 1 to 12, each with the number as item data; setTimeSignature relies on index =
    // numerator − 1.
    for (int i = 1; i <= 12; ++i)
        m_numerator->addItem(QString::number(i), i);
    m_denominator = new QComboBox(m_beat);
    m_denominator->setObjectName(QStringLiteral("denominator"));
    // Only these four denominators are offered; setTimeSignature falls back to index 1, the 4, for
    // any other value.
    for (int d : { 2, 4, 8, 16 })
        m_denominator->addItem(QString::number(d), d);
    for (QComboBox* c : { m_numerator, m_denominator })
        c->setFocusPolicy(Qt::NoFocus);
    m_chosen = new QLabel(m_beat);
    m_chosen->setMinimumWidth(28);
    m_chosen->setAlignment(Qt::AlignCenter);
    m_addTo = new QPushButton(m_beat);
    m_addTo->setObjectName(QStringLiteral("AddTo"));
    m_addTo->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_numerator);
    row->addWidget(new QLabel(QStringLiteral("/"), m_beat));
    row->addWidget(m_denominator);
    row->addWidget(m_chosen);
    row->addWidget(m_addTo);
    // The row starts hidden; this class never shows it, only hands out the frame through
    // timeSignaturePanel.
    m_beat->hide();
    column->addWidget(m_beat);
    column->addStretch(1);
    setTimeSignature(4, 4);
    connect(m_numerator, &QComboBox::currentIndexChanged, this, [this] { showChosen(); });
    connect(m_denominator, &QComboBox::currentIndexChanged, this, [this] { showChosen(); });
    connect(m_addTo, &QPushButton::clicked, this, [this] {
        // The pair comes from the item data, not the text: numerator index 2 with denominator
        // index 3 reports 3 and 16.
        Q_EMIT timeSignatureWanted(m_numerator->currentData().toInt(), m_denominator->currentData().toInt());
    });
    retranslate();
}

// Tooltips come from `names`, indexed by button number; the null entries 6 to 8 are never read
// because kButtons skips those numbers.
void ToolBoxPanel::retranslate()
{
    const QString tip = m_tr(QStringLiteral("Tip_Tools"));
    static const char* const names[15] = { "No.1Legatolines", "No.2Legatolines", "Anylines", "ToolEnding1",
        "ToolEnding2", "ToolEndingAny", nullptr, nullptr, nullptr, "ToolGraceBefore", "ToolGraceAfter",
        "ToolChord", "BeatChgWin", "PitchChgWin", "ImportMIDI(&M)..." };
    for (int n : kButtons) {
        // Any "(&M)" is cut from the translated text, so a text "Import MIDI(&M)..." would show as
        // "Import MIDI..." in the tooltip.
        const QString name = m_tr(QString::fromLatin1(names[n])).remove(QStringLiteral("(&M)"));
        // The last three open windows: they have no removal.
        m_buttons[n]->setToolTip(n >= 12 ? name : name + QStringLiteral("\n") + tip);
    }
    m_addTo->setText(m_tr(QStringLiteral("AddTo")));
}

// Numbers outside 0..14 give null, and so do 6 to 8, whose slots were never filled.
QToolButton* ToolBoxPanel::button(int number) const
{
    return number >= 0 && number < 15 ? m_buttons[number] : nullptr;
}

// Only raises the button on screen; it emits nothing.
void ToolBoxPanel::release(int number)
{
    if (QToolButton* b = button(number))
        b->setDown(false);
}

QWidget* ToolBoxPanel::timeSignaturePanel() const { return m_beat; }

// Numerators are clamped to the list: 0 shows 1 and 20 shows 12. An unlisted denominator such as 3
// makes findData return −1, which selects index 1, the 4. showChosen is called directly because no
// change signal fires when the index is already current, and none is connected yet during
// construction.
void ToolBoxPanel::setTimeSignature(int numerator, int denominator)
{
    m_numerator->setCurrentIndex(qBound(0, numerator - 1, 11));
    const int d = m_denominator->findData(denominator);
    m_denominator->setCurrentIndex(d < 0 ? 1 : d);
    showChosen();
}

void ToolBoxPanel::showChosen()
{
    m_chosen->setText(m_numerator->currentText() + QStringLiteral("/") + m_denominator->currentText());
}

// Only mouse presses and releases on tool buttons are taken over; everything else goes on to
// QWidget. Returning true for those keeps them from the button, so it never emits clicked and its
// down state is set here by hand.
bool ToolBoxPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QToolButton*>(watched);
    if (!b || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    int n = -1;
    for (int i = 0; i < 15; ++i)
        if (m_buttons[i] == b)
            n = i;
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::RightButton) {
        // A right press is swallowed with no signal; only the right release on buttons 0 to 11
        // asks for a removal, so buttons 12 to 14 ignore right clicks entirely.
        if (event->type() == QEvent::MouseButtonRelease && n < 12)
            Q_EMIT removeWanted(n);
        return true;
    }
    // Middle and other mouse buttons are swallowed, so they neither press the button nor emit
    // anything.
    if (e->button() != Qt::LeftButton)
        return true;
    // On a left press the button is shown down before the signal, so it looks pressed while the
    // receiver runs, for example while it opens a menu.
    if (event->type() == QEvent::MouseButtonPress) {
        b->setDown(true);
        Q_EMIT pressed(n, e->globalPosition().toPoint());
        // Menus of the pop-up kinds raise it themselves when they close.
        if (n == 2 || n >= 9)
            b->setDown(false);
        return true;
    }
    // A left release only raises the button and emits nothing, so each tool acts on the press, not
    // on a click.
    b->setDown(false);
    return true;
}

} // namespace tunola
