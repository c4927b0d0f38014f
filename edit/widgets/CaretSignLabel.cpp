/*
 * A label for one sign in a caller-chosen font, clamped to 12–24 points, that emits
 * deleteRequested on a left double-click while it shows text.
 */
#include "edit/widgets/CaretSignLabel.h"

#include <QMouseEvent>
#include <algorithm>

namespace tunola {

CaretSignLabel::CaretSignLabel(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("labcur"));
    setAlignment(Qt::AlignCenter);
    setMinimumSize(48, 40);
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CaretSignLabel::showSign(const QString& sign, const QString& family, double points)
{
    if (!family.isEmpty()) {
        // For example, 30 points is drawn at 24 and 8 points at 12. An empty family keeps whatever
        // font the label already has and only swaps the text.
        QFont f(family);
        // Big enough to read the marks around the digit, small enough for the panel.
        f.setPointSizeF(std::clamp(points, 12.0, 24.0));
        setFont(f);
    }
    setText(sign);
}

void CaretSignLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double-click on an empty label never asks for a delete.
    if (e->button() == Qt::LeftButton && !text().isEmpty())
        Q_EMIT deleteRequested();
    // The base class still receives every double-click, whether or not the signal fired.
    QLabel::mouseDoubleClickEvent(e);
}

} // namespace tunola
