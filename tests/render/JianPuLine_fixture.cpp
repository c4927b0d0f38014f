/*
 * Test helpers that start a Qt GUI application with the notation fonts, render records either to a
 * recorded draw list or onto an image, read score text files and pick numbers out of draw-list
 * lines. Both render functions call ensureNotationFonts first, so the application and fonts exist
 * before anything is measured or drawn. In renderToImage, note records are drawn by the line
 * renderer and its result is kept, so a following lyric record can place its syllables under those
 * notes.
 */
#include "JianPuLine_fixture.h"

#include "render/LyricWidths.h"
#include "render/PainterCanvas.h"
#include "render/Primitives.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace tunola::testing {

namespace {

    // The application the fonts need lives from the first test to the end of the run, and is destroyed
    // before static destruction begins (destroying it later crashes in the platform plugin).
    class GuiEnvironment : public ::testing::Environment {
    public:
        // gtest tears down global environments at the end of the run, so the application goes away
        // here rather than during static destruction.
        void TearDown() override { app.reset(); }
        std::unique_ptr<QGuiApplication> app;
    };

    GuiEnvironment* environment()
    {
        // The function-local static registers the environment once, on the first call; gtest owns
        // the released pointer from then on.
        static GuiEnvironment* env = static_cast<GuiEnvironment*>(
            ::testing::AddGlobalTestEnvironment(std::make_unique<GuiEnvironment>().release()));
        return env;
    }

} // namespace

void ensureNotationFonts()
{
    static bool loaded = false;
    if (!QGuiApplication::instance()) {
        // Without a platform chosen the offscreen one is used, so the tests need no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The argument count and array are static because the application keeps using them for its
        // whole lifetime.
        static int argc = 1;
        static char name[] = "render_test";
        static char* argv[] = { name, nullptr };
        environment()->app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Fonts are added once per process, even if the application is created again later.
    if (loaded)
        return;
    loaded = true;
    QDir fonts(tunola::test::binPath(u"/Fonts"));
    for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }))
        QFontDatabase::addApplicationFont(fonts.filePath(f));
}

Record noteRecord(const QString& text, const QString& exp, double right)
{
    Record r;
    // bh 1 matches the numbering readScoreFile gives the first record of a file.
    r.bh = 1;
    r.t = LayerNote;
    r.note = true;
    r.x = 1440;
    r.y = 1440;
    r.w = right;
    // Right and bottom are edges, not sizes: the box ends 600 below its top.
    r.h = 1440 + 600;
    r.fn = QStringLiteral("LFMFont");
    r.fs = 16;
    r.exp = exp;
    r.datap = text;
    return r;
}

QStringList Drawn::lines(const QString& opcode) const
{
    QStringList out;
    for (const QString& l : drawList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Requiring "<p>" after the opcode keeps lines("DB") from also returning "DBN" lines.
        if (l.startsWith(opcode + QStringLiteral("<p>")))
            out << l;
    }
    return out;
}

Drawn renderToDrawList(const Record& rec, const LineEnv& env, const DocSettings& settings)
{
    ensureNotationFonts();
    DrawContext dc;
    dc.settings = settings;
    // Only what txttopic draws between start and stop ends up in the draw list.
    dc.startRecording();
    Drawn d;
    d.result = txttopic(dc, rec, env);
    d.drawList = dc.stopRecording();
    return d;
}

