#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

// Text records: how a line of text is cut into tokens (Chinese characters with their closing
// punctuation, words, pinyin, "|...|" groups, opening marks of lyrics), line titles in the left
// margin, the page-number placeholder and the page-number records of a document.
namespace tunola {

class DrawContext;
class Document;

// Opening marks that join the next lyric syllable, and closing marks that stay with the character
// before them.
bool isOpeningMark(QChar c);
bool isClosingMark(QChar c);
// The pinyin vowels with tone marks: they belong to words although they are not single-byte.
bool isPinyinVowel(QChar c);
// A character of the single-byte layer (an ANSI code above 0); Chinese characters are not.
bool isSingleByteChar(QChar c);

struct TextToken {
    QString text;
    QString prefix; // opening marks in front (lyric lines only)
};

// Cuts one text line into tokens. `lyric`: opening marks become the prefix of the next token, and
// "<H>"/"<S>" are tokens of their own. `vertical`: Chinese characters take no closing marks.
std::vector<TextToken> tokenizeLine(const QString& line, bool lyric, bool vertical);

// A syllable without its trailing closing marks: what whole-word centring centres.
QString withoutClosingMarks(const QString& syllable);

// "%page%" becomes the page's number: its index plus the start page.
QString fillPageNumber(const QString& text, int pageIndex, int startPage);

// Draws a line title (a text of "\"-separated fields: text, font, size, "TTShow", bold, italic) for
// text line or voice `lineNumber` (1-based, "%RN%"), ending at `rightX`, centred on the band from
// `top` of height `bandHeight`. Pieces split at "+" run right to left; "?"-codes B, I, U, D, L, R
// format a piece. Nothing is drawn unless field 3 is "TTShow". Leaves the context's font style as
// it found it.
void drawLineTitle(DrawContext& dc, const QString& title, int lineNumber, double rightX, double top,
    double bandHeight, const QString& interfaceFont);

// ---- page-number records ----

// One page's placement: a vertical anchor (0 top, 1 middle, 2 bottom), a horizontal one (0 left,
// 1 centre, 2 right) and the anchor point in pixels.
struct PageNumberAnchor {
    int vertical = 2;
    int horizontal = 1;
    double xPx = 0;
    double yPx = 0;
};

struct PageNumberSettings {
    QString font;
    double size = 11;
    int startPage = 1;
    QString text; // holds "%page%"
    PageNumberAnchor odd; // pages whose number is odd
    PageNumberAnchor even;
};

// The default anchor point of an anchor choice: 10 %, 50 % or 90 % of the page width and 5 %,
// 50 % or 95 % of its height, in pixels.
QPointF pageNumberAnchorPoint(
    int vertical, int horizontal, double picw, double pich, double twipsPerPixel = 15);

struct PageNumberPlacement {
    int page = 0;
    double x = 0, y = 0; // twips, top left of the text box
};

// Where the number of every page goes. Pages whose number (index + start page) is 0 or less get
// none. `measurePx` gives a filled-in text's width and height in pixels.
std::vector<PageNumberPlacement> placePageNumbers(const PageNumberSettings& s, int pageCount,
    const std::function<QSizeF(const QString&)>& measurePx, double twipsPerPixel = 15);

// Replaces the document's page-number records: deletes every "YM" record, stores the start page
// and adds one record per numbered page (layer 0, tag "YM", the text with "%page%" kept). Returns
// the number of records added, or -1 when the store refused.
int insertPageNumbers(Document& doc, const PageNumberSettings& s,
    const std::function<QSizeF(const QString&)>& measurePx, double twipsPerPixel = 15);

} // namespace tunola
