#include "render/DrawContext.h"

#include <bit>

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
    // The values are told apart by their bits: a zero of either sign, or a value that is not a
    // number, makes its own transform.
    auto same = [](double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); };
    WorldTransform& w = world_;
    if (w.made && same(w.angle, recordAngle) && same(w.centreX, centreX) && same(w.centreY, centreY)
        && same(w.zoomX, zoomX) && same(w.zoomY, zoomY))
        return w.transform;
    // Qt composes left to right: rotation first, then the move to the centre, then the zoom.
    QTransform t;
    t.rotate(recordAngle);
    w = { recordAngle, centreX, centreY, zoomX, zoomY,
        t * QTransform::fromTranslate(centreX, centreY) * QTransform::fromScale(zoomX, zoomY), true };
    return w.transform;
}

} // namespace tunola
