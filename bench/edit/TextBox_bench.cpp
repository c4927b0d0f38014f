#include "edit/widgets/LFTextBox.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "textbox_bench";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the benchmark library's own statics outlive main.
    static QApplication* app = new QApplication(argc, argv);
    static const bool fonts = [] {
        const QDir dir(QStringLiteral(TUNOLA_BIN_DIR "/Fonts"));
        for (const QString& f : dir.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(f));
        return true;
    }();
    Q_UNUSED(fonts);
    return *app;
}

// Four voices of sixteen bars each, with underlines, dots, slurs and a chord in every bar.
QString fourVoiceLine()
{
    const QString bars[4] = {
        QStringLiteral("z1z2 Z3 V4 z5z6 /"),
        QStringLiteral("x1x2x3x4 5; z6 8z1 /"),
        QStringLiteral("q135w 0 v5 z6z7 /"),
        QStringLiteral("1 : *5 z3Zz4 V5 /"),
    };
    QStringList voices;
    for (const QString& bar : bars)
        voices << bar.repeated(16);
    return voices.join(QStringLiteral("\r\n"));
}

void key(LFTextBox& box, int k, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&box, &release);
}

// One keystroke in the middle of the second voice, and the box repainted: a note typed, the next
// time taken back with Backspace, so that the text stays the same size.
void BM_KeystrokeRepaint(benchmark::State& state)
{
    application();
    LFTextBox box;
    box.resize(1400, 280);
    box.show();
    box.setText(fourVoiceLine());
    box.setSelection(int(box.units().items().size()) / 3, 0);
    box.setFocus();
    // Until the window is shown, a repaint would paint nothing.
    for (int i = 0; i < 100 && !(box.windowHandle() && box.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    box.repaint();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            key(box, Qt::Key_Backspace, QString());
        else
            key(box, Qt::Key_3, QStringLiteral("3"));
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
    application();
    LFTextBox box;
    box.resize(1400, 280);
    box.setText(fourVoiceLine());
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
