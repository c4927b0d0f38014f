#pragma once

#include <QString>

// The line tools: slurs, ties, tuplets, ending brackets, small-note groups and chords written as
// marks around the notes of the inline editor's selected text. Each takes the selected text and
// gives the text that replaces it; characters are compared as Unicode code points.
namespace tunola {

// The mark sets of the tools.
inline constexpr char16_t kFirstSlur[] = u"ZXCV"; // first connection, complete
inline constexpr char16_t kSecondSlur[] = u"QWER"; // second connection, complete
// Ending brackets: four marks, then the label glyph marks that are only removed.
QString endingMarksComplete(); // "rtuy`~U"
QString endingMarksLeft(); // "rttt`~U"

// `lines`: wraps the selected notes in the marks m[0] (first), m[1] (inner), m[2] (second-to-last
// when it is an attached character), m[3] (last); `extra` follows the first mark. Marks of the set
// already in the text go first, so applying it twice gives the same text as once; a "y", "V" or "R"
// before the first note stays (it closes an earlier line on that note).
QString lines(const QString& selected, const QString& marks, const QString& extra = {});
// `lines3`: a tuplet, first level "T…X…V", or second level "θ…W…R" when the text already holds
// first-level marks, ornaments or small-note groups.
QString lines3(const QString& selected);
// `clines`: removes every character of `set`.
QString clines(const QString& selected, const QString& set);
// `clines3`: removes the tuplet marks of both levels.
QString clines3(const QString& selected);
// `BHYY`: small notes before ("!@") or after ("#$") the main note. Removes every character of
// `marks`; when adding, opens with marks[0] before the text and closes with marks[1] after its last
// notation character.
QString BHYY(const QString& selected, bool add, const QString& marks);
// `BHxian`: a chord, "q" … "w".
QString BHxian(const QString& selected, bool add);

// `setCFF`: removes the label of ending bracket `bracket` (1-based, as the editor's GetCurFF gives
// it) from item 3 of `exp`; later labels move down by one, in step with the removal of that
// bracket's marks. Other items are kept as they are.
QString setCFF(const QString& exp, int bracket);

// `setFF`'s store step for a bracket the line tools write: `text` (a parameter text of the ending
// bracket) becomes label `index` (0-based: the brackets before it). A new bracket moves the labels
// of the brackets after it up by one, so that they stay with their brackets; a bracket written again
// over itself keeps its place.
QString placeSectionLabel(const QString& exp, int index, const QString& text, bool newBracket);

// The time-signature panel: the numerator glyph (1..12) and the denominator glyph (2, 4, 8, 16);
// empty for numbers outside those.
QString timeSignatureGlyphs(int numerator, int denominator);

} // namespace tunola
