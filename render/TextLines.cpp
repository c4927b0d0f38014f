/*
 * Cuts text lines into tokens, draws line titles in the margin and works out page-number records.
 * tokenizeLine picks token ends from the character tests defined here, which look up the three
 * mark tables. drawLineTitle parses a backslash-separated title, measures through the draw context
 * and draws its pieces leftwards from the right edge. placePageNumbers turns the settings into
 * twip positions per page, and insertPageNumbers clears the document's page-number records before
 * storing those positions.
 */
#include "render/TextLines.h"

#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/Primitives.h"
#include "store/Document.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace tunola {

namespace {

    // The closing set also holds a space, ':' and '-', so in a horizontal line a Chinese character
    // takes the spaces after it into its token: "你 好" gives "你 " and "好".
    const QString kOpening = QStringLiteral("(（\"“《");
    const QString kClosing = QStringLiteral("，。！？》；”）、：,.!?;\") :-");
    const QString kPinyin = QStringLiteral("āáǎàōóǒòêēéěèīíǐìūúǔùǖǘǚǜü");

    // A word runs on over single-byte characters and pinyin vowels; it ends at a space, a "/" or a
    // Chinese character.
    bool continuesWord(QChar c)
    {
        if (c == u' ' || c == u'/' || c == u'\r' || c == u'\n')
            return false;
        return isSingleByteChar(c) || isPinyinVowel(c);
    }

} // namespace

bool isOpeningMark(QChar c) { return kOpening.contains(c); }
bool isClosingMark(QChar c) { return kClosing.contains(c); }
bool isPinyinVowel(QChar c) { return kPinyin.contains(c); }
// Only code units 1 to 255 count, so NUL, Chinese characters and the pinyin vowels all fall
// outside.
bool isSingleByteChar(QChar c) { return c.unicode() > 0 && c.unicode() < 0x100; }

