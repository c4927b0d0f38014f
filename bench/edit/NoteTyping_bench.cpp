#include "TextBoxBench.h"
#include "edit/ShortcutKeys.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/NoteTyping.h"

#include <QKeyEvent>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

// A key of "NumberKeys" pressed in the middle of the second voice: the key event through note
// entry's hook, the note written at the caret, the box repainted. Arg 0 a plain degree, 1 a sharp
// (Ctrl with the digit) in eighths. The note is taken back outside the timing.
void BM_NoteKeyRepaint(benchmark::State& state)
{
    bench::textBoxApplication();
    LFTextBox box;
    box.resize(1400, 280);
    EntryState entry;
    ShortcutKeys shortcuts;
    shortcuts.resetAll();
    box.setKeyHook(
        [&](QKeyEvent* e) { return typeNoteKey(box, *e, KeyStyle::NumberKeys, entry, shortcuts).consumed; });
    box.show();
    box.setText(bench::fourVoiceLine());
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
        bench::sendKey(box, Qt::Key_4, sharp ? Qt::ControlModifier : Qt::NoModifier, QStringLiteral("4"));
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
