#include "output/EnhMeta.h"

#include "render/DrawContext.h"
#include "store/Numbers.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace tunola {

namespace {

    // Record types of the Enhanced Metafile format.
    enum : uint32_t {
        EMR_HEADER = 1,
        EMR_POLYBEZIER = 2,
        EMR_POLYBEZIERTO = 5,
        EMR_EOF = 14,
        EMR_SETMAPMODE = 17,
        EMR_SETBKMODE = 18,
        EMR_SETPOLYFILLMODE = 19,
        EMR_SETWINDOWEXTEX = 9,
        EMR_SETWINDOWORGEX = 10,
        EMR_SETVIEWPORTEXTEX = 11,
        EMR_SETVIEWPORTORGEX = 12,
        EMR_MOVETOEX = 27,
        EMR_SELECTOBJECT = 37,
        EMR_CREATEPEN = 38,
        EMR_CREATEBRUSHINDIRECT = 39,
        EMR_DELETEOBJECT = 40,
        EMR_LINETO = 54,
        EMR_BEGINPATH = 59,
        EMR_ENDPATH = 60,
        EMR_CLOSEFIGURE = 61,
        EMR_FILLPATH = 62,
        EMR_STROKEPATH = 64,
        EMR_STRETCHDIBITS = 81,
        EMR_SETWORLDTRANSFORM = 35,
        EMR_MODIFYWORLDTRANSFORM = 36,
        EMR_SETGRAPHICSMODE = 67,
    };
    constexpr uint32_t kMapAnisotropic = 8;
    constexpr uint32_t kTransparent = 1;
    constexpr uint32_t kWinding = 2;
    constexpr uint32_t kNullBrush = 0x80000005;
    constexpr uint32_t kNullPen = 0x80000008;
    constexpr int kUnits = 16; // logical units per page pixel

    class Bytes {
    public:
        Bytes& u32(uint32_t v)
        {
            char b[4];
            qToLittleEndian(v, b);
            data.append(b, 4);
            return *this;
        }
        Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
        Bytes& u16(uint16_t v)
        {
            char b[2];
            qToLittleEndian(v, b);
            data.append(b, 2);
            return *this;
        }
        Bytes& rect(int l, int t, int r, int b) { return i32(l).i32(t).i32(r).i32(b); }
        QByteArray data;
    };

    int32_t logical(double pixels)
    {
        const double v = std::round(pixels * kUnits);
        return static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9));
    }

} // namespace

ReferenceDevice ReferenceDevice::screen()
{
    ReferenceDevice d;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const QSize px = s->size();
            const QSizeF mm = s->physicalSize();
            if (px.width() > 0 && px.height() > 0 && mm.width() > 0 && mm.height() > 0)
                d = { roundHalfEven(mm.width()), roundHalfEven(mm.height()), px.width(), px.height() };
        }
    }
    return d;
}

EnhMeta::EnhMeta(ReferenceDevice reference)
    : reference_(reference)
{
}

EnhMeta::~EnhMeta()
{
    if (open_)
        CloseMeta();
}

bool EnhMeta::OpenMeta(const QString& fileName, int left, int top, int right, int bottom)
{
    if (open_)
        CloseMeta();
    const ReferenceDevice& r = reference_;
    auto mmx = [&](int px) { return roundHalfEven(double(px) * r.widthMm * 100 / r.widthPx); };
    auto mmy = [&](int px) { return roundHalfEven(double(px) * r.heightMm * 100 / r.heightPx); };
    frame_ = { mmx(left), mmy(top), mmx(right), mmy(bottom) };
    framePx_ = { left, top, right, bottom };

    // Create the file now, so that a path that cannot be written fails here and not at the end.
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    probe.close();

    metaFile_ = fileName;
    brushes_.clear();
    pens_.clear();
    nextHandle_ = 1;
    records_.clear();
    recordCount_ = 0;
    open_ = true;
    // Page pixels in, 1/16 pixel stored: window extent 16 times the viewport extent.
    record(EMR_SETMAPMODE, Bytes().u32(kMapAnisotropic).data);
    record(EMR_SETWINDOWORGEX, Bytes().i32(0).i32(0).data);
    record(EMR_SETWINDOWEXTEX, Bytes().i32(kUnits).i32(kUnits).data);
    record(EMR_SETVIEWPORTORGEX, Bytes().i32(0).i32(0).data);
    record(EMR_SETVIEWPORTEXTEX, Bytes().i32(1).i32(1).data);
    record(EMR_SETBKMODE, Bytes().u32(kTransparent).data);
    record(EMR_SETPOLYFILLMODE, Bytes().u32(kWinding).data);
    record(EMR_SETGRAPHICSMODE, Bytes().u32(2).data); // GM_ADVANCED: world transforms for turned pictures
    return true;
}

