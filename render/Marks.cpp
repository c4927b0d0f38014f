/*
 * Draws the line marks that a record holds as text beginning with '>' and builds or reads other
 * texts stored in records: the mark list, dynamic names, picture records, key signatures and
 * section labels. drawMark is the entry point. It sets the foreground colour from the record and
 * dispatches on the text after '>'. It passes the record's box as left x, top y, right w and
 * bottom h, so W and H are the box's width and height. The drawing functions set dc.penWidth, and
 * BoLangXian also sets dc.surfaceFont, so each call changes the context. printline reads the glyph
 * size from dc.surfaceFont.
 */
#include "render/Marks.h"

#include "render/DrawContext.h"
#include "render/PictureAccess.h"
#include "render/Primitives.h"
#include "render/Shapes.h"
#include "store/Record.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    const QString kBracketFont = QStringLiteral("LFSS2");
    const QString kWaveFont = QStringLiteral("LFss");

    // The measure is in pixels; multiplying by the context's twips per pixel gives twips.
    double textHeightTwips(const DrawContext& dc, const QString& font, double size, const QString& text)
    {
        return measureTextPixels(dc, text, font, size).height() * dc.twipsPerPixelY;
    }

    double textWidthTwips(const DrawContext& dc, const QString& font, double size, const QString& text)
    {
        return measureTextPixels(dc, text, font, size).width() * dc.twipsPerPixelX;
    }

    // Sizes are whole numbers when the text is drawn; a box too small for size 1 still draws at 1,
    // and a damaged box cannot ask for a glyph larger than any page.
    double glyphSize(double size)
    {
        // For example, 0.3 gives 1, 12.6 gives 13, and NaN or infinity gives 1.
        return std::isfinite(size) ? std::clamp(std::nearbyint(size), 1.0, 1000.0) : 1.0;
    }

    // A wavy line of a damaged box could ask for millions of glyphs.
    constexpr int kMaxWaveGlyphs = 5000;
    int glyphCount(double n)
    {
        // The count is rounded and kept between 0 and kMaxWaveGlyphs; a non-finite value draws
        // nothing.
        return std::isfinite(n) ? int(std::clamp(std::nearbyint(n), 0.0, double(kMaxWaveGlyphs))) : 0;
    }

} // namespace

// With m at the middle and q at 0.3 of the height, kinds 1 and 2 run two lines between one side's
// middle and the other side's corners. Kinds 3 and 4 narrow that middle point to a gap of 0.4 of
// the height. For y 0 and h 100, kind 3 draws (x,30) to (w,0) and (x,70) to (w,100). Other kinds
// draw nothing.
void JianRuoQiang(DrawContext& dc, double x, double y, double w, double h, int kind)
{
    dc.penWidth = 1;
    const Colour c = dc.foreColour;
    const double m = y + (h - y) / 2;
    const double q = 0.3 * (h - y);
    switch (kind) {
    case 1:
        DrawLine(dc, x, m, w, y, c);
        DrawLine(dc, x, m, w, h, c);
        break;
    case 2:
        DrawLine(dc, x, y, w, m, c);
        DrawLine(dc, x, h, w, m, c);
        break;
    case 3:
        DrawLine(dc, x, y + q, w, y, c);
        DrawLine(dc, x, h - q, w, h, c);
        break;
    case 4:
        DrawLine(dc, x, y, w, y + q, c);
        DrawLine(dc, x, h, w, h - q, c);
        break;
    default:
        break;
    }
}

void zhixian(DrawContext& dc, double x, double y, double w, double h, int kind)
{
    if (kind < 1 || kind > 3)
        return;
    dc.penWidth = 1;
    // The lines sit where a note's underlines sit in a box 32 units high.
    const double c = (h - y) / 32;
    for (int i = 0; i < kind; ++i) {
        const double ly = y + (11 + 4 * i) * c;
        DrawLine(dc, x, ly, w, ly, dc.foreColour);
    }
}

void ShuXian(DrawContext& dc, double x, double y1, double y2)
{
    dc.penWidth = 1;
    // Only the bottom end is rounded to a whole unit; the top end is used as given.
    DrawLine(dc, x, y1, x, std::nearbyint(y2), dc.foreColour);
}

