// MusicXML both ways: importing a four-part score of about twenty pages into a new document, and
// exporting the 800-bar song.
#include "bench/Song800.h"
#include "music/DocumentMidi.h"
#include "music/MusicXmlDocument.h"
#include "music/MusicXmlImport.h"
#include "music/MusicXmlWriter.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"
#include "support/TestPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

// 180 bars of 4/4 in four voices, the first with a syllable under every note, made by our export:
// about twenty pages once imported (three lines of three bars a page).
QByteArray fourParts()
{
    // One bar per voice, each repeated four times a line: 45 lines make 180 bars.
    const QString bar[4] = { QStringLiteral("z1z2 z3z4 5 Tz5z4Vz3/"), QStringLiteral("*1 *5 3;z4/"),
        QStringLiteral("q135w <4 4 3/"), QStringLiteral("z2z1 *7 1 0/") };
    std::vector<Record> records;
    for (int line = 0; line < 45; ++line) {
        Record r;
        r.t = LayerNote;
        r.note = true;
        r.x = 1000;
        r.w = 11000;
        r.y = 1000;
        r.h = 1200;
        QStringList voices;
        for (const QString& b : bar)
            voices << b + b + b + b;
        r.datap = voices.join(QStringLiteral("\r\n"));
        records.push_back(r);
    }
    ScorePages pages;
    // There is one page: records ignores the page index and returns the same 45 records.
    pages.count = 1;
    pages.records = [records](int) { return records; };
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    MusicXmlHeader header;
    header.title = QStringLiteral("Four parts");
    writeMusicXml(out, pages, header);
    // Lyrics under the first part's notes, as a choir score has them.
    QByteArray xml = out.data();
    // The lyric goes into the first part only: the slice from its opening tag to the next
    // "</part>" is edited and then put back in the same place.
    const QByteArray firstPart = "<part id=\"P1\">";
    const qsizetype from = xml.indexOf(firstPart);
    const qsizetype to = xml.indexOf("</part>", from);
    QByteArray part = xml.mid(from, to - from);
    // A lyric "la" is added right after each "<voice>1</voice>" in that slice.
    part.replace("<voice>1</voice>", "<voice>1</voice><lyric number=\"1\"><text>la</text></lyric>");
    xml.replace(from, to - from, part);
    return xml;
}

void BM_ImportFourParts20Pages(benchmark::State& state)
{
    const QByteArray xml = fourParts();
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    writeEmptyDocument(empty);
    int records = 0;
    int pages = 0;
    for (auto _ : state) {
        // The document is set up fresh for each iteration with the timer paused, so each import
        // lands in an empty store.
        state.PauseTiming();
        Document doc(dir.path(), 0, empty);
        doc.createNew();
        doc.loaddata();
        state.ResumeTiming();
        QString error;
        const auto score = readMusicXml(xml, error);
        // If the score fails to parse, the benchmark is marked as skipped and the loop is left at
        // once.
        if (!score) {
            state.SkipWithError("the score did not read");
            return;
        }
        records = LoadMusicXml(doc, *score, MusicXmlLayout {});
        // Counting the pages is kept out of the measured time.
        state.PauseTiming();
        pages = doc.pageCount();
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    state.counters["pages"] = pages;
    // The size of the MusicXML read, so that the time can be set against the size of the input.
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_ImportFourParts20Pages)->Unit(benchmark::kMillisecond);

void BM_ReadFourParts(benchmark::State& state)
{
    const QByteArray xml = fourParts();
    for (auto _ : state) {
        QString error;
        // This times parsing alone; beside the import benchmark, it shows what loading into pages
        // adds.
        benchmark::DoNotOptimize(readMusicXml(xml, error));
    }
}
BENCHMARK(BM_ReadFourParts)->Unit(benchmark::kMillisecond);

void BM_Export800Bars(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    writeEmptyDocument(empty);
    // The document, its pages and its header are prepared once, so the loop times only
    // writeMusicXml.
    Document doc(dir.path(), 0, empty);
    doc.createNew();
    TXTToDB(doc, bench::song800(), false);
    doc.loaddata();
    const ScorePages pages = documentPages(doc);
    const MusicXmlHeader header = loadMusicXmlHeader(doc);
    qint64 bytes = 0;
    int measures = 0;
    for (auto _ : state) {
        // A new buffer for each run, so bytes holds the size of one export and not a running
        // total.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        measures = writeMusicXml(out, pages, header).measures;
        bytes = out.size();
    }
    state.counters["measures"] = measures;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Export800Bars)->Unit(benchmark::kMillisecond);

} // namespace

// Lines are judged by the widths of the notation fonts, as in the program.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The fonts are registered after the QGuiApplication exists, which QFontDatabase needs, and
    // before any benchmark runs.
    const QDir fonts(tunola::test::binPath(u"/Fonts"));
    for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(f));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
