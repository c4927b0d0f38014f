#pragma once

#include "edit/EditContext.h"

#include <QString>
#include <array>
#include <optional>

// "NoteSetup": the least width a note group takes in the numbered layout, by its value, in digit
// widths of its voice. Short notes then stop crowding together where a line holds many of them; a
// setting of 0 or 1 leaves the groups at their natural width of one digit.
namespace tunola {

class Document;
struct DocSettings;

struct NoteWidths {
    // Quarter, eighth, sixteenth and thirty-second note groups.
    std::array<int, 4> digits {};
    bool operator==(const NoteWidths&) const = default;
};

// Twenty digits is more than a whole line of short notes would ever want; larger numbers are typing
// slips that would push every group off the page.
inline constexpr int kMaxNoteWidth = 20;

// The settings as the layout reads them: the stored reals taken to whole numbers.
NoteWidths noteWidths(const DocSettings& s);

// A typed width: any number, taken to the nearest whole number, that lands in 0..kMaxNoteWidth.
std::optional<int> noteWidthValue(const QString& text);

// OK in "NoteSetup": one snapshot, the four widths written to the document settings (which empties
// every draw list, so that each line is laid out again), the page drawn again. A locked document
// and widths outside 0..kMaxNoteWidth are refused; unchanged widths change nothing.
EditResult applyNoteWidths(Document& doc, EditContext& ctx, const NoteWidths& widths);

} // namespace tunola