void BoLangXian(DrawContext& dc, double x, double y, double w, double h, int kind)
{
    const Colour c = dc.foreColour;
    // Kind 1 is horizontal: the glyph size is a tenth of the box height, and glyphs are set one
    // glyph width apart across the box, vertically centred. A box 1500 wide with a glyph 100 wide
    // gives 15 glyphs.
    if (kind == 1) {
        const double size = glyphSize((h - y) / 10);
        dc.surfaceFont = SurfaceFont { kWaveFont, size, false, false };
        const double gw = textWidthTwips(dc, kWaveFont, size, QStringLiteral("s"));
        const double gh = textHeightTwips(dc, kWaveFont, size, QStringLiteral("s"));
        // A zero width would make the glyph count divide by zero.
        if (gw <= 0)
            return;
        const int n = glyphCount((w - x) / gw);
        const double gy = y - 2.0 / 3.0 * gh + (h - y) / 2;
        for (int i = 0; i < n; ++i)
            DrawAntiAliasText(dc, QStringLiteral("s"), x + i * gw, gy, 1, 1, kWaveFont, size, c);
    } else if (kind == 2) {
        const double size = glyphSize((w - x) / 10);
        dc.surfaceFont = SurfaceFont { kWaveFont, size, false, false };
        const double gw = textWidthTwips(dc, kWaveFont, size, QStringLiteral("t"));
        const double gh = textHeightTwips(dc, kWaveFont, size, QStringLiteral("t"));
        if (gh <= 0)
            return;
        // The glyph's period is a tenth of its box, so copies a tenth apart join into one line.
        const double step = gh / 10;
        const int n = glyphCount((h - y) / step);
        const double gx = x - 2.0 / 3.0 * gw + (w - x) / 2;
        for (int i = 0; i < n; ++i)
            DrawAntiAliasText(dc, QStringLiteral("t"), gx, y - 0.6 * gh + i * step, 1, 1, kWaveFont, size, c);
    }
}

void printline(DrawContext& dc, double x, double y, double y2, double length, int mode, int kind,
    const std::vector<BracketVoice>& voices)
{
    dc.penWidth = 1;
    const Colour c = dc.foreColour;
    const double size = glyphSize(dc.surfaceFont.size);
    // The offsets are given for size 16 and scaled by u, so at size 32 each offset doubles.
    double u = size / 16;
    const double o = y2 + length;
    // When y equals y2 there is one staff; the kind-1 line then keeps 20 units off each end, and
    // the kind-2 line starts at y2.
    const bool single = y == y2;
    if (kind == 1) {
        DrawAntiAliasText(dc, QStringLiteral("["), x - 43 * u, y2 - 280 * u, 1, 1, kBracketFont, size, c);
        DrawAntiAliasText(dc, QStringLiteral("]"), x - 43 * u, o - 280 * u, 1, 1, kBracketFont, size, c);
        FillRectangle(dc, x - 34 * u, y2 - 10 * u, x + 14 * u, o + 10 * u, c);
        if (mode > 0)
            DrawLine(
                dc, x + 44 * u, single ? y2 + 20 * u : y, x + 44 * u, single ? o - 20 * u : o - 5 * u, c);
    } else if (kind == 2) {
        // The brace is measured at size 60 and drawn stretched to 100 wide and length tall; a zero
        // measure skips it.
        const double bw = textWidthTwips(dc, kBracketFont, 60, QStringLiteral("{"));
        const double bh = textHeightTwips(dc, kBracketFont, 60, QStringLiteral("{"));
        if (bw > 0 && bh > 0)
            DrawAntiAliasText(
                dc, QStringLiteral("{"), x + 60, y2, 100 / bw, length / bh, kBracketFont, 60, c);
        if (mode > 0)
            DrawLine(dc, x + 70, single ? y2 : y, x + 70, o, c);
    } else {
        // Without a bracket u is 0, so the voice glyphs below sit at x + 10.
        u = 0;
    }
    if (mode != 2 || voices.empty())
        return;
    // The first voice's text height sets the offsets for all voices.
    const double e = voices.front().textHeight;
    const double k = textHeightTwips(dc, kWaveFont, 16, QStringLiteral("K"));
    if (y < y2) {
        const double lh = textHeightTwips(dc, kBracketFont, 16, QStringLiteral("|"));
        if (lh > 0)
            DrawAntiAliasText(dc, QStringLiteral("|"), x - 40, y, 1, 0.47 * e / lh, kBracketFont, 16, c);
        DrawAntiAliasText(dc, QStringLiteral("K"), x + 100, y + (e - k) / 2 + (e / 4 - k / 4) / 2 - 0.35 * e,
            1, 1, kWaveFont, 16, c);
    }
    // A glyph is drawn only for voices whose computed top lies below y2 - 740.
    for (const BracketVoice& v : voices) {
        const double ky = v.top + (v.textHeight - k) / 2 + (e / 4 - k / 4) / 2;
        if (ky > y2 - 740)
            DrawAntiAliasText(dc, QStringLiteral("K"), x + 90 * u + 10, ky, 1, 1, kWaveFont, 16, c);
    }
}

