/*
 * An overlay panel that ignores the mouse and focus and starts hidden at 360×160. The caller sets
 * its two texts and then calls showCentred, and paintEvent draws a rounded card with a small
 * caption and a large bold choice.
 */
#include "edit/widgets/GotoPanel.h"

#include <QPainter>

namespace tunola {

GotoPanel::GotoPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picGoto"));
    // Clicks pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(360, 160);
    hide();
}

void GotoPanel::setTexts(const QString& caption, const QString& chosen)
{
    m_caption = caption;
    m_chosen = chosen;
    update();
}

void GotoPanel::showCentred(const QRect& area)
{
    // The top-left corner is the area centre minus half the panel size; for example, a centre of
    // (500, 400) puts the panel at (320, 320).
    move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    // raise keeps the panel above sibling widgets shown after it.
    raise();
}

void GotoPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont f = font();
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(QColor(0x40, 0x40, 0x40));
    // Putting the baseline at 10 + ascent places the top of the caption 10 px below the panel
    // edge.
    p.drawText(QPoint(10, 10 + QFontMetrics(f).ascent()), m_caption);
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    // The chosen text is centred in the part of the panel below its top 30 px.
    p.drawText(rect().adjusted(0, 30, 0, 0), Qt::AlignCenter, m_chosen);
}

} // namespace tunola
