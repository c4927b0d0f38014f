// Any text as a draw list: replay must neither crash nor hang, whatever the fields hold.

#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "render/Replay.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

using namespace tunola;

// Runs once before fuzzing: the offscreen platform needs no display, and a static application
// lives for the whole run, since text drawing needs one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString list = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    DrawContext dc;
    dc.setScreen(&canvas);
    // Bar counts are shown and firstBar is set, so replay also goes through bar-number drawing.
    dc.settings.showsBarCount = true;
    dc.firstBar = 1;
    // The input comes from arbitrary bytes decoded as UTF-8; the run only checks that replay
    // returns.
    DrawStrItems(dc, list);
    return 0;
}