bool EnhMeta::CloseMeta()
{
    if (!open_)
        return false;
    open_ = false;
    // End of file: no palette; the last field repeats the record size.
    record(EMR_EOF, Bytes().u32(0).u32(16).u32(20).data);

    constexpr uint32_t headerSize = 108;
    const uint32_t total = headerSize + static_cast<uint32_t>(records_.size());
    const ReferenceDevice& r = reference_;
    Bytes h;
    h.u32(EMR_HEADER).u32(headerSize);
    h.rect(framePx_.left, framePx_.top, framePx_.right, framePx_.bottom); // bounds, device pixels
    h.rect(frame_.left, frame_.top, frame_.right, frame_.bottom); // frame, 0.01 mm
    h.u32(0x464D4520).u32(0x00010000).u32(total).u32(recordCount_ + 1);
    h.u16(static_cast<uint16_t>(nextHandle_)).u16(0); // index 0 is the metafile itself
    h.u32(0).u32(0).u32(0); // no description, no palette
    h.i32(r.widthPx).i32(r.heightPx).i32(r.widthMm).i32(r.heightMm);
    h.u32(0).u32(0).u32(0); // no pixel format, no OpenGL
    h.i32(r.widthMm * 1000).i32(r.heightMm * 1000);

    QFile file(metaFile_);
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(h.data) == h.data.size() && file.write(records_) == records_.size() && file.flush();
    records_.clear();
    return ok;
}

void EnhMeta::record(uint32_t type, const QByteArray& body)
{
    Bytes r;
    r.u32(type).u32(static_cast<uint32_t>(8 + body.size()));
    records_.append(r.data);
    records_.append(body);
    ++recordCount_;
}

// Brushes and pens are made once per colour (and width) and kept for the whole file: a page uses
// a handful, and readers differ in how they treat an object slot that is deleted and made again.
uint32_t EnhMeta::brush(Colour colour)
{
    const uint32_t rgb = static_cast<uint32_t>(colour) & 0xffffff;
    if (const auto it = brushes_.find(rgb); it != brushes_.end())
        return it->second;
    const uint32_t handle = nextHandle_++;
    record(EMR_CREATEBRUSHINDIRECT, Bytes().u32(handle).u32(0).u32(rgb).u32(0).data); // BS_SOLID
    brushes_.emplace(rgb, handle);
    return handle;
}

uint32_t EnhMeta::pen(Colour colour, int32_t width)
{
    const uint64_t key = (uint64_t(uint32_t(width)) << 32) | (static_cast<uint32_t>(colour) & 0xffffff);
    if (const auto it = pens_.find(key); it != pens_.end())
        return it->second;
    const uint32_t handle = nextHandle_++;
    record(EMR_CREATEPEN,
        Bytes().u32(handle).u32(0).i32(width).i32(0).u32(uint32_t(key & 0xffffff)).data); // PS_SOLID
    pens_.emplace(key, handle);
    return handle;
}

void EnhMeta::writePath(const QPainterPath& path, const QTransform& world, bool closeFigures)
{
    const QPainterPath p = world.map(path);
    record(EMR_BEGINPATH, {});
    bool figureOpen = false;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // Qt closes a subpath by repeating its start point; EMF wants the figure closed.
            if (figureOpen && closeFigures)
                record(EMR_CLOSEFIGURE, {});
            record(EMR_MOVETOEX, Bytes().i32(logical(e.x)).i32(logical(e.y)).data);
            figureOpen = true;
            break;
        case QPainterPath::LineToElement:
            record(EMR_LINETO, Bytes().i32(logical(e.x)).i32(logical(e.y)).data);
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= p.elementCount())
                break;
            const QPainterPath::Element c2 = p.elementAt(i + 1), end = p.elementAt(i + 2);
            Bytes b;
            QRectF bounds = QRectF(e.x, e.y, 0, 0) | QRectF(c2.x, c2.y, 0, 0) | QRectF(end.x, end.y, 0, 0);
            b.rect(logical(bounds.left()), logical(bounds.top()), logical(bounds.right()),
                logical(bounds.bottom()));
            b.u32(3);
            b.i32(logical(e.x)).i32(logical(e.y));
            b.i32(logical(c2.x)).i32(logical(c2.y));
            b.i32(logical(end.x)).i32(logical(end.y));
            record(EMR_POLYBEZIERTO, b.data);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (figureOpen && closeFigures)
        record(EMR_CLOSEFIGURE, {});
    record(EMR_ENDPATH, {});
}

