/*
 * Loads the shared library "tunola-pictures" from the given folder on first use and looks up its
 * two C entry points by name, turning each failure into a message in m_error. resolve() calls
 * load() first, so newSvgDevice() and writeGif() work without an earlier load(). Each entry point
 * gets kInterfaceVersion as its first argument, and a null device or a -1 result is reported as a
 * module from another version.
 */
#include "output/PictureModule.h"

#include <QDir>
#include <QPaintDevice>

namespace tunola {

namespace {
    using NewSvgDevice = QPaintDevice* (*)(int version, const SvgSettings* settings);
    using WriteGif = int (*)(int version, const QImage* picture, const QString* fileName);
} // namespace

PictureModule::PictureModule(const QString& folder)
    : m_library(QDir(folder).filePath(QStringLiteral("tunola-pictures")))
{
}

bool PictureModule::load()
{
    // After a successful load later calls return at once; a failed load is tried again on the next
    // call.
    if (m_loaded)
        return true;
    if (!m_library.load()) {
        m_error = QStringLiteral("the picture module cannot be loaded (%1)").arg(m_library.errorString());
        return false;
    }
    m_loaded = true;
    m_error.clear();
    return true;
}

QFunctionPointer PictureModule::resolve(const char* name, const char* what)
{
    if (!load())
        return nullptr;
    // A missing symbol keeps the module loaded but names the picture kind (`what`) that cannot be
    // written.
    const QFunctionPointer f = m_library.resolve(name);
    if (!f)
        m_error = QStringLiteral("the picture module cannot write %1").arg(QLatin1String(what));
    return f;
}

std::unique_ptr<QPaintDevice> PictureModule::newSvgDevice(const SvgSettings& settings)
{
    const auto make = reinterpret_cast<NewSvgDevice>(resolve("tunolaNewSvgDevice", "SVG"));
    if (!make)
        return nullptr;
    // The device the module created is owned from here by the returned unique_ptr.
    std::unique_ptr<QPaintDevice> device(make(kInterfaceVersion, &settings));
    if (!device)
        m_error = QStringLiteral("the picture module belongs to another version of the program");
    return device;
}

bool PictureModule::writeGif(const QImage& picture, const QString& fileName)
{
    const auto write = reinterpret_cast<WriteGif>(resolve("tunolaWriteGif", "GIF"));
    if (!write)
        return false;
    switch (write(kInterfaceVersion, &picture, &fileName)) {
    case 1:
        return true;
    case -1:
        m_error = QStringLiteral("the picture module belongs to another version of the program");
        return false;
    default:
        m_error.clear(); // the module is there: the file could not be written
        return false;
    }
}

} // namespace tunola
