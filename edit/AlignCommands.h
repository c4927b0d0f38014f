#pragma once

#include "edit/EditContext.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>

// Placing records by command: the selection lined up with itself or with the page frame, spaced
// evenly, and the automatic layout that stacks every notation and lyric line into one column with
// fixed distances and page breaks. None of them changes the text of a record.
namespace tunola {

class Document;

// ---- automatic layout ----

// Which distance separates two lines, by the layers of the line before and of the line itself.
enum AutoAlignDistance {
    NoteToLyric = 0, // "S-WDistance"
    LyricToLyric = 1, // "W-WDistance"
    LyricToNote = 2, // "W-SDistance"
    NoteToNote = 3, // "S-SDistance"
};

// The layout parameters in twips. The distances live for the program run (the window that owns
// them keeps them); the width starts from the page frame every time. The first use offers the
// spacing of a printed song book: a verse close under its notes, verses close together, a clear gap
// before the next line of notes.
struct AutoAlignSettings {
    double width = 0;
    std::array<double, 4> distance { 200, 100, 500, 700 };
    bool onlyCurPage = false;
};

// The fields of "AutoAlignSettings" as typed, in hundreds of twips.
struct AutoAlignForm {
    QString width;
    std::array<QString, 4> distance;
    bool onlyCurPage = false;
};

// The form as shown for `s`.
AutoAlignForm autoAlignForm(const AutoAlignSettings& s);

// Reads the form: every field must be a number whose whole value times 100 fits a 16-bit integer.
// On failure nothing is taken and `badField` (when given) names the first bad field: 0 the width,
// 1 + index for a distance.
std::optional<AutoAlignSettings> readAutoAlignForm(const AutoAlignForm& form, int* badField = nullptr);

// Whether the document holds a group record: its members keep their places, so the automatic
// layout moves nothing then.
bool autoAlignBlocked(Document& doc);

// The left and right edges of the page frame of the current page, in twips.
std::pair<double, double> frameEdges(Document& doc);

// "AutoAlign...": one snapshot, then every notation and lyric line (bar-count records left out) of
// the current page, or of all pages in page-then-top order, placed one below the other from the
// first line's top: x at the frame's left, width `s.width`, the distance chosen by the two layers
// measured from the bottom of the line before. Over all pages, a line whose bottom would pass the
// page height starts the next page at a twentieth of the page height. The whole layout is one store
// transaction: when any step fails nothing has moved. Refused in a locked document
// ("Err_NoInTextBox") and, moving nothing, in a document with groups.
EditResult AutoAlign(Document& doc, EditContext& ctx, const AutoAlignSettings& s);

// ---- the selection ----

enum class AlignKind { Left, Center, Right, Top, Bottom, WidthSame, HeightSame };

// "LeftAlign" ... "HeightSame": one snapshot, then each selected record that the command changes
// gets its new box (table of the commands), its old and new places' draw lists emptied. "CenterAlign"
// centres every record on its own between the frame edges `left` and `right`. "Err_SelectFirst"
// without a selection.
EditResult alignSelection(Document& doc, EditContext& ctx, AlignKind kind, double left, double right);

// "DistanceSame...": the selected records keep their order and heights; the first keeps its top and
// the others follow with equal gaps so that the span from the topmost top to the lowest bottom is
// kept. Left and right edges stay. "Err_SelectFirst" with fewer than two records.
EditResult DistanceSame(Document& doc, EditContext& ctx);

// ---- options and record parameters ----

enum class LayoutOption { WSAutoAlign, WordAutoWidth, AllBarEquallySplit };

// Whether the option is on in the document's settings.
bool layoutOption(const Document& doc, LayoutOption option);
// "W-SAutoAlign", "WordAutoWidth", "AllBarEquallySpilt": one snapshot, the setting inverted and
// saved (which empties every draw list).
EditResult toggleLayoutOption(Document& doc, EditContext& ctx, LayoutOption option);

// Item 0 of a notation line's `exp` set to "1" or "0", the items up to 8 kept and written each
// followed by ","; items beyond 8 are kept when they hold anything.
QString expWithEqualBars(const QString& exp, bool on);

// "SelBarEquallySpilt" (on) and "CanSelBarEquallySpilt" (off): one snapshot, then equal bars set
// for every selected notation line (other records keep their `exp`: item 0 means something else
// for them), the settings saved and the page drawn again.
EditResult SelBarEquallySplit(Document& doc, EditContext& ctx, bool on);

} // namespace tunola
