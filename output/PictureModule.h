#pragma once

#include <QImage>
#include <QLibrary>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QIODevice;
class QPaintDevice;

namespace tunola {

// What an SVG file is made with: written to `fileName`, or to `device` when that is set.
struct SvgSettings {
    QString fileName;
    QIODevice* device = nullptr;
    QSize size;
    QRect viewBox;
    int resolution = 96;
    QString title;
};

// Qt Svg and giflib serve only the SVG and GIF pictures, yet the dynamic loader would map and
// relocate them on every start of the program, for every export and every `--version`. They live
// in the module "tunola-pictures" beside the program instead, loaded when the first such picture is
// written.
//
// The module's exported C functions take the interface version first and fail when it does not
// match, so a module from another build counts as a missing one. Everything else about the
// pictures (how a page is drawn, the painter) stays here: the module only makes the SVG paint
// device and encodes GIF.
class PictureModule {
public:
    static constexpr int kInterfaceVersion = 1;

    // `folder` holds the module: the program folder.
    explicit PictureModule(const QString& folder);

    // Loads the module if that has not happened in this process yet. False when it is missing or
    // broken; error() then says why.
    bool load();
    QString error() const { return m_error; }

    // A paint device writing SVG as `settings` say: shapes and text outlines as paths, so the file
    // needs no fonts. Null without the module (error() says why).
    std::unique_ptr<QPaintDevice> newSvgDevice(const SvgSettings& settings);

    // The picture as a GIF of 256 colours. False when the module is missing (error() says why) or
    // the file could not be written (error() is empty); a file that was begun is removed.
    bool writeGif(const QImage& picture, const QString& fileName);

private:
    QFunctionPointer resolve(const char* name, const char* what);

    QLibrary m_library;
    QString m_error;
    bool m_loaded = false;
};

} // namespace tunola
