#include "JianPuLine_fixture.h"

#include "render/PainterCanvas.h"
#include "render/Primitives.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace tunola::testing {

void ensureNotationFonts()
{
    static std::unique_ptr<QGuiApplication> app;
    static bool loaded = false;
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "render_test";
        static char* argv[] = { name, nullptr };
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    if (loaded)
        return;
    loaded = true;
    QDir fonts(QStringLiteral(TUNOLA_BIN_DIR "/Fonts"));
    for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }))
        QFontDatabase::addApplicationFont(fonts.filePath(f));
}

Record noteRecord(const QString& text, const QString& exp, double right)
{
    Record r;
    r.bh = 1;
    r.t = LayerNote;
    r.note = true;
    r.x = 1440;
    r.y = 1440;
    r.w = right;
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
    QImage image(int(widthPx * zoom), int(heightPx * zoom), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    DrawContext dc;
    dc.settings = settings;
    dc.zoomX = dc.zoomY = zoom;
    dc.setScreen(&canvas);
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        dc.centreX = dc.pxX(r.x) + dc.pxX(r.w - r.x) / 2;
        dc.centreY = dc.pxY(r.y) + dc.pxY(r.h - r.y) / 2;
        LineEnv env;
        for (size_t k = i + 1; k < records.size(); ++k)
            env.following.push_back(&records[k]);
        if (r.note) {
            txttopic(dc, r, env);
        } else {
            // Plain lyric text for the pictures: one verse per line under the notes.
            double y = r.y;
            for (const QString& line : r.datap.split(QStringLiteral("\r\n"))) {
                DrawAntiAliasText(dc, line, r.x, y, 1, 1, r.fn, r.fs, r.fc);
                y += 20 * r.fs;
            }
        }
    }
    return image;
}

double field(const QString& line, int i) { return line.split(QStringLiteral("<p>")).value(i).toDouble(); }

} // namespace tunola::testing
