// Fuzz target: the picture loader. Any bytes as a picture file must load or be refused within the
// decoding limit, never crash; what loads is drawn into a page.
#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "render/PictureAccess.h"
#include "render/Primitives.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>

using namespace tunola;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString why;
    const QImage image = loadPictureFile(file, &why);
    if (image.isNull() && why.isEmpty())
        std::abort();
    if (!image.isNull() && qint64(image.sizeInBytes()) > qint64(kMaxPictureDecodeMegabytes) << 20)
        std::abort();

    QImage page(64, 64, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    PainterCanvas canvas(painter);
    static const PictureAccess everything = PictureAccess::everything();
    DrawContext dc;
    dc.setPictureAccess(&everything);
    dc.setScreen(&canvas);
    DrawPicture(dc, file, 0, 0, 900, 900);
    return 0;
}
