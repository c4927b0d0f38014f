#include "edit/widgets/LFTextBox.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "textbox_bench";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static const bool fonts = [] {
        const QDir dir(QStringLiteral(TUNOLA_BIN_DIR "/Fonts"));
        for (const QString& f : dir.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(f));
        return true;
    }();
    Q_UNUSED(fonts);
    return app;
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

// One keystroke in the middle of the second voice, and the box repainted: typing a note, then
// taking it back, so that every round starts from the same text.
void BM_KeystrokeRepaint(benchmark::State& state)
{
    application();
    LFTextBox box;
    box.resize(1400, 280);
    box.show();
    box.setText(fourVoiceLine());
    box.setSelection(int(box.units().items().size()) / 3, 0);
    box.setFocus();
    box.repaint();
    for (auto _ : state) {
        key(box, Qt::Key_3, QStringLiteral("3"));
        box.repaint();
        key(box, Qt::Key_Backspace, QString());
        box.repaint();
    }
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["per_keystroke_ms"]
        = benchmark::Counter(2 * state.iterations() / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeystrokeRepaint)->Unit(benchmark::kMillisecond);

} // namespace