const std::vector<MarkKind>& markKinds()
{
    // Built once on first use and shared for the program's life. isMarkText compares whole lines
    // against the first field of each entry.
    static const std::vector<MarkKind> kinds = {
        { QStringLiteral(">jianqiang"), QStringLiteral("CrescendoLine"), { 1500, 105 } },
        { QStringLiteral(">jianqiang2"), QStringLiteral("CrescendoLine2"), { 1500, 255 } },
        { QStringLiteral(">jianruo"), QStringLiteral("FadeLine"), { 1500, 105 } },
        { QStringLiteral(">jianruo2"), QStringLiteral("FadeLine2"), { 1500, 255 } },
        { QStringLiteral(">zhixian1"), QStringLiteral("Quaver"), { 1500, 300 } },
        { QStringLiteral(">zhixian2"), QStringLiteral("Sixteenth"), { 1500, 300 } },
        { QStringLiteral(">zhixian3"), QStringLiteral("Thirty-second"), { 1500, 300 } },
        { QStringLiteral(">lianyinxian1"), QStringLiteral("LineComplete"), { 1500, 105 } },
        { QStringLiteral(">lianyinxian2"), QStringLiteral("LineLeft"), { 1500, 105 } },
        { QStringLiteral(">lianyinxian3"), QStringLiteral("LineRight"), { 1500, 105 } },
        { QStringLiteral(">pdlyx1"), QStringLiteral("LineComplete"), { 1500, 105 } },
        { QStringLiteral(">pdlyx2"), QStringLiteral("LineLeft"), { 1500, 105 } },
        { QStringLiteral(">pdlyx3"), QStringLiteral("LineRight"), { 1500, 105 } },
        { QStringLiteral(">yueduanxian1"), QStringLiteral("LineComplete"), { 1500, 105 } },
        { QStringLiteral(">yueduanxian2"), QStringLiteral("LineLeft"), { 1500, 105 } },
        { QStringLiteral(">yueduanxian3"), QStringLiteral("LineRight"), { 1500, 105 } },
        { QStringLiteral(">yueduanxian4"), QString(), { 0, 0 } },
        { QStringLiteral(">zpkh"), QStringLiteral("ScoreBraces"), { 300, 1500 } },
        { QStringLiteral(">dkh"), QStringLiteral("Braces"), { 300, 1500 } },
        { QStringLiteral(">shux"), QStringLiteral("VerticalBar"), { 300, 1500 } },
        { QStringLiteral(">BLX1"), QStringLiteral("HWavyLine"), { 1500, 200 } },
        { QStringLiteral(">BLX2"), QStringLiteral("VWavyLines"), { 200, 1500 } },
    };
    return kinds;
}

bool isMarkText(const QString& line)
{
    for (const MarkKind& k : markKinds()) {
        // The comparison is exact, so a trailing space or a missing '>' does not match.
        if (k.text == line)
            return true;
    }
    return false;
}

