/*
 * Builds the floating 3 × 3 panel of nine tool buttons, numbered 27 to 35, where a click on any
 * button emits chosen with that button's number. kButtons gives each button's tip and icon, and
 * kPlaces gives its grid cell; both are indexed by the number minus kFirst. place stores the
 * anchor and centres the panel on that point, kept inside the parent. follow moves it only while
 * it is hidden, and showAt places, shows and raises it.
 */
#include "shell/gui/MouseToolWindow.h"

#include "shell/gui/ToolBarIcons.h"

#include <QGridLayout>
#include <QToolButton>
#include <algorithm>

namespace tunola {

namespace {
    struct ButtonKind {
        const char* tip;
        ToolIcon icon;
    };
    const ButtonKind kButtons[] = {
        { "Tip_InputEdit", ToolIcon::PointerText }, // 27
        { "Tip_SelMove", ToolIcon::PointerSelect }, // 28
        { "Tip_FreeSel", ToolIcon::FinishEdit }, // 29
        { "Tip_PaperMove", ToolIcon::PointerPan }, // 30
        { "Tip_Close", ToolIcon::Close }, // 31
        { "Tip_ZoomIn", ToolIcon::ZoomIn }, // 32
        { "Tip_ZoomOut", ToolIcon::ZoomOut }, // 33
        { "Tip_ZoomAuto", ToolIcon::ZoomFit }, // 34
        { "Tip_ZoomOrg", ToolIcon::ZoomActual }, // 35
    };
    // Where each button sits in the 3 × 3 panel: the pointer tools above, the zooms below, close
    // in the corner.
    const QPoint kPlaces[]
        = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };
} // namespace

MouseToolWindow::MouseToolWindow(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("picmousesel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(1);
    // n runs from 27 to 35, so n - kFirst indexes both tables from 0 to 8; they must keep nine
    // entries in the same order.
    for (int n = kFirst; n <= kLast; ++n) {
        const ButtonKind& kind = kButtons[n - kFirst];
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("imgToolCmd%1").arg(n));
        b->setIcon(toolBarIcon(kind.icon));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        // A click leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        // n is captured by value, so each button reports its own number.
        connect(b, &QToolButton::clicked, this, [this, n] { Q_EMIT chosen(n); });
        const QPoint at = kPlaces[n - kFirst];
        grid->addWidget(b, at.y(), at.x());
        m_buttons << b;
    }
    // Sizes the frame to its grid now, because place relies on width() and height().
    adjustSize();
    hide();
}

QString MouseToolWindow::tipKey(int number)
{
    // Numbers outside 27..35 give an empty key.
    return number >= kFirst && number <= kLast ? QString::fromLatin1(kButtons[number - kFirst].tip)
                                               : QString();
}

void MouseToolWindow::retranslate(const std::function<QString(const QString& key)>& tr)
{
    for (int n = kFirst; n <= kLast; ++n)
        button(n)->setToolTip(tr(tipKey(n)));
}

QToolButton* MouseToolWindow::button(int number) const
{
    return number >= kFirst && number <= kLast ? m_buttons[number - kFirst] : nullptr;
}

void MouseToolWindow::place(QPoint inParent)
{
    m_anchor = inParent;
    // Centred on the pointer, inside the parent.
    QPoint topLeft = inParent - QPoint(width() / 2, height() / 2);
    if (QWidget* p = parentWidget()) {
        // The max with 0 keeps clamp's upper bound from falling below its lower bound when the
        // panel is wider than the parent. Example: parent 500 wide, panel 100, pointer x 480 gives
        // 430, clamped to 400.
        topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, p->width() - width())));
        topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, p->height() - height())));
    }
    move(topLeft);
}

void MouseToolWindow::follow(QPoint inParent)
{
    if (!isVisible())
        place(inParent);
}

void MouseToolWindow::showAt(QPoint inParent)
{
    // It is placed before it is shown, so it never appears at its old spot.
    place(inParent);
    show();
    raise();
}

} // namespace tunola
