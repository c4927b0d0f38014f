// Score text import and export of a 5000-record document.
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

// With 50 records per page, 5000 records fill pages 0 to 99.
constexpr int kRecords = 5000;

// A score text shaped like a real one: notation lines, lyric lines with CJK text, marks.
QString makeText()
{
    // The document header fields come first, followed by one field block per record.
    QString text = QStringLiteral("NAME(Big%E4%B8%AD)=JIEPAI(31)=DIAO(3)=SPEED(96)=COPYRIGHT(a)=PICW(11907)="
                                  "PICH(16839.9)=SIGN()=VER(6.2;)=NEXTONLYID(1)=");
    for (int i = 0; i < kRecords; ++i) {
        const int page = i / 50;
        // Rows are 300.5 apart, with 50 per page: record 51 is on page 1 with y = 1000 + 300.5 =
        // 1300.5 and h = 1550.5.
        const float y = 1000.f + (i % 50) * 300.5f;
        // Layers cycle 1, 2, 3: record 0 is a notation line with NOTE(True), and records 1 and 2
        // are text lines with NOTE(False).
        const int layer = i % 3 == 0 ? 1 : (i % 3 == 1 ? 2 : 3);
        QString datap = layer == 1 ? QStringLiteral("1 2 3 4 | 5 - 6 5 | 4 3 2 1 | 1 - - - ||")
                                   : QStringLiteral("%E4%B8%AD%E6%96%87 words line %1").arg(i);
        text += QStringLiteral(
            "X(%1)=Y(%2)=W(%3)=H(%4)=T(%5)=P(%6)=FN(Serif)=FS(11)=FC(0)=FB(0)=FI(0)=BAK(JJ)="
            "EXP(0,1,0,,,,,,,)=NOTE(%7)=ANGLE(0)=ONLYID(0)=DATAP(%8)=")
                    .arg(1000)
                    .arg(y)
                    .arg(10000)
                    .arg(y + 250)
                    .arg(layer)
                    .arg(page)
                    .arg(layer == 1 ? QStringLiteral("True") : QStringLiteral("False"))
                    .arg(datap);
    }
    return text;
}

struct Fixture {
    QTemporaryDir dir;
    // Initialised after dir because dir is declared first, so filePath already has a folder.
    QString empty = dir.filePath(QStringLiteral("data.dat"));
    Fixture() { writeEmptyDocument(empty); }
};

void BM_TXTToDB(benchmark::State& state)
{
    Fixture f;
    const QString text = makeText();
    int counter = 0;
    for (auto _ : state) {
        // Making and creating the document is untimed, and a new counter each time gives each
        // iteration its own document.
        state.PauseTiming();
        Document doc(f.dir.path(), counter++, f.empty);
        doc.createNew();
        state.ResumeTiming();
        const ImportResult r = TXTToDB(doc, text, false);
        // The import must report success and exactly 5000 records added.
        if (!r.ok || r.recordsAdded != kRecords)
            state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // Bytes are counted as two per QString code unit, since QString holds UTF-16.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_TXTToDB)->Unit(benchmark::kMillisecond);

void BM_DBtoTXT(benchmark::State& state)
{
    Fixture f;
    Document doc(f.dir.path(), 0, f.empty);
    doc.createNew();
    // The document is imported once, before the loop, so only the export is timed.
    TXTToDB(doc, makeText(), false);
    for (auto _ : state) {
        const QString text = DBtoTXT(doc);
        benchmark::DoNotOptimize(text.size());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DBtoTXT)->Unit(benchmark::kMillisecond);

} // namespace