bool drawMark(DrawContext& dc, const Record& r, const QString& line)
{
    if (!line.startsWith(u'>'))
        return false;
    const QString key = line.mid(1);
    const double x = r.x, y = r.y, w = r.w, h = r.h;
    const double W = w - x, H = h - y, cx = x + W / 2;
    // The colour is set before dispatch, so it stays changed even when the key is unknown and
    // false is returned.
    dc.foreColour = r.fc;

    static const QString hairpins[] = { QStringLiteral("jianqiang"), QStringLiteral("jianruo"),
        QStringLiteral("jianqiang2"), QStringLiteral("jianruo2") };
    for (int i = 0; i < 4; ++i) {
        if (key == hairpins[i]) {
            // The list order gives jianqiang 1, jianruo 2, jianqiang2 3 and jianruo2 4.
            JianRuoQiang(dc, x, y, w, h, i + 1);
            return true;
        }
    }
    auto numbered = [&](const QString& stem) -> int {
        // The stem must be followed by exactly one digit. "zhixian2" gives 2, while "zhixian12" or
        // "zhixianx" give 0. A digit outside a branch's range falls through to the later tests and
        // finally to false.
        if (!key.startsWith(stem) || key.size() != stem.size() + 1)
            return 0;
        const int n = key.back().digitValue();
        return n < 0 ? 0 : n;
    };
    if (int k = numbered(QStringLiteral("zhixian")); k >= 1 && k <= 3) {
        zhixian(dc, x, y, w, h, k);
        return true;
    }
    if (int k = numbered(QStringLiteral("lianyinxian")); k >= 1 && k <= 3) {
        // A slur made by "ExtAnyLines" carries its tuplet number in a "DLY" tag.
        const QString number = (k == 1 && r.bak.startsWith(QLatin1String("DLY"))) ? r.bak.mid(3) : QString();
        DrawSlurArc(dc, x, y, W, H, number, k, 0);
        return true;
    }
    if (int k = numbered(QStringLiteral("pdlyx")); k >= 1 && k <= 3) {
        DrawFlatSlur(dc, x, y, W, H, QString(), k);
        return true;
    }
    if (int k = numbered(QStringLiteral("yueduanxian")); k >= 1 && k <= 4) {
        // Four times the height: the section line puts its hooks a tenth and a seventh of the
        // height down, which for a mark box should fill the box.
        DrawSectionLine(dc, x, y, w, 4 * H, k, QString());
        return true;
    }
    if (key == QLatin1String("zpkh")) {
        // The commas appended make item 2 exist. An empty or non-numeric item gives kind 1; exp
        // "0,,2" gives kind 2.
        const QStringList items = (r.exp + QStringLiteral(",,,,")).split(u',');
        bool ok = false;
        int kind = items.value(2).toInt(&ok);
        if (!ok)
            kind = 1;
        // Passing y as both tops marks a single staff of height H; mode 1 adds the vertical line,
        // but not the voice glyphs.
        printline(dc, cx, y, y, H, 1, kind);
        return true;
    }
    if (key == QLatin1String("dkh")) {
        // Mode 0 draws the square bracket without the vertical line.
        printline(dc, cx, y, y, H, 0, 1);
        return true;
    }
    if (key == QLatin1String("shux")) {
        ShuXian(dc, cx, y, h);
        return true;
    }
    if (key == QLatin1String("BLX1") || key == QLatin1String("BLX2")) {
        BoLangXian(dc, x, y, w, h, key == QLatin1String("BLX1") ? 1 : 2);
        return true;
    }
    return false;
}

const std::vector<QString>& dynamicNames()
{
    static const std::vector<QString> names
        = { QStringLiteral("ppp"), QStringLiteral("pp"), QStringLiteral("p"), QStringLiteral("mp"),
              QStringLiteral("mf"), QStringLiteral("f"), QStringLiteral("ff"), QStringLiteral("fff") };
    return names;
}

std::optional<QChar> dynamicLetter(const QString& name)
{
    const auto& names = dynamicNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return QChar(char16_t(u'a' + i));
    }
    return std::nullopt;
}

