#pragma once

#include "edit/EditContext.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>
#include <optional>

// The voice spacing of a notation line and the bracket that joins its voices ("SpacingSetting"):
// the extra space below each voice (`exp` item 5, pixels), the bracket form (item 2: 1 straight,
// 2 brace) and, for notation lines, the bracket use in the first two characters of `bak` ("JJ"
// automatic, "JK" shown, "JL" not shown, "JM" lead/chorus, "JN" chorus repeat, "JO" lead-chorus
// repeat). A brace record (">zpkh") has only the form.
namespace tunola {

class Document;

struct SpacingForm {
    QStringList values; // one per gap between two voices, as whole numbers of pixels
    int braceStyle = 0; // 0 straight, 1 brace
    int braceType = 0; // 0..5: "JJ" ... "JO"
    bool showStyle = false;
    bool showType = false;
};

// The window's content for a record.
SpacingForm spacingForm(const Record& r);

// A typed spacing: a whole number from -1000 to 1000, else nothing (a lone "-" included).
std::optional<int> spacingValue(const QString& text);
// The "+" and "-" buttons: the box's number moved by `delta` (a box without a whole number is 0).
QString stepSpacing(const QString& text, int delta);

// The record's new `exp` and `bak` for a confirmed form. Values beyond the listed gaps (the space
// below the last voice) are kept; `bak` changes only for notation lines, and only its brace code.
QString spacingExp(const QString& exp, const SpacingForm& form);
QString spacingBak(const Record& r, const SpacingForm& form);

// OK in the window: one snapshot, the record's `exp` (and for notation lines its `bak`) written,
// its drawing and those depending on it emptied.
EditResult applySpacing(Document& doc, EditContext& ctx, int bh, const SpacingForm& form);

// Items 0 to 8 of an `exp` each followed by ","; later items only when they hold something.
QString joinExpItems(const QStringList& items);

} // namespace tunola
