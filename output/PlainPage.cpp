#include "output/PlainPage.h"

#include "render/DrawContext.h"
#include "render/Primitives.h"
#include "render/Replay.h"
#include "store/Document.h"

#include <QFontMetricsF>
#include <QStringList>

namespace tunola {

void drawPagePlain(DrawContext& dc, Document& doc, int page)
{
    dc.settings = doc.settings();
    clsDB& cursor = doc.tempdata();
    if (!cursor.select(Selection::pageNotBarCount(page)))
        return;
    for (; !cursor.isEOF(); cursor.MoveNext()) {
        const Record r = cursor.current();
        // The group layer is hidden by default, as on the page view.
        if (r.datap.isEmpty() || r.t < LayerTitle || r.t > LayerMore)
            continue;
        dc.recordAngle = r.angle;
        dc.centreX = dc.pxX(r.x) + dc.pxX(r.w - r.x) / 2;
        dc.centreY = dc.pxY(r.y) + dc.pxY(r.h - r.y) / 2;
        dc.visibility = 1;
        dc.penWidth = 1;
        if (!r.draw.isEmpty()) {
            DrawStrItems(dc, r.draw);
            continue;
        }
        dc.fontStyle = (r.fb ? 1 : 0) | (r.fi ? 2 : 0);
        const QString font = r.fn.isEmpty() ? dc.interfaceFont : r.fn;
        const double size = r.fs > 0 ? r.fs : 12;
        const double lineHeight
            = measureTextPixels(dc, QStringLiteral("1"), font, size).height() * dc.twipsPerPixelY;
        const QStringList lines = r.datap.split(QStringLiteral("\r\n"));
        for (int i = 0; i < lines.size(); ++i)
            DrawAntiAliasText(dc, lines[i], r.x, r.y + i * lineHeight, 1, 1, font, size, r.fc);
    }
    dc.recordAngle = 0;
    dc.fontStyle = 0;
}

} // namespace tunola