void EnhMeta::fillPath(const QPainterPath& path, const QTransform& world, Colour colour, bool)
{
    if (!open_ || path.isEmpty())
        return;
    // Objects are selected before the path is begun: some readers style a path by what is
    // selected when it is defined rather than when it is filled.
    record(EMR_SELECTOBJECT, Bytes().u32(brush(colour)).data);
    record(EMR_SELECTOBJECT, Bytes().u32(kNullPen).data);
    writePath(path, world, true);
    const QRectF b = world.map(path).boundingRect();
    Bytes fill;
    fill.rect(logical(b.left()), logical(b.top()), logical(b.right()), logical(b.bottom()));
    record(EMR_FILLPATH, fill.data);
}

void EnhMeta::strokePath(
    const QPainterPath& path, const QTransform& world, Colour colour, double penWidth, bool)
{
    if (!open_ || path.isEmpty())
        return;
    // Pen widths stay in page pixels, scaled by the zoom like everything else.
    const double scale = std::sqrt(std::abs(world.determinant()));
    const int32_t width = std::max<int32_t>(1, logical(penWidth * scale));
    record(EMR_SELECTOBJECT, Bytes().u32(pen(colour, width)).data);
    record(EMR_SELECTOBJECT, Bytes().u32(kNullBrush).data);
    // Each figure as one Bezier polyline rather than a stroked path: readers disagree on whether
    // an open path figure is closed when it is stroked, none on how a Bezier polyline looks.
    const QPainterPath p = world.map(path);
    std::vector<QPointF> points;
    auto flush = [&] {
        if (points.size() >= 4) {
            QRectF bounds;
            for (const QPointF& q : points)
                bounds |= QRectF(q, QSizeF(0, 0));
            Bytes b;
            b.rect(logical(bounds.left()), logical(bounds.top()), logical(bounds.right()),
                logical(bounds.bottom()));
            b.u32(static_cast<uint32_t>(points.size()));
            for (const QPointF& q : points)
                b.i32(logical(q.x())).i32(logical(q.y()));
            record(EMR_POLYBEZIER, b.data);
        }
        points.clear();
    };
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            flush();
            points.push_back(e);
        } else if (e.type == QPainterPath::LineToElement) {
            // A straight piece is a Bezier whose control points sit on its ends.
            const QPointF from = points.back();
            points.insert(points.end(), { from, QPointF(e), QPointF(e) });
        } else if (e.type == QPainterPath::CurveToElement) {
            points.push_back(e);
        } else {
            points.push_back(e);
        }
    }
    flush();
}

void EnhMeta::drawImage(const QImage& image, const QRectF& box, const QTransform& world)
{
    if (!open_ || image.isNull())
        return;
    // A bottom-up 32-bit DIB. Readers draw its pixels as they are, so a transparent background
    // would come out black: the picture is laid on the white of the page first.
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = line[x];
            const int clear = 255 - qAlpha(p);
            line[x] = qRgb(qRed(p) + clear, qGreen(p) + clear, qBlue(p) + clear);
        }
    }
    src = std::move(src).convertToFormat(QImage::Format_RGB32);
    // An upright record places the box directly; a turned one draws it in its own coordinates
    // under a world transform, so the picture turns with the record.
    const bool turned = world.m12() != 0 || world.m21() != 0;
    const QRectF dest = turned ? box : world.mapRect(box);
    if (turned) {
        Bytes x;
        auto f32 = [&x](double v) {
            const float f = float(v);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            x.u32(bits);
        };
        f32(world.m11());
        f32(world.m12());
        f32(world.m21());
        f32(world.m22());
        f32(world.dx() * kUnits);
        f32(world.dy() * kUnits);
        record(EMR_SETWORLDTRANSFORM, x.data);
    }
    const int w = src.width(), h = src.height();
    Bytes bmi;
    bmi.u32(40)
        .i32(w)
        .i32(h)
        .u16(1)
        .u16(32)
        .u32(0)
        .u32(uint32_t(w) * h * 4)
        .i32(3780)
        .i32(3780)
        .u32(0)
        .u32(0);
    QByteArray bits;
    bits.reserve(w * h * 4);
    for (int y = h - 1; y >= 0; --y)
        bits.append(reinterpret_cast<const char*>(src.constScanLine(y)), w * 4); // BGRA in memory
    constexpr uint32_t fixed = 80 - 8; // record body before the bitmap info
    Bytes b;
    b.rect(logical(dest.left()), logical(dest.top()), logical(dest.right()), logical(dest.bottom()));
    b.i32(logical(dest.left())).i32(logical(dest.top()));
    b.i32(0).i32(0).i32(w).i32(h);
    b.u32(fixed + 8).u32(static_cast<uint32_t>(bmi.data.size()));
    b.u32(fixed + 8 + static_cast<uint32_t>(bmi.data.size())).u32(static_cast<uint32_t>(bits.size()));
    b.u32(0).u32(0x00CC0020); // DIB_RGB_COLORS, SRCCOPY
    b.i32(logical(dest.width())).i32(logical(dest.height()));
    b.data.append(bmi.data);
    b.data.append(bits);
    record(EMR_STRETCHDIBITS, b.data);
    if (turned) // back to the identity (MWT_IDENTITY); readers differ on restoring saved states
        record(EMR_MODIFYWORLDTRANSFORM,
            Bytes().u32(0x3f800000).u32(0).u32(0).u32(0x3f800000).u32(0).u32(0).u32(1).data);
}

