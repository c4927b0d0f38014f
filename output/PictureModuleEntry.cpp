// The exported entry points of the picture module (see PictureModule.h). Built only into the module.

#include "output/PictureModule.h"

#include <QFile>
#include <QSvgGenerator>

#include <fcntl.h>
#include <gif_lib.h>
#include <new>
#include <unistd.h>

namespace {

// Converts the picture to 8-bit indexed colour and writes it as one GIF frame with a 256-entry
// global colour map. Returns false for a null picture, a colour table that is empty or too large,
// a file that cannot be opened, or any failed giflib step, and a file that was begun is removed.
bool writeGifFile(const QImage& picture, const QString& fileName)
{
    if (picture.isNull())
        return false;
    // Going through RGB32 first gives the indexed conversion opaque colours; threshold dithering
    // maps each pixel straight to a table colour.
    const QImage indexed = picture.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256)
        return false;
    // The file is opened here, not by giflib, so it gets the usual permissions (umask applies).
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        ::close(fd);
        return false;
    }
    // A table of 40 colours fills entries 0 to 39 and the rest stay zero, so the map is always the
    // 256 entries that the 8-bit screen descriptor declares.
    GifColorType colours[256] = {};
    for (int i = 0; i < table.size(); ++i)
        colours[i]
            = { GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i])) };
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    // An Indexed8 scan line holds one byte per pixel, which is what EGifPutLine takes; the loop
    // stops at the first line that fails.
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    if (EGifCloseFile(gif, &error) != GIF_OK) // closes fd as well
        ok = false;
    GifFreeMapObject(map);
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

} // namespace

// Builds a QSvgGenerator from the settings and hands it back as a plain QPaintDevice that the
// caller owns. Returns null for another interface version, a null settings pointer or a failed
// allocation.
extern "C" Q_DECL_EXPORT QPaintDevice* tunolaNewSvgDevice(int version, const tunola::SvgSettings* settings)
{
    if (version != tunola::PictureModule::kInterfaceVersion || !settings)
        return nullptr;
    auto* svg = new (std::nothrow) QSvgGenerator;
    if (!svg)
        return nullptr;
    // When a device is set, fileName is not used.
    if (settings->device)
        svg->setOutputDevice(settings->device);
    else
        svg->setFileName(settings->fileName);
    svg->setSize(settings->size);
    svg->setViewBox(settings->viewBox);
    svg->setResolution(settings->resolution);
    if (!settings->title.isEmpty())
        svg->setTitle(settings->title);
    return svg;
}

// 1 written, 0 not written, -1 another interface version.
extern "C" Q_DECL_EXPORT int tunolaWriteGif(int version, const QImage* picture, const QString* fileName)
{
    // A null argument gives -1 just as a version mismatch does, so the caller reports it as
    // another version.
    if (version != tunola::PictureModule::kInterfaceVersion || !picture || !fileName)
        return -1;
    return writeGifFile(*picture, *fileName) ? 1 : 0;
}
