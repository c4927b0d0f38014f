#include "TextBoxBench.h"
#include "edit/widgets/LFTextBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

// One keystroke in the middle of the second voice, and the box repainted: a note typed, the next
// time taken back with Backspace, so that the text stays the same size.
void BM_KeystrokeRepaint(benchmark::State& state)
{
    bench::textBoxApplication();
    LFTextBox box;
    box.resize(1400, 280);
    box.show();
    box.setText(bench::fourVoiceLine());
    box.setSelection(int(box.units().items().size()) / 3, 0);
    box.setFocus();
    // Until the window is shown, a repaint would paint nothing.
    for (int i = 0; i < 100 && !(box.windowHandle() && box.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    box.repaint();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            bench::sendKey(box, Qt::Key_Backspace, Qt::NoModifier, QString());
        else
            bench::sendKey(box, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
        typed = !typed;
        box.repaint();
    }
    state.counters["units"] = double(box.units().items().size() - 1);
}
BENCHMARK(BM_KeystrokeRepaint)->Unit(benchmark::kMillisecond);

// The drawing pass alone, into a picture at pixel ratio 1 and 2 (200 % scaling): what a repaint
// costs once the text is laid out.
void BM_DrawPass(benchmark::State& state)
{
    bench::textBoxApplication();
    LFTextBox box;
    box.resize(1400, 280);
    box.setText(bench::fourVoiceLine());
    const double dpr = double(state.range(0));
    // As the box draws at 200 %: into device pixels through a scaled painter.
    QImage image(QSize(1400, 280) * dpr, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.scale(dpr, dpr);
        box.drawContent(p);
    }
    state.counters["units"] = double(box.units().items().size() - 1);
}
BENCHMARK(BM_DrawPass)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