std::vector<TextToken> tokenizeLine(const QString& line, bool lyric, bool vertical)
{
    std::vector<TextToken> out;
    QString prefix;
    const int n = int(line.size());
    int i = 0;
    // Each token takes the opening marks gathered so far and clears them, so a prefix joins only
    // the token right after it, whatever its kind.
    auto emit = [&](QString text) {
        out.push_back({ std::move(text), prefix });
        prefix.clear();
    };
    while (i < n) {
        const QChar c = line[i];
        if (c == u'|') {
            // A "|...|" group becomes one token without its bars; an unclosed group runs to the
            // line end, where i becomes n + 1 and the loop stops.
            int end = int(line.indexOf(u'|', i + 1));
            if (end < 0)
                end = n;
            emit(line.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (lyric) {
            const QStringView three = QStringView(line).mid(i, 3);
            if (three == u"<H>" || three == u"<S>") {
                emit(three.toString());
                i += 3;
                continue;
            }
            // Tested before the word rule, because '(' and '"' are single-byte and would otherwise
            // start a word.
            if (!vertical && isOpeningMark(c)) {
                prefix += c;
                ++i;
                continue;
            }
        }
        const bool single = isSingleByteChar(c);
        if ((single && c != u' ' && c != u'/') || isPinyinVowel(c)) {
            int j = i + 1;
            while (j < n && continuesWord(line[j])) {
                // The word stops in front of "<H>" or "<S>" so that the next pass makes the marker
                // a token of its own.
                if (lyric && (QStringView(line).mid(j, 3) == u"<H>" || QStringView(line).mid(j, 3) == u"<S>"))
                    break;
                ++j;
            }
            emit(line.mid(i, j - i));
            i = j;
            continue;
        }
        // Other characters above the single-byte range, except the full-width slash, are Chinese
        // characters that keep the closing marks after them, as "你，。" stays whole.
        if (!single && c != u'／' && c.unicode() != 0) {
            int j = i + 1;
            if (!vertical) {
                while (j < n && isClosingMark(line[j]))
                    ++j;
            }
            emit(line.mid(i, j - i));
            i = j;
            continue;
        }
        // What is left (a space, "/", "／" or NUL) becomes a token of one character.
        emit(QString(c));
        ++i;
    }
    // Opening marks at the line end have no token to join, so they go out on a token with empty
    // text.
    if (!prefix.isEmpty())
        out.push_back({ QString(), prefix });
    return out;
}

QString withoutClosingMarks(const QString& syllable)
{
    int end = int(syllable.size());
    // At least one character stays: "好，。" gives "好", but "，，" gives "，".
    while (end > 1 && isClosingMark(syllable[end - 1]))
        --end;
    return syllable.left(end);
}

QString fillPageNumber(const QString& text, int pageIndex, int startPage)
{
    if (!text.contains(QLatin1String("%page%")))
        return text;
    QString out = text;
    return out.replace(QLatin1String("%page%"), QString::number(pageIndex + startPage));
}

void drawLineTitle(DrawContext& dc, const QString& title, int lineNumber, double rightX, double top,
    double bandHeight, const QString& interfaceFont)
{
    if (title.isEmpty())
        return;
    // The six appended backslashes give the split at least seven fields, so f[0] to f[5] exist
    // even for a short title.
    const QStringList f = (title + QStringLiteral("\\\\\\\\\\\\")).split(u'\\');
    if (f[3] != QLatin1String("TTShow"))
        return;
    QString font = f[1];
    if (font.isEmpty() || !QFontDatabase::hasFamily(font))
        font = interfaceFont;
    bool sizeOk = false;
    double size = f[2].toDouble(&sizeOk);
    // A size that does not parse, is not finite or lies outside (0, 1000] falls back to 10.
    if (!sizeOk || !std::isfinite(size) || size <= 0 || size > 1000)
        size = 10;
    const int savedStyle = dc.fontStyle;
    const int baseStyle = (f[4] == QLatin1String("1") ? 1 : 0) + (f[5] == QLatin1String("1") ? 2 : 0);
    QString text = f[0];
    text.replace(QLatin1String("%RN%"), QString::number(lineNumber));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The base style is set before measuring, so a bold title measures its own line height; the
    // height of "1" serves for every line.
    dc.fontStyle = baseStyle;
    const double lineHeight
        = measureTextPixels(dc, QStringLiteral("1"), font, size).height() * dc.twipsPerPixelY;
    const double digit = metricC(int(std::nearbyint(size))) * dc.twipsPerPixelX;
    // The lines are centred as a block: two lines of 200 twips in a band of 600 start 100 twips
    // below top.
    double y = top + (bandHeight - lineHeight * lines.size()) / 2;
    for (const QString& line : lines) {
        const QStringList pieces = line.split(u'+');
        double right = rightX;
        // Pieces go from the last one leftwards, each ending where the piece to its right begins;
        // the "?"-shifts move only the drawn text, not the edge for the next piece.
        for (qsizetype k = pieces.size() - 1; k >= 0; --k) {
            const QStringList codes = pieces[k].split(u'?');
            int style = baseStyle;
            double dx = 0, dy = 0;
            for (qsizetype c = 1; c < codes.size(); ++c) {
                const QString& code = codes[c];
                if (code == QLatin1String("B"))
                    style |= 1;
                else if (code == QLatin1String("I"))
                    style |= 2;
                else if (code == QLatin1String("U"))
                    dy -= lineHeight / 2;
                else if (code == QLatin1String("D"))
                    dy += lineHeight / 2;
                else if (code == QLatin1String("L"))
                    dx -= digit / 2;
                else if (code == QLatin1String("R"))
                    dx += digit / 2;
            }
            dc.fontStyle = style;
            const double w = MeasureTextWidth(dc, font, size, codes[0]);
            right -= w;
            DrawAntiAliasText(dc, codes[0], right + dx, y + dy, 1, 1, font, size, dc.foreColour);
        }
        y += lineHeight;
    }
    dc.fontStyle = savedStyle;
}

QPointF pageNumberAnchorPoint(int vertical, int horizontal, double picw, double pich, double twipsPerPixel)
{
    // picw and pich are in twips and the result is in pixels: picw 9000, horizontal 1 and 15 twips
    // per pixel give x = 9000 x 0.5 / 15 = 300.
    static const double across[] = { 0.1, 0.5, 0.9 };
    static const double down[] = { 0.05, 0.5, 0.95 };
    const int h = std::clamp(horizontal, 0, 2);
    const int v = std::clamp(vertical, 0, 2);
    return { picw * across[h] / twipsPerPixel, pich * down[v] / twipsPerPixel };
}

std::vector<PageNumberPlacement> placePageNumbers(const PageNumberSettings& s, int pageCount,
    const std::function<QSizeF(const QString&)>& measurePx, double twipsPerPixel)
{
    std::vector<PageNumberPlacement> out;
    for (int i = 0; i < pageCount; ++i) {
        // Numbers below 1 are skipped, so a start page of -1 leaves the first two pages without a
        // number.
        const int number = i + s.startPage;
        if (number <= 0)
            continue;
        const QSizeF size = measurePx(fillPageNumber(s.text, i, s.startPage));
        const double m = size.width() * twipsPerPixel;
        const double n = size.height() * twipsPerPixel;
        // The anchor follows the parity of the shown number, not of the page index.
        const PageNumberAnchor& a = (number % 2 != 0) ? s.odd : s.even;
        // With an anchor at (300, 800) px, bottom-centre, a 20 x 14 px text and 15 twips per
        // pixel: x = 4501 - 150 = 4351 and y = 12001 - 210 = 11791.
        double x = a.xPx * twipsPerPixel + 1;
        double y = a.yPx * twipsPerPixel + 1;
        if (a.vertical == 1)
            y -= n / 2;
        else if (a.vertical == 2)
            y -= n;
        if (a.horizontal == 1)
            x -= m / 2;
        else if (a.horizontal == 2)
            x -= m;
        out.push_back({ i, x, y });
    }
    return out;
}

int insertPageNumbers(Document& doc, const PageNumberSettings& s,
    const std::function<QSizeF(const QString&)>& measurePx, double twipsPerPixel)
{
    const int pages = doc.pageCount();
    // The start page is stored and records are added only after the old ones were cleared.
    if (!doc.cleardata(Selection::pageNumbers()))
        return -1;
    doc.settings().firstPageNumber = s.startPage;
    int added = 0;
    for (const PageNumberPlacement& p : placePageNumbers(s, pages, measurePx, twipsPerPixel)) {
        // Only calls that return non-zero count as added.
        if (doc.addSomething2(s.text, s.font, s.size, false, false, float(p.x), float(p.y), 0, 0, LayerTitle,
                p.page, QStringLiteral("YM"), QString())
            != 0)
            ++added;
    }
    return added;
}

} // namespace tunola
