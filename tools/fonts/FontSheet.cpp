// Specimen sheets of the notation fonts: every glyph of the inventory with its
// code, drawn the way the notation renderer draws text (box top, em = 1.3 x
// size, origin shifted by 0.38 C), plus a short numbered-notation line ruled
// with the layout's own tables. One PNG per family.
//
//   tunola_font_sheet INVENTORY FONTSDIR OUTDIR [SIZE]

#include "render/FontMetricTables.h"
#include "shell/core/FontBox.h"
#include "shell/core/FontFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>

using namespace tunola;

namespace {

// One inventory line: the glyph text to draw and its recipe column, of which only the first 16
// characters are printed in the label.
struct Entry {
    QString code;
    QString recipe;
};

// A "U+" field becomes the single character with that hex code, so "U+41" gives "A". Any other
// field is used as it stands. Hex that does not parse yields code 0.
QString codeText(const QString& field)
{
    if (field.startsWith(QLatin1String("U+"))) {
        const char32_t c = field.mid(2).toUInt(nullptr, 16);
        return QString::fromUcs4(&c, 1);
    }
    return field;
}

// Draws `text` with its box top at (x, y), as the text primitive does.
void drawText(
    QPainter& p, const QString& family, int size, double x, double y, const QString& text, QColor colour)
{
    // The x origin is moved left by 0.38 C of this size to match the renderer. main clamps size to
    // 6..60 before it indexes the metric tables.
    p.fillPath(notationTextPath(family, size, 0, text, QPointF(x - 0.38 * kMetricC[size], y)), colour);
}

void drawLabel(QPainter& p, double x, double y, const QString& s)
{
    // Labels use a fixed 11-pixel font, independent of the family on the sheet.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QPointF(x, y), s);
}

// A numbered-notation sample ruled with the layout tables: digits, underlines
// and octave dots placed from A, B and C, to judge how the digits sit.
void drawJianpuSample(QPainter& p, int size, double x0, double y0)
{
    const double A = kMetricA[size], B = kMetricB[size], C = kMetricC[size];
    // s scales the rule distances against size 16: when kMetricA[size] equals kMetricA[16], s is
    // 1.
    const double s = A / kMetricA[16];
    struct N {
        QString ch;
        int lines;
        int above;
        int below;
    };
    // Each note gives its character, its number of underlines, its dots above and its dots below.
    const QList<N> notes
        = { { "1", 0, 0, 0 }, { "2", 1, 0, 0 }, { "3", 1, 0, 0 }, { "5", 2, 1, 0 }, { "6", 2, 0, 0 },
              { "5", 0, 0, 1 }, { ":", 0, 0, 0 }, { "0", 0, 0, 0 }, { "7", 1, 0, 2 }, { "4", 1, 2, 0 } };
    double x = x0;
    for (int i = 0; i < notes.size(); ++i) {
        const N& n = notes[i];
        drawText(p, QStringLiteral("LFMFont"), size, x, y0, n.ch, Qt::black);
        for (int k = 0; k < n.lines; ++k) {
            const double y = y0 + B + (3 - 2) * s + k * 3 * s;
            // Underlines stack 3·s apart below B. Line k reaches 0.7 C further when the next note
            // also has a line k, so adjacent underlines join.
            p.fillRect(QRectF(x + 0.1 * C, y - 1,
                           0.8 * C + (i + 1 < notes.size() && notes[i + 1].lines > k ? 0.7 * C : 0), 1),
                Qt::black);
        }
        // The dot diameter is 2.7·s.
        const double d = 0.3 * 9 * s;
        for (int k = 0; k < n.above; ++k) {
            const double y = y0 + A - 3 * s - d - k * (s + d);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(x + (C - d) / 2, y, d, d));
        }
        for (int k = 0; k < n.below; ++k) {
            // Lower dots start under the last underline. With two lines u is (3+1+3)·s = 7·s, and
            // with no lines it is s.
            const double u = n.lines ? (3 + 1 + 3 * (n.lines - 1)) * s : (2 - 1) * s;
            const double y = y0 + B - 2 + u + k * (s + d);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(x + (C - d) / 2, y, d, d));
        }
        x += 1.7 * C;
        // After the fifth note a ';' is drawn with an extra 1.0 C of space.
        if (i == 4) {
            drawText(p, QStringLiteral("LFMFont"), size, x, y0, QStringLiteral(";"), Qt::black);
            x += 1.0 * C;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // argc is checked after QGuiApplication has taken the Qt options it recognises out of argv.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s INVENTORY FONTSDIR OUTDIR [SIZE]\n", argv[0]);
        return 2;
    }
    const QString inventory = QString::fromLocal8Bit(argv[1]);
    const QString fontsDir = QString::fromLocal8Bit(argv[2]);
    const QString outDir = QString::fromLocal8Bit(argv[3]);
    // A non-numeric SIZE makes atoi return 0, which is clamped to 6.
    const int size = argc > 4 ? std::clamp(atoi(argv[4]), 6, 60) : 36;
    // The fonts are registered before any drawing, so the families named in the inventory can
    // resolve.
    registerProgramFonts(fontsDir);

