#pragma once

#include "render/Canvas.h"
#include "store/Record.h"

#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

// The graphic marks a page carries besides notes and text: hairpins, note-length lines, vertical
// bars, wavy lines, brackets and braces, and the table that maps a mark record's text (">keyword")
// to its drawing. All drawing goes through the primitives, so marks are recorded and exported like
// everything else. Positions in twips; (x, y) top left and (w, h) right and bottom edges.
namespace tunola {

class DrawContext;

// `JianRuoQiang`: hairpins. Kind 1 crescendo, 2 diminuendo, 3 crescendo with an open start, 4
// diminuendo with an open end; other kinds draw nothing.
void JianRuoQiang(DrawContext& dc, double x, double y, double w, double h, int kind);
// `zhixian`: one, two or three horizontal note-length lines (kind 1..3) across the box.
void zhixian(DrawContext& dc, double x, double y, double w, double h, int kind);
// `ShuXian`: a vertical bar at x from y1 down to y2 (taken whole).
void ShuXian(DrawContext& dc, double x, double y1, double y2);
// `BoLangXian`: a wavy line tiled from the glyphs of "LFss": kind 1 horizontal ("s"), 2 vertical ("t").
void BoLangXian(DrawContext& dc, double x, double y, double w, double h, int kind);

// A voice of a note record as the bracket beside a braced system needs it.
struct BracketVoice {
    double top = 0; // twips
    double textHeight = 0; // height of "1" in the voice's font, twips
};

// `printline`: the bracket or brace left of a system at x, from y2 over the length `length` (so its
// bottom is y2 + length). Kind 1 square bracket from the "[" and "]" ends of "LFSS2" joined by a
// thick stroke, kind 2 the stretched brace "{"; other kinds draw no bracket. Mode > 0 adds the thin
// line beside it from y; mode 2 (note lines only) adds the voice markers of `voices`.
void printline(DrawContext& dc, double x, double y, double y2, double length, int mode, int kind,
    const std::vector<BracketVoice>& voices = {});

// The mark records: what the Insert menu places, with the caption key of its command and the size
// it is given on insertion (twips; 0 x 0 = sized by whoever places it).
struct MarkKind {
    QString text; // record text, ">" + keyword
    QString captionKey;
    QSizeF insertSize;
};
const std::vector<MarkKind>& markKinds();

// Whether a text line is one of the mark keywords drawn by drawMark (pictures excluded).
bool isMarkText(const QString& line);

// Draws the mark whose text is `line` in the box of `record` with the record's colour. False when
// `line` is no mark keyword (the caller then draws it as text). Pictures are drawn elsewhere.
bool drawMark(DrawContext& dc, const Record& record, const QString& line);

// Dynamics are plain text records of one letter of "LFSS2" at size 14.
inline constexpr double kDynamicsFontSize = 14;
// The letter for "ppp" ... "fff"; nullopt for any other name.
std::optional<QChar> dynamicLetter(const QString& name);
// The dynamics names in menu order, "ppp" to "fff".
const std::vector<QString>& dynamicNames();

// ---- what the insert commands build ----

// A picture record for the file `loadPath` (which is read to learn its aspect ratio): text ">" +
// `kind` ("img1" a full path, "img3" a name inside the picture library) + `storedName`, tag "DQY",
// layer 3, at `topLeft` (twips), its longer side `sidePixels` long and the other following the
// ratio. nullopt when the picture cannot be read: nothing is inserted then.
std::optional<Record> pictureRecord(const QString& loadPath, const QString& kind, const QString& storedName,
    double left, double top, int sidePixels, const QString& font, double fontSize, Colour colour, int page,
    double twipsPerPixel = 15);

// One digit of a key-change sign: 1..7 and its marks (up/down and higher/lower exclude each other).
struct KeySignDigit {
    int digit = 1;
    bool up = false, down = false, higher = false, lower = false;
};
// The key sign text drawn in "LFss_A" at size 11: "1=" + key name ("#" written "-", "b" written ".");
// with a key change ";" + that + "K?", the front digit with its marks, "=@", the back digit with its
// marks and "L". `keyIndex` indexes the 17 key names.
QString keySignText(int keyIndex, bool keyChange = false, KeySignDigit front = {}, KeySignDigit back = {});
// The key a key-change sign (the ";1=...K?...L" form of `keySignText`) changes to, as an index of
// the 17 key names; nullopt for any other text, a plain "1=" sign included: such a sign only names
// the key the header already gives.
std::optional<int> keyChangeIndex(const QString& text);

// An ending-bracket parameter text from the fields of its settings window, in field order joined by
// "<|>": label, italic, style, text offset x/y, bracket offset x/y, font name, font size.
struct SectionLabel {
    QString label = QStringLiteral("1.");
    bool italic = false;
    int style = 0; // 0..3; style 2 is the coda label "oo" in "LFSS2" at size 20
    int textX = 0, textY = 0, lineX = 0, lineY = 0; // pixels
    QString font;
    int fontSize = 8; // 6..60
};
QString sectionLabelText(const SectionLabel& s);
// `setFF`'s store step: the text with ";" written "<&fh>" and "," written "<&dh>" goes to entry
// `index` (0..20) of the ";" list in item 3 of a note record's `exp`; the new `exp`.
QString storeSectionLabel(const QString& exp, int index, const QString& text);

} // namespace tunola