QImage renderToImage(
    const std::vector<Record>& records, int widthPx, int heightPx, double zoom, const DocSettings& settings)
{
    ensureNotationFonts();
    // The size is truncated after scaling, for example 794 at zoom 3.0 gives 2382 pixels.
    QImage image(int(widthPx * zoom), int(heightPx * zoom), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    DrawContext dc;
    dc.settings = settings;
    dc.zoomX = dc.zoomY = zoom;
    dc.setScreen(&canvas);
    LineResult lastLine;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        dc.centreX = dc.pxX(r.x) + dc.pxX(r.w - r.x) / 2;
        dc.centreY = dc.pxY(r.y) + dc.pxY(r.h - r.y) / 2;
        dc.fontStyle = 0;
        LineEnv env;
        // Each record sees pointers to all later records; they stay valid because records is not
        // changed while drawing.
        for (size_t k = i + 1; k < records.size(); ++k)
            env.following.push_back(&records[k]);
        if (r.note) {
            lastLine = txttopic(dc, r, env);
        } else if (r.t == LayerWord && !lastLine.voices.empty()) {
            // Stand-in for the lyric renderer: each syllable centred under its note.
            const std::vector<NotePosition>& notes = lastLine.voices[0].notes;
            double y = r.y;
            for (QString verse : r.datap.split(QStringLiteral("\r\n"))) {
                std::vector<Syllable> syllables = splitSyllables(verse);
                // Syllables beyond the note count are dropped; a placeholder draws nothing but
                // still uses up its note.
                for (size_t k = 0; k < syllables.size() && k < notes.size(); ++k) {
                    if (syllables[k].placeholder)
                        continue;
                    QString t = syllables[k].opening + syllables[k].text;
                    double w = MeasureTextWidth(dc, r.fn, r.fs, t);
                    DrawAntiAliasText(
                        dc, t, notes[k].x + notes[k].width / 2 - w / 2, y, 1, 1, r.fn, r.fs, r.fc);
                }
                // Each verse of the lyric record moves down by 22 times its font size.
                y += 22 * r.fs;
            }
        } else {
            // Other records draw only the first line of their text, at their top-left corner.
            DrawAntiAliasText(
                dc, r.datap.section(QStringLiteral("\r\n"), 0, 0), r.x, r.y, 1, 1, r.fn, r.fs, r.fc);
        }
    }
    return image;
}

std::optional<ScoreFile> readScoreFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(f.readAll());
    ScoreFile out;
    Record cur;
    int i = 0;
    // The text is a run of TAG(value)= items: "X(10)=Y(20)=" sets x to 10, then y to 20. Parsing
    // stops when no "(" or ")=" is left.
    while (i < text.size()) {
        int open = int(text.indexOf(u'(', i));
        int end = int(text.indexOf(QStringLiteral(")="), open + 1));
        if (open < 0 || end < 0)
            break;
        const QString tag = text.mid(i, open - i);
        const QString value = text.mid(open + 1, end - open - 1);
        i = end + 2;
        if (tag == QLatin1String("SIGN"))
            out.sign = value;
        else if (tag == QLatin1String("X"))
            cur.x = value.toFloat();
        else if (tag == QLatin1String("Y"))
            cur.y = value.toFloat();
        else if (tag == QLatin1String("W"))
            cur.w = value.toFloat();
        else if (tag == QLatin1String("H"))
            cur.h = value.toFloat();
        else if (tag == QLatin1String("T"))
            cur.t = value.toShort();
        else if (tag == QLatin1String("FN"))
            cur.fn = value;
        else if (tag == QLatin1String("FS"))
            cur.fs = value.toDouble();
        else if (tag == QLatin1String("BAK"))
            cur.bak = value;
        else if (tag == QLatin1String("EXP"))
            cur.exp = value;
        else if (tag == QLatin1String("NOTE"))
            cur.note = value == QLatin1String("True");
        else if (tag == QLatin1String("DATAP")) {
            cur.datap = QString(value).replace(QLatin1String("BFH"), QLatin1String("%"));
            // A DATAP tag ends a record. cur is not cleared, so the next record keeps earlier tags
            // unless they are given again. bh numbers records from 1.
            cur.bh = int(out.records.size()) + 1;
            out.records.push_back(cur);
        }
    }
    return out;
}

// Field 0 is the opcode; a missing field reads as an empty string and so as 0.
double field(const QString& line, int i) { return line.split(QStringLiteral("<p>")).value(i).toDouble(); }

} // namespace tunola::testing