    QFile in(inventory);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QMap<QString, QList<Entry>> families;
    QStringList order;
    QTextStream ts(&in);
    while (!ts.atEnd()) {
        const QString line = ts.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // Lines with fewer than three tab-separated fields are skipped without a message.
        if (f.size() < 3)
            continue;
        // QMap iterates its keys in sorted order, so order keeps the families as first seen in the
        // inventory.
        if (!families.contains(f[0]))
            order << f[0];
        families[f[0]].append({ codeText(f[1]), f[2] });
    }
    QDir().mkpath(outDir);

    const double em = notationEmPixels(size);
    for (const QString& fam : order) {
        const QList<Entry>& entries = families[fam];
        const double boxH = notationBoxHeight(fam, size);
        const double baseline = notationBoxTopToBaseline(fam, size);
        // Cells are at least 150 px wide so that the labels fit at small sizes.
        const double cellW = std::max(3.2 * em, 150.0);
        const double cellH = boxH + 40;
        const int cols = 8;
        // Rounds up to whole rows: 17 entries at 8 columns give 3 rows.
        const int rows = (entries.size() + cols - 1) / cols;
        // Only LFMFont needs a taller header, to make room for the numbered-notation sample.
        const double headH = fam == QLatin1String("LFMFont") ? boxH + 60 : 40;
        QImage img(int(cols * cellW + 20), int(rows * cellH + headH + 20), QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        drawLabel(p, 10, 20,
            QStringLiteral("%1 at size %2 (em %3 px); grey: text box, blue: baseline, red: drawing x")
                .arg(fam)
                .arg(size)
                .arg(em));
        if (fam == QLatin1String("LFMFont"))
            drawJianpuSample(p, size, 20, 40);
        for (int i = 0; i < entries.size(); ++i) {
            const double cx = 10 + (i % cols) * cellW;
            const double cy = headH + (i / cols) * cellH;
            const double x = cx + cellW * 0.35;
            const double top = cy + 4;
            p.setPen(QColor(210, 210, 210));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(cx, top, cellW - 6, boxH));
            p.setPen(QColor(120, 160, 255));
            p.drawLine(QPointF(cx, top + baseline), QPointF(cx + cellW - 6, top + baseline));
            if (fam == QLatin1String("LFMFont") || fam == QLatin1String("LFNF_Arial")) {
                p.setPen(QColor(255, 200, 120));
                // For these two families, the A and B rows of the layout table are drawn as orange
                // lines.
                p.drawLine(QPointF(cx, top + kMetricA[size]), QPointF(cx + cellW - 6, top + kMetricA[size]));
                p.drawLine(QPointF(cx, top + kMetricB[size]), QPointF(cx + cellW - 6, top + kMetricB[size]));
            }
            if (fam == QLatin1String("LFWX")) {
                // For LFWX, five grey lines are drawn 0.24·A apart, the first at 1.5 spacings
                // below the box top.
                const double sp = 0.24 * kMetricA[size];
                p.setPen(QColor(170, 170, 170));
                for (int n = 1; n <= 5; ++n)
                    p.drawLine(
                        QPointF(cx, top + (n + 0.5) * sp), QPointF(cx + cellW - 6, top + (n + 0.5) * sp));
            }
            p.setPen(QColor(255, 80, 80));
            p.drawLine(QPointF(x, top - 3), QPointF(x, top + 6));
            drawText(p, fam, size, x, top, entries[i].code, Qt::black);
            // The label shows the first code point in uppercase hex padded to four digits, so "a"
            // shows as U+0061 and an empty code as U+0000.
            const QString code = QStringLiteral("U+")
                + QString::number(entries[i].code.toUcs4().value(0), 16)
                      .toUpper()
                      .rightJustified(4, QLatin1Char('0'));
            drawLabel(p, cx + 2, top + boxH + 14,
                code + QLatin1Char(' ') + entries[i].code + QLatin1Char(' ') + entries[i].recipe.left(16));
        }
        p.end();
        const QString out = QDir(outDir).filePath(fam + QStringLiteral(".png"));
        // The program stops at the first sheet that cannot be saved, and the sheets written before
        // it stay.
        if (!img.save(out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        std::printf("%s\n", qPrintable(out));
    }
    return 0;
}
