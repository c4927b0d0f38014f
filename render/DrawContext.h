#pragma once

#include "render/Canvas.h"
#include "render/DrawList.h"
#include "render/PictureAccess.h"
#include "render/RecordingCanvas.h"
#include "render/TextCache.h"
#include "store/DocSettings.h"

#include <QString>
#include <QTransform>

namespace tunola {

enum class DrawTarget : int {
    Screen = 0, // the page view, or any QPainter canvas standing in for it
    Metafile = 1, // the EMF writer during an export
};

// The font of the drawing surface, as a renderer last set it: what the composite shapes measure the
// digit "1" and labels in (sizes in points, widths returned in twips at 96 dpi).
struct SurfaceFont {
    QString name = QStringLiteral("DejaVu Sans");
    double size = 12;
    bool bold = false;
    bool italic = false;
};

// The drawing state of one view or export. The renderers set it before they call the primitives
// and hand it along explicitly; nothing about drawing lives in process-wide variables.
class DrawContext {
public:
    DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // ---- state the renderers set ----
    int visibility = 1; // 0 hidden (nothing drawn or recorded but bar numbers), 1 visible, 2 visible
                        // without numbered tuplet brackets
    double penWidth = 1; // pixels
    double recordAngle = 0; // degrees, the record's `angle`
    double centreX = 0, centreY = 0; // record centre in unzoomed page pixels
    double zoomX = 1, zoomY = 1;
    int fontStyle = 0; // +1 bold, +2 italic
    bool textRotation = false; // the next text turns -90 degrees about (rotationX, rotationY)
    double rotationX = 0, rotationY = 0; // pixels relative to the record centre
    bool thinCurves = false; // DB curves drawn as DB2 ("ShowThickTLL" off)
    double twipsPerPixelX = 15, twipsPerPixelY = 15;
    int firstBar = -1; // first bar number of the record being drawn, -1 when it holds no bar
    DocSettings settings; // bar numbers, "FLLType", "Arc2Flat", "ShowsBarCount"
    QString interfaceFont = QStringLiteral("DejaVu Sans"); // default label font of section lines
    SurfaceFont surfaceFont;
    Colour foreColour = 0; // the surface's fore colour: the composite shapes draw in it

    // ---- targets ----
    // The canvases behind target 0 and 1. Not owned; a missing one draws nothing.
    void setScreen(Canvas* canvas) { screen_ = canvas; }
    void setMetafile(Canvas* canvas) { metafile_ = canvas; }
    Canvas* screen() const { return screen_; }
    Canvas* metafile() const { return metafile_; }
    DrawTarget target() const { return target_; }
    void setTarget(DrawTarget t) { target_ = t; }
    Canvas& targetCanvas();

    // What the primitives draw on: the recorder in front of the target while recording.
    Canvas& surface();

    // ---- pictures ----
    // Which picture files may be read (not owned; the owner outlives the drawing). Without one,
    // no picture is read: a context must be told where its document's pictures may come from.
    void setPictureAccess(const PictureAccess* access) { pictures_ = access; }
    const PictureAccess& pictureAccess() const { return pictures_ ? *pictures_ : noPictures_; }

    // ---- recording ----
    bool recording() const { return recording_; }
    void setRecording(bool on) { recording_ = on; }
    RecordBuffer& buffer() { return buffer_; }
    // Write position 1, recording on: what the page renderer does before laying a record out.
    void startRecording();
    // Recording off; the recorded text (empty when nothing was recorded).
    QString stopRecording();

    // ---- geometry ----
    bool visible() const { return visibility != 0; }
    double pxX(double twips) const { return twips / twipsPerPixelX; }
    double pxY(double twips) const { return twips / twipsPerPixelY; }
    // Rotate by the record angle, then move to the record centre, then zoom: the transform that
    // takes a point given relative to the record centre (pixels) to the surface.
    QTransform worldTransform() const;
    // A page position in twips as a point relative to the record centre, in pixels.
    QPointF relative(double xTwips, double yTwips) const
    {
        return { pxX(xTwips) - centreX, pxY(yTwips) - centreY };
    }

    // Fonts, text widths and outlines kept for the drawing and measuring of this context. Filling
    // it changes nothing that is drawn, so const drawing and measuring code may use it.
    TextCache& textCache() const { return textCache_; }

private:
    Canvas* screen_ = nullptr;
    Canvas* metafile_ = nullptr;
    DrawTarget target_ = DrawTarget::Screen;
    bool recording_ = false;
    NullCanvas null_;
    const PictureAccess* pictures_ = nullptr;
    PictureAccess noPictures_;
    RecordBuffer buffer_;
    RecordingCanvas recorder_;
    mutable TextCache textCache_;
    // The last world transform and what it was made of: every primitive asks for it, and it
    // changes only from one record to the next.
    struct WorldTransform {
        double angle = 0, centreX = 0, centreY = 0, zoomX = 0, zoomY = 0;
        QTransform transform;
        bool made = false;
    };
    mutable WorldTransform world_;
};

} // namespace tunola