std::optional<Record> pictureRecord(const QString& loadPath, const QString& kind, const QString& storedName,
    double left, double top, int sidePixels, const QString& font, double fontSize, Colour colour, int page,
    double twipsPerPixel)
{
    const QSize px = pictureFileSize(loadPath);
    // A missing or empty picture gives no record.
    if (!px.isValid() || px.isEmpty())
        return std::nullopt;
    const double side = sidePixels * twipsPerPixel;
    double w = side, h = side;
    // The longer side gets the full length and the other keeps the picture's proportions. A 200 by
    // 100 picture with sidePixels 300 at 15 twips per pixel gives 4500 by 2250.
    if (px.width() >= px.height())
        h = side * px.height() / px.width();
    else
        w = side * px.width() / px.height();
    Record r;
    r.t = LayerMore;
    r.p = int16_t(page);
    r.x = float(left);
    r.y = float(top);
    // The record stores the right and bottom edges in w and h, not the width and height.
    r.w = float(left + w);
    r.h = float(top + h);
    r.fn = font;
    r.fs = fontSize;
    r.fc = colour;
    r.bak = QStringLiteral("DQY");
    r.datap = QStringLiteral(">") + kind + storedName;
    r.exp = QStringLiteral("0,");
    return r;
}

QString keySignText(int keyIndex, bool keyChange, KeySignDigit front, KeySignDigit back)
{
    static const QStringList keys = QStringLiteral("C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B").split(u';');
    // Out-of-range indexes are clamped to the first or last key. The sharp and flat signs are then
    // rewritten, so index 5, "bE", gives "1=.E".
    QString key = keys.value(std::clamp(keyIndex, 0, int(keys.size()) - 1));
    key.replace(u'#', u'-').replace(u'b', u'.');
    QString text = QStringLiteral("1=") + key;
    if (!keyChange)
        return text;
    // up wins over down and higher over lower; the digit is kept between 1 and 7. A digit 5 with
    // up set gives "-5".
    auto digit = [](const KeySignDigit& d) {
        QString s;
        if (d.up)
            s += u'-';
        else if (d.down)
            s += u'.';
        if (d.higher)
            s += u'8';
        else if (d.lower)
            s += u':';
        return s + QString::number(std::clamp(d.digit, 1, 7));
    };
    // With index 5, front 1 and back 5, the result is ";1=.EK?1=@5L".
    return u';' + text + QStringLiteral("K?") + digit(front) + QStringLiteral("=@") + digit(back) + u'L';
}

std::optional<int> keyChangeIndex(const QString& text)
{
    // Only key-change texts are read; a plain "1=D" gives nothing.
    if (!text.startsWith(QLatin1String(";1=")))
        return std::nullopt;
    const qsizetype end = text.indexOf(QLatin1String("K?"), 3);
    if (end < 0)
        return std::nullopt;
    QString key = text.mid(3, end - 3).trimmed();
    // The sign rewriting of keySignText is undone so the key can be looked up in the same list.
    key.replace(u'-', u'#').replace(u'.', u'b');
    static const QStringList keys = QStringLiteral("C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B").split(u';');
    const qsizetype index = keys.indexOf(key);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

QString sectionLabelText(const SectionLabel& s)
{
    // Style 2 replaces the label, font and size with fixed values; otherwise the size is kept
    // between 6 and 60.
    const bool coda = s.style == 2;
    const QStringList fields
        = { coda ? QStringLiteral("oo") : s.label, s.italic ? QStringLiteral("1") : QStringLiteral("0"),
              QString::number(s.style), QString::number(s.textX), QString::number(s.textY),
              QString::number(s.lineX), QString::number(s.lineY), coda ? QStringLiteral("LFSS2") : s.font,
              QString::number(coda ? 20 : std::clamp(s.fontSize, 6, 60)) };
    return fields.join(QStringLiteral("<|>"));
}

QString storeSectionLabel(const QString& exp, int index, const QString& text)
{
    // Item 3 of exp holds 21 labels separated by ';'.
    constexpr int kLabels = 21;
    QStringList items = (exp.isEmpty() ? QStringLiteral("0,") : exp).split(u',');
    while (items.size() < 4)
        items << QString();
    QStringList labels = items[3].split(u';');
    while (labels.size() < kLabels)
        labels << QString();
    QString stored = text;
    // Both separators are escaped so the stored text cannot split item 3 or exp.
    stored.replace(u';', QStringLiteral("<&fh>")).replace(u',', QStringLiteral("<&dh>"));
    // An index outside 0 to 20 changes no label, but exp still comes back padded to four items and
    // 21 labels. An empty exp with index 0 and text "A" gives "0,,,A" followed by 20 semicolons.
    if (index >= 0 && index < kLabels)
        labels[index] = stored;
    items[3] = labels.join(u';');
    return items.join(u',');
}

} // namespace tunola
