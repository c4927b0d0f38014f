/*
 * Builds a four-row palette of tool buttons numbered 53 to 80 and reports only what happens to
 * them. A left click emits pressed with the number and whether Shift is down, and any other mouse
 * button emits shortcutWanted instead. retranslate sets the captions and tooltips, and showState
 * marks the checkable value, octave and sharps/flats buttons from values that the owner passes in.
 * Each number from 53 to 80 appears exactly once in kRows, so button() finds a widget for every
 * one of them.
 */
#include "edit/widgets/NoteEntryPanel.h"

#include "music/EntryState.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QToolButton>

namespace tunola {

namespace {

    // A button's slot in m_buttons is number - kFirst, so 53 to 80 fill all 28 slots.
    constexpr int kFirst = 53;

    // Rows: values and sharps/flats; octaves; rests and degrees; silent notes, bar and edits.
    constexpr int kRows[4][8] = { { 56, 55, 54, 53, 62, 63, 64, 0 }, { 57, 58, 59, 60, 61, 0, 0, 0 },
        { 65, 66, 67, 68, 69, 70, 71, 72 }, { 73, 74, 75, 76, 77, 78, 79, 80 } };

    // Captions that are signs, the same in every language.
    QString sign(int button)
    {
        switch (button) {
        case 53:
            return QStringLiteral("1/32");
        case 54:
            return QStringLiteral("1/16");
        case 55:
            return QStringLiteral("1/8");
        case 56:
            return QStringLiteral("1/4");
        case 62:
            return QStringLiteral("♯/♭");
        case 63:
            return QStringLiteral("–");
        case 64:
            return QStringLiteral("·");
        case 73:
            return QStringLiteral("o");
        case 74:
            return QStringLiteral("l");
        case 75:
            return QStringLiteral("Σ");
        case 76:
            return QStringLiteral("|");
        case 77:
            return QStringLiteral("↓");
        case 78:
            return QStringLiteral("↑");
        case 79:
            return QStringLiteral("½");
        case 80:
            return QStringLiteral("×2");
        default:
            // The degree buttons 65 to 72 show 0 to 7; the octave buttons 57 to 61 get no sign
            // here, and retranslate gives them text.
            if (button >= 65 && button <= 72)
                return QString::number(button - 65);
            return {};
        }
    }

} // namespace

NoteEntryPanel::NoteEntryPanel(Translate tr, QWidget* parent)
    : QWidget(parent)
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("imgss"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int number = kRows[r][c];
            // A 0 marks an empty grid cell.
            if (!number)
                continue;
            auto* b = new QToolButton;
            b->setObjectName(QStringLiteral("imgss%1").arg(number));
            b->setAutoRaise(true);
            b->setMinimumSize(30, 26);
            b->setFocusPolicy(Qt::NoFocus); // the inline editor keeps the keyboard
            b->installEventFilter(this);
            m_buttons[number - kFirst] = b;
            grid->addWidget(b, r, c);
            connect(b, &QToolButton::clicked, this, [this, number] {
                // clicked carries no modifiers, so Shift is read from the application state at the
                // moment of the click.
                Q_EMIT pressed(number, QApplication::keyboardModifiers() & Qt::ShiftModifier);
            });
        }
    }
    // These buttons are made checkable so that showState can mark them; a click also toggles them,
    // until showState is next called.
    for (int n : { 53, 54, 55, 56, 57, 58, 59, 60, 61, 62 })
        m_buttons[n - kFirst]->setCheckable(true);
    retranslate();
}

QList<int> NoteEntryPanel::buttonsInOrder()
{
    QList<int> out;
    // Row by row with gaps skipped, so the list starts 56, 55, 54, 53, 62 and is not in ascending
    // order.
    for (const auto& row : kRows)
        for (int number : row)
            if (number)
                out << number;
    return out;
}

QToolButton* NoteEntryPanel::button(int number) const
{
    // Numbers outside 53 to 80 give nullptr.
    return number >= kFirst && number <= 80 ? m_buttons[number - kFirst] : nullptr;
}

void NoteEntryPanel::retranslate()
{
    static const char* const octaves[5] = { "DLowPitch", "LowPitch", "MidPitch", "HighPitch", "DHighPitch" };
    for (int n = kFirst; n <= 80; ++n) {
        QToolButton* b = button(n);
        if (n >= 57 && n <= 61) {
            const QString text = m_tr(QString::fromLatin1(octaves[n - 57]));
            // The caption is the first two characters of the translated octave name, trimmed, and
            // the full name goes to the tooltip.
            b->setText(text.left(2).trimmed());
            b->setToolTip(text);
        } else {
            b->setText(sign(n));
        }
    }
    button(77)->setToolTip(m_tr(QStringLiteral("PitchDown12")));
    button(78)->setToolTip(m_tr(QStringLiteral("PitchUp12")));
    button(79)->setToolTip(m_tr(QStringLiteral("Tip_NoteShorter")));
    button(80)->setToolTip(m_tr(QStringLiteral("Tip_NoteLonger")));
    button(62)->setToolTip(m_tr(QStringLiteral("Tip_SharpsFlats")));
}

void NoteEntryPanel::showState(int value, int octave, bool flats)
{
    static const int values[4] = { 1, 2, 4, 8 };
    // A value of 1, 2, 4 or 8 checks button 53, 54, 55 or 56 and unchecks the rest (value 4 checks
    // 55); any other value leaves all four unchecked.
    for (int i = 0; i < 4; ++i)
        button(53 + i)->setChecked(values[i] == value);
    for (int i = 0; i < 5; ++i)
        button(57 + i)->setChecked(kEntryOctaves[i] == octave);
    button(62)->setChecked(flats);
}

bool NoteEntryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Only non-left presses on a palette button are taken, and returning true consumes the
        // press so that the button does not react; left presses reach the button and end as
        // clicked.
        if (e->button() != Qt::LeftButton) {
            for (int n = kFirst; n <= 80; ++n) {
                if (button(n) == watched) {
                    Q_EMIT shortcutWanted(n, e->globalPosition().toPoint());
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tunola
