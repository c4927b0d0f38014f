#pragma once

#include "edit/EditContext.h"

#include <QPointF>
#include <QString>

// The Insert menu's commands: marks (hairpins, slurs, brackets, braces, lines), dynamics, tuplet
// slurs, key signs, pictures and page numbers. Each takes one undo snapshot, adds its record where
// the user last pressed on the page and selects it, so that it can be moved and sized at once.
namespace tunola {

class Document;

// What every insert command needs besides its own arguments: the place (page twips at zoom 1, the
// top left corner of the new record) on the current page, and the font of new marks.
struct InsertPlace {
    QPointF at;
    QString font; // the interface font
};

// A mark of `markKinds()` by its record text (">jianqiang" ...), in its insertion size, layer 3,
// size 10 (16 for score braces). An unknown text is refused.
EditResult insertMark(Document& doc, EditContext& ctx, const QString& markText, const InsertPlace& place);

// "ExtAnyLines" after "InsertMET": an arc slur carrying the tuplet number (tag "DLY" + number) in
// the given font size. Numbers from 1 to 99, sizes from 6 to 72; others are refused
// ("Err_InputInvalid").
EditResult insertTupletSlur(
    Document& doc, EditContext& ctx, int number, double fontSize, const InsertPlace& place);

// A dynamics letter ("ppp" ... "fff") as a text record of "LFSS2" at size 14, layer 3.
EditResult insertDynamic(Document& doc, EditContext& ctx, const QString& name, const InsertPlace& place);

// A key sign (the text of `keySignText`) as a text record in "LFss_A" at size 11, layer 0.
EditResult insertKeySign(Document& doc, EditContext& ctx, const QString& text, const InsertPlace& place);

// A picture: `loadPath` is read to learn its proportions; the record names it as `kind` ("img1" a
// full path or a name in the score's folder, "img3" a name inside the picture library) +
// `storedName`; its longer side is `sidePixels` long. A picture that cannot be read inserts
// nothing ("Err_PicLoadFail").
EditResult insertPicture(Document& doc, EditContext& ctx, const QString& loadPath, const QString& kind,
    const QString& storedName, int sidePixels, const QString& fontName, const InsertPlace& place);

// ---- page numbers ----

// Where the number of odd or of even pages stands: an anchor in each direction (0 top / left,
// 1 middle / centre, 2 bottom / right: which point of the number's box is at x, y) and the point in
// pixels from the page's top left corner.
struct PageNumberPlace {
    int vertical = 2;
    int horizontal = 1;
    double x = 0, y = 0; // pixels
};

struct PageNumberSettings {
    QString font;
    double size = 11;
    int startPage = 1; // the number of the first page
    QString text; // holds "%page%"
    PageNumberPlace odd, even;
};

// The point an anchor choice puts a number at: 10 %, 50 % or 90 % of the page width, 5 %, 50 % or
// 95 % of its height, in whole pixels.
QPointF pageNumberAnchorPoint(const Document& doc, int vertical, int horizontal, double twipsPerPixel = 15);

// Defaults of the page-number window: the interface font at 11, the document's start page, `text`,
// every page centred at the foot.
PageNumberSettings defaultPageNumbers(const Document& doc, const QString& font, const QString& text);

// "InsertPageNumber...": one snapshot, every page-number record ("YM") deleted, the start page set,
// then a number record on every page whose number is above 0, placed by the odd or even settings.
// "Err_InputInvalid" for a text without "%page%", an empty font or a size outside 4 to 200.
EditResult insertPageNumbers(Document& doc, EditContext& ctx, const PageNumberSettings& s);

} // namespace tunola
