#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>

namespace tunola {

class DrawContext;
class EnhMeta;
class PictureModule;

// Draws one whole page (every record of a shown layer, replayed or laid out) through the primitives
// onto the context's current target. The page renderer provides it; exports never know how a page
// is made.
using PageDrawer = std::function<void(DrawContext& dc)>;

// Page size in twips (header fields `picw`, `pich`).
struct PageSize {
    double width = 0;
    double height = 0;
};

// Draws the page into a metafile of that name, at 100 %: the zoom of the context is set to 1 and
// stays 1. The frame is the page in pixels. The page renderer's `drawPage` is expected to have
// emptied the document's draw lists first, so that every record is laid out for the metafile.
// False when the metafile could not be made (the caller tells the user).
bool SaveEMF(
    const QString& fileName, DrawContext& dc, EnhMeta& meta, PageSize page, const PageDrawer& drawPage);

// The largest page picture made: 100 million pixels, 400 MB while it is drawn. A zoom that would
// make a larger one is refused before anything is allocated.
inline constexpr double kMaxPicturePixels = 100e6;

// The page's size in pixels at `zoom` (one pixel per screen pixel at 100 %), and whether that
// picture stays within kMaxPicturePixels.
QSizeF pagePictureSize(const DrawContext& dc, PageSize page, double zoom);
bool pagePictureFits(const DrawContext& dc, PageSize page, double zoom);
// The largest zoom, in steps of 0.01, whose picture of the page fits.
double largestPictureZoom(const DrawContext& dc, PageSize page);

// The page as a picture at the context's zoom, one pixel per screen pixel, on `background`. Slurs
// are filled crescents whatever the thin-curves switch says; the switch is given back afterwards.
// A null picture when it would not fit (pagePictureFits).
QImage renderPageImage(
    DrawContext& dc, PageSize page, const PageDrawer& drawPage, QColor background = Qt::white);

// Writes a picture file; `extension` (".bmp", ".jpg", ".png", ".gif", lower case) chooses the
// encoder, `quality` applies to JPEG. GIF is encoded by the picture module, which is loaded then.
// Any other extension writes nothing. False when nothing was written (`pictures.error()` says why
// when its module was missing).
bool SaveImageFile(const QImage& picture, const QString& fileName, const QString& extension,
    PictureModule& pictures, int quality = 80);

// The page as SVG: shapes and text outlines as paths, so the file needs no fonts. The SVG paint
// device comes from the picture module; without it nothing is written and `pictures.error()` says
// why.
bool savePageSvg(const QString& fileName, DrawContext& dc, PageSize page, const PageDrawer& drawPage,
    PictureModule& pictures);

// Every page as a PDF, one PDF page per score page, at 100 %. `drawPage(dc, index)` draws page
// `index` (0-based). `title` goes into the file's metadata, where readers show it.
bool savePdf(const QString& fileName, DrawContext& dc, PageSize page, int pageCount,
    const std::function<void(DrawContext& dc, int page)>& drawPage, const QString& title = QString());

} // namespace tunola
