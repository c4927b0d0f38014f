#include "edit/ShortcutKeys.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/NoteTyping.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "notetyping_bench";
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

// Four voices of sixteen bars, as a full line of a choir score.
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

void key(LFTextBox& box, int k, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(&box, &release);
}

// A key of "NumberKeys" pressed in the middle of the second voice: the key event through note
// entry's hook, the note written at the caret, the box repainted. Arg 0 a plain degree, 1 a sharp
// (Ctrl with the digit) in eighths. The note is taken back outside the timing.
void BM_NoteKeyRepaint(benchmark::State& state)
{
    application();
    LFTextBox box;
    box.resize(1400, 280);
    EntryState entry;
    ShortcutKeys shortcuts;
    shortcuts.resetAll();
    box.setKeyHook(
        [&](QKeyEvent* e) { return typeNoteKey(box, *e, KeyStyle::NumberKeys, entry, shortcuts).consumed; });
    box.show();
    box.setText(fourVoiceLine());
    box.setSelection(int(box.units().items().size()) / 3, 0);
    box.setFocus();
    for (int i = 0; i < 100 && !(box.windowHandle() && box.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    box.repaint();
    const bool sharp = state.range(0) == 1;
    if (sharp)
        entry.value = 4;
    const QString before = box.text();
    for (auto _ : state) {
        key(box, Qt::Key_4, sharp ? Qt::ControlModifier : Qt::NoModifier, QStringLiteral("4"));
        box.repaint();
        state.PauseTiming();
        box.undoText(); // a sharp is two units: the box's own undo takes the note back whole
        box.repaint();
        state.ResumeTiming();
    }
    if (box.text() != before)
        state.SkipWithError("the note was not written and taken back");
    state.counters["units"] = double(box.units().items().size() - 1);
}
BENCHMARK(BM_NoteKeyRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
