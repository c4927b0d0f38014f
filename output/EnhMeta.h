#pragma once

#include "render/ShapeCanvas.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <map>

namespace tunola {

// The device a metafile is made against: its size in millimetres and in pixels. The frame of a
// metafile is given in pixels of this device and stored in 0.01 mm.
struct ReferenceDevice {
    int widthMm = 508;
    int heightMm = 286;
    int widthPx = 1920;
    int heightPx = 1080;

    // The primary screen, or a 96 dpi full-HD screen when there is none (headless runs).
    static ReferenceDevice screen();
};

// Writes Enhanced Metafiles: the vector target of page export, printing and clipboard pictures.
// It draws the same shapes as the screen (the shape drawers of ShapeCanvas) as EMF path records:
// text becomes filled outlines, so a file needs no fonts; slurs are always thin stroked curves.
// One logical unit is 1/16 of a page pixel, so outlines keep their shape when the picture is scaled
// up for print; pen widths stay in page pixels.
class EnhMeta final : public ShapeCanvas {
public:
    explicit EnhMeta(ReferenceDevice reference = ReferenceDevice::screen());
    ~EnhMeta() override; // a metafile still open is finished

    // Opens a new metafile; the frame in page pixels. False when the file cannot be created: then
    // nothing is open and the drawing that follows leaves no trace.
    bool OpenMeta(const QString& fileName, int left, int top, int right, int bottom);
    // Finishes the open metafile and writes it out. False when none was open or writing failed.
    bool CloseMeta();

    bool isOpen() const { return open_; }
    bool closed() const { return !open_; }
    const QString& MetaFile() const { return metaFile_; }
    struct Frame {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    // Frame of the last opened metafile in 0.01 mm.
    Frame frame() const { return frame_; }
    int metawidth() const { return frame_.right - frame_.left; }
    int metaheight() const { return frame_.bottom - frame_.top; }
    const ReferenceDevice& reference() const { return reference_; }

    // One method per primitive, as the primitives' metafile target calls them. Without an open
    // metafile they do nothing.
    void emf_DrawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour);
    void emf_FlatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour);
    void emf_DrawBezier(
        DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour);
    void emf_DrawBezier2(
        DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour);
    void emf_DrawAntiAliasText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
        double scaleY, const QString& fontName, double fontSize, Colour colour);
    void emf_FillEllipse(DrawContext& dc, double x, double y, double width, double height, Colour colour);
    void emf_FillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour);
    void emf_pic(DrawContext& dc, const QString& path, double x, double y, double width, double height);

    // Canvas: the same calls under their canvas names.
    void drawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour) override;
    void flatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour) override;
    void drawBezier(DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3,
        Colour colour) override;
    void drawBezier2(DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3,
        Colour colour) override;
    void drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX, double scaleY,
        const QString& fontName, double fontSize, Colour colour) override;
    void fillEllipse(
        DrawContext& dc, double x, double y, double width, double height, Colour colour) override;
    void fillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour) override;
    void drawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border, const QString& fontName,
        double fontSize, Colour colour) override;
    void drawPicture(DrawContext& dc, const QString& path, int x, int y, int width, int height) override;
    void drawRectangle(
        DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled) override;

protected:
    void fillPath(const QPainterPath& path, const QTransform& world, Colour colour, bool antialias) override;
    void strokePath(const QPainterPath& path, const QTransform& world, Colour colour, double penWidth,
        bool antialias) override;
    void drawImage(const QImage& image, const QRectF& box, const QTransform& world) override;
    void drawPlainText(const QString& text, const QFont& font, const QPointF& topLeft,
        const QTransform& world, Colour colour) override;

private:
    void record(uint32_t type, const QByteArray& body);
    uint32_t brush(Colour colour);
    uint32_t pen(Colour colour, int32_t width);
    void writePath(const QPainterPath& path, const QTransform& world, bool closeFigures);

    ReferenceDevice reference_;
    QString metaFile_;
    Frame frame_; // 0.01 mm
    Frame framePx_;
    bool open_ = false;
    QByteArray records_;
    uint32_t recordCount_ = 0;
    uint32_t nextHandle_ = 1;
    std::map<uint32_t, uint32_t> brushes_;
    std::map<uint64_t, uint32_t> pens_;
};

} // namespace tunola