void EnhMeta::drawPlainText(const QString&, const QFont&, const QPointF&, const QTransform&, Colour)
{
    // A font without outlines cannot be embedded as paths; the metafile carries no fonts, so such
    // a text is left out rather than drawn in a face the reader may not have.
}

// ---- the primitives' metafile methods ----

void EnhMeta::emf_DrawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    if (open_)
        ShapeCanvas::drawLine(dc, x1, y1, x2, y2, colour);
}

void EnhMeta::emf_FlatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour)
{
    if (open_)
        ShapeCanvas::flatNoteLinkLine(dc, x1, y, x2, style, colour);
}

void EnhMeta::emf_DrawBezier(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    // Printed slurs are thin strokes whatever the screen shows: a crescent's fill does not survive
    // scaling in every reader.
    emf_DrawBezier2(dc, x1, y1, x2, y2, x3, y3, colour);
}

void EnhMeta::emf_DrawBezier2(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    if (open_)
        ShapeCanvas::drawBezier2(dc, x1, y1, x2, y2, x3, y3, colour);
}

void EnhMeta::emf_DrawAntiAliasText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
    double scaleY, const QString& fontName, double fontSize, Colour colour)
{
    if (open_)
        ShapeCanvas::drawText(dc, text, x, y, scaleX, scaleY, fontName, fontSize, colour);
}

void EnhMeta::emf_FillEllipse(DrawContext& dc, double x, double y, double width, double height, Colour colour)
{
    if (open_)
        ShapeCanvas::fillEllipse(dc, x, y, width, height, colour);
}

void EnhMeta::emf_FillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    if (open_)
        ShapeCanvas::fillRectangle(dc, x1, y1, x2, y2, colour);
}

void EnhMeta::emf_pic(DrawContext& dc, const QString& path, double x, double y, double width, double height)
{
    if (open_)
        ShapeCanvas::drawPicture(
            dc, path, roundHalfEven(x), roundHalfEven(y), roundHalfEven(width), roundHalfEven(height));
}

void EnhMeta::drawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    emf_DrawLine(dc, x1, y1, x2, y2, colour);
}

void EnhMeta::flatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour)
{
    emf_FlatNoteLinkLine(dc, x1, y, x2, style, colour);
}

void EnhMeta::drawBezier(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    emf_DrawBezier(dc, x1, y1, x2, y2, x3, y3, colour);
}

void EnhMeta::drawBezier2(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    emf_DrawBezier2(dc, x1, y1, x2, y2, x3, y3, colour);
}

void EnhMeta::drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX, double scaleY,
    const QString& fontName, double fontSize, Colour colour)
{
    emf_DrawAntiAliasText(dc, text, x, y, scaleX, scaleY, fontName, fontSize, colour);
}

void EnhMeta::fillEllipse(DrawContext& dc, double x, double y, double width, double height, Colour colour)
{
    emf_FillEllipse(dc, x, y, width, height, colour);
}

void EnhMeta::fillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    emf_FillRectangle(dc, x1, y1, x2, y2, colour);
}

void EnhMeta::drawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border,
    const QString& fontName, double fontSize, Colour colour)
{
    if (open_)
        ShapeCanvas::drawBarNumber(dc, x, y, barIndex, border, fontName, fontSize, colour);
}

void EnhMeta::drawPicture(DrawContext& dc, const QString& path, int x, int y, int width, int height)
{
    emf_pic(dc, path, x, y, width, height);
}

void EnhMeta::drawRectangle(
    DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled)
{
    if (open_)
        ShapeCanvas::drawRectangle(dc, x1, y1, x2, y2, colour, filled);
}

} // namespace tunola
