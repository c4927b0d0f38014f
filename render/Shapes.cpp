/*
 * Draws slurs, ties and section brackets using only DrawContext primitives. DrawSlurArc either
 * draws a Bezier arc or hands the shape to DrawFlatSlur. DrawFlatSlur draws either a band or a row
 * of bracket glyphs, then an optional centred text. DrawSectionLine parses its "<|>"-separated
 * parameters and draws hooks, line segments and a label. Each drawing path declares a StateGuard
 * before it changes pen width, font style or surface font, so the caller gets them back unchanged.
 */
#include "render/Shapes.h"

#include "render/DrawContext.h"
#include "render/Primitives.h"
#include "store/Numbers.h"

#include <QStringList>

namespace tunola {

namespace {

    // Keeps the caller's pen width, font style and surface font: the shapes change them freely.
    class StateGuard {
    public:
        explicit StateGuard(DrawContext& dc)
            : dc_(dc)
            , pen_(dc.penWidth)
            , style_(dc.fontStyle)
            , font_(dc.surfaceFont)
        {
        }
        // Runs on every exit from the scope that declared the guard, including early returns.
        ~StateGuard()
        {
            dc_.penWidth = pen_;
            dc_.fontStyle = style_;
            dc_.surfaceFont = font_;
        }

    private:
        DrawContext& dc_;
        double pen_;
        int style_;
        SurfaceFont font_;
    };

} // namespace

void DrawSlurArc(
    DrawContext& dc, double x, double y, double width, double height, const QString& text, int kind, int flat)
{
    // Only the screen target turns long arcs flat, so printed or exported output keeps the curve.
    const bool longOnScreen
        = dc.settings.arc2Flat && width > dc.settings.arc2FlatTxt && dc.target() == DrawTarget::Screen;
    if (!text.isEmpty() || flat == -1 || longOnScreen) {
        // Places the 100-twip flat shape so that it ends on the arc's baseline y + height;
        // DrawFlatSlur ignores the height argument.
        DrawFlatSlur(dc, x, y - 100 + height, width, 100, text, kind);
        return;
    }
    StateGuard guard(dc);
    // Insets the arc by d/10 at each end: with d = 60, x0 = x + 6 and the end is x0 + width - 12 =
    // x + width - 6.
    const double d = surfaceTextWidth(dc, QStringLiteral("1"));
    width -= d / 5;
    dc.penWidth = 1;
    const double x0 = x + d / 10;
    const double yb = y + height;
    const Colour c = dc.foreColour;
    switch (kind) {
    case 1:
        // Whole arc: one control point midway across, three heights from the line of the two ends.
        DrawBezier(dc, x0, yb, x0 + width / 2, yb - 3 * height, x0 + width, yb, c);
        break;
    case 2:
        // Opening part: leaves yb, turns near the start and runs along y to its end; kind 3
        // mirrors this.
        DrawBezier(dc, x0, yb, x0 + width / 15, y, x0 + width, y, c);
        break;
    case 3:
        DrawBezier(dc, x0, y, x0 + width - width / 15, y, x0 + width, yb, c);
        break;
    default:
        break;
    }
    dc.penWidth = 1;
}

void DrawFlatSlur(
    DrawContext& dc, double x, double y, double width, double height, const QString& text, int kind)
{
    Q_UNUSED(height); // a flat slur has one fixed height
    StateGuard guard(dc);
    const double px = dc.twipsPerPixelX, py = dc.twipsPerPixelY;
    const double d = surfaceTextWidth(dc, QStringLiteral("1"));
    const double x0 = x + 0.05 * d;
    const double yb = y + 7 * py;
    const double widthPx = width / px;
    // Room left for the hooks: short slurs get shallower ones.
    const double f = (widthPx < 20 ? 4 : (widthPx < 30 ? 6 : 8)) * py;
    const Colour c = dc.foreColour;
    const double lineSize = dc.surfaceFont.size;
    dc.penWidth = 1;
    dc.fontStyle = 0;

    // For the band, the style is 0 for a whole slur without text, 1 for a whole slur with text, 2
    // for an opening part and 3 otherwise.
    if (dc.settings.fllType != 0) {
        const int style = kind == 1 ? (text.isEmpty() ? 0 : 1) : (kind == 2 ? 2 : 3);
        FlatNoteLinkLine(dc, x0, yb, x0 + width, style, c);
    } else {
        // Bracket glyphs: "{" opens, a run of "|" carries the line, "}" closes.
        const QString font = QStringLiteral("LFss_A");
        // Lifts the glyph baseline by the hook room f plus 360 twips.
        const double gy = yb - f - 360;
        const double u = 96; // advance of "|" at size 16
        auto glyph
            = [&](const QString& g, double gx) { DrawAntiAliasText(dc, g, gx, gy, 1, 1, font, 16, c); };
        auto run = [&](double from, long long count) {
            for (long long i = 0; i < count; ++i)
                glyph(QStringLiteral("|"), from + i * u);
        };
        auto close = [&](double length) {
            if (length > u)
                glyph(QStringLiteral("|"), x0 + width - 2.3 * u);
            glyph(QStringLiteral("}"), x0 + width - 1.5 * u);
        };
        if (kind == 1) {
            glyph(QStringLiteral("{"), x0);
            if (!text.isEmpty()) {
                // Two equal runs leave a gap in the middle for the text. Example: width 2000 gives
                // length (2000 - 288) / 2 - 192 = 664 and n = 7.
                const double length = (width - 3 * u) / 2 - 2 * u;
                // A very short slur can give a negative count, and then run draws nothing.
                const long long n = roundHalfEven(length / u);
                run(x0 + 1.3 * u, n);
                run(x0 + width / 2 + 2.3 * u, n);
                close(length);
            } else {
                const double length = width - 3 * u;
                run(x0 + 1.3 * u, roundHalfEven(length / u));
                close(length);
            }
        } else if (kind == 2) {
            glyph(QStringLiteral("{"), x0);
            run(x0 + 1.3 * u, roundHalfEven((width - u) / u));
        } else if (kind == 3) {
            const double length = width - 2 * u;
            run(x0, roundHalfEven(length / u));
            close(length);
        }
    }

    if (!text.isEmpty()) {
        // The text is set at half the line font size and slanted (style 2, as DrawSectionLine uses
        // for slanted text), and it sits a little left of centre.
        dc.surfaceFont = SurfaceFont { QStringLiteral("LFMFont"), lineSize / 2, false, false };
        const double tw = surfaceTextWidth(dc, text);
        const double th = surfaceTextHeight(dc, text);
        dc.fontStyle = 2;
        DrawAntiAliasText(dc, text, x0 + width / 2 - 0.7 * tw, yb - f - 0.18 * th, 1, 1,
            QStringLiteral("Times New Roman"), lineSize / 2, c);
    }
}

void DrawSectionLine(
    DrawContext& dc, double x1, double y, double x2, double height, int kind, const QString& param)
{
    StateGuard guard(dc);
    QStringList f = param.split(QStringLiteral("<|>"));
    // Padding to nine fields makes every index below valid when the stored string has fewer; extra
    // fields are ignored.
    while (f.size() < 9)
        f.append(QString());
    // Commas and semicolons separate the fields a section line is stored in, so the label keeps
    // them escaped.
    QString label = f[0];
    label.replace(QStringLiteral("<&dh>"), QStringLiteral(","))
        .replace(QStringLiteral("<&fh>"), QStringLiteral(";"));
    const bool italic = f[1] == QLatin1String("1");
    const QString variant = f[2];
    const double px = dc.twipsPerPixelX, py = dc.twipsPerPixelY;
    auto num = [](const QString& s, double fallback) {
        const auto v = parseNumber(s);
        return v ? *v : fallback;
    };
    const double labelDx = num(f[3], 0) * px, labelDy = num(f[4], 0) * py;
    const double lineDx = num(f[5], 0) * px, lineDy = num(f[6], 0) * py;
    const QString fontName = f[7].isEmpty() ? dc.interfaceFont : f[7];
    // An unparsable, zero or negative size falls back to 8.
    double fontSize = num(f[8], 8);
    if (fontSize <= 0)
        fontSize = 8;

    // g is the left end, m the line's y, b the bottom of the hooks (m + height/7) and v the
    // centre.
    const double g = x1 + lineDx;
    const double m = y + height / 10 + lineDy;
    const double b = m + height / 7;
    const double v = (g + x2) / 2;
    const double p = px;
    const Colour c = dc.foreColour;
    dc.penWidth = 1;

    const QString glyphFont = kind == 4 ? QStringLiteral("LFSS2") : fontName;
    // The "K" metrics come from the glyph font, which is LFSS2 and never italic for kind 4. The
    // font is then switched back so the label width is measured in the label's font.
    dc.surfaceFont = SurfaceFont { glyphFont, fontSize, false, italic && kind != 4 };
    const double kw = surfaceTextWidth(dc, QStringLiteral("K"));
    const double kh = surfaceTextHeight(dc, QStringLiteral("K"));
    dc.surfaceFont = SurfaceFont { fontName, fontSize, false, italic };
    const double labelWidth = surfaceTextWidth(dc, label);
    const double labelLine = m - kh * 5 / 12;

    const bool open = kind == 2; // no right hook, line ends at x2
    // Every kind except the open one reaches one pixel past x2.
    const double end = open ? x2 : x2 + p;
    auto line = [&](double ax, double ay, double bx, double by) { DrawLine(dc, ax, ay, bx, by, c); };
    auto leftHook = [&] { line(g, m, g, b); };
    auto rightHook = [&] {
        if (!open)
            line(x2, m, x2, b);
    };
    auto text = [&](const QString& t, const QString& font, double tx, double ty, bool slanted) {
        dc.fontStyle = slanted ? 2 : 0;
        DrawAntiAliasText(dc, t, tx, ty, 1, 1, font, fontSize, c);
    };

    if (kind == 1 || kind == 2) {
        if (variant == QLatin1String("1")) {
            leftHook();
            // The line breaks at g + 100 for the label drawn at g + 140 and resumes 40 twips after
            // the label ends.
            line(g, m, g + 100, m);
            line(g + labelWidth + 180, m, end, m);
            rightHook();
            text(label, fontName, g + 140, labelLine, italic);
        } else if (variant == QLatin1String("2")) {
            leftHook();
            // Leaves a gap 4/3 of a "K" wide, centred on v, for the "K" glyph.
            line(g, m, v - 2 * kw / 3, m);
            line(v + 2 * kw / 3, m, end, m);
            rightHook();
            text(QStringLiteral("K"), fontName, v - kw / 2, labelLine, italic);
        } else if (variant == QLatin1String("3")) {
            line(g, m, end, m);
            rightHook();
        } else {
            leftHook();
            line(g, m, end, m);
            rightHook();
            // The default variant draws the label under the start of an unbroken line, moved by
            // the label offsets.
            text(label, fontName, g + 40 + labelDx, m + 15 + labelDy, italic);
        }
    } else if (kind == 3) {
        // Kind 3 has no left hook and always draws the right one.
        line(g, m, x2 + p, m);
        line(x2, m, x2, b);
    } else if (kind == 4) {
        // Kind 4 always draws an upright "K" in LFSS2, whatever the italic field says.
        text(QStringLiteral("K"), QStringLiteral("LFSS2"), v - kw / 2, labelLine, false);
        leftHook();
        line(g, m, v - 2 * kw / 3, m);
        line(v + 2 * kw / 3, m, x2 + p, m);
        line(x2, m, x2, b);
    }
}

} // namespace tunola
