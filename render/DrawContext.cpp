#include "render/DrawContext.h"

namespace tunola {

DrawContext::DrawContext()
    : recorder_(buffer_, null_)
{
}

Canvas& DrawContext::targetCanvas()
{
    Canvas* c = target_ == DrawTarget::Metafile ? metafile_ : screen_;
    return c ? *c : null_;
}

Canvas& DrawContext::surface()
{
    if (!recording_)
        return targetCanvas();
    recorder_.setTarget(targetCanvas());
    return recorder_;
}

void DrawContext::startRecording()
{
    buffer_.rewind();
    recording_ = true;
}

QString DrawContext::stopRecording()
{
    recording_ = false;
    return buffer_.recorded();
}

QTransform DrawContext::worldTransform() const
{
    // Qt composes left to right: rotation first, then the move to the centre, then the zoom.
    QTransform t;
    t.rotate(recordAngle);
    return t * QTransform::fromTranslate(centreX, centreY) * QTransform::fromScale(zoomX, zoomY);
}

} // namespace tunola
