#pragma once

#include "store/Record.h"

#include <vector>

namespace tunola {

class DrawContext;

// Row numbers: with the View option "ShowRowNum" every voice (row) of a note record shows its
// number, 1 for the record's first voice, in red left of the line, on the screen only. They are
// drawn by the page renderer each time the page is drawn and never become part of a record's draw
// list: a cached list would keep showing them after the option is turned off, never show them for
// records laid out while it was off, and carry them into exports and prints.

// Where the text box of each voice of a note record begins (twips), stacked as the line renderer
// stacks them: the text height of "1" in the voice's size plus the voice's extra space. No layout
// is needed.
std::vector<double> voiceTops(DrawContext& dc, const Record& record);

// Draws the row numbers beside the voices of `record` on the context's target; the context's record
// angle and centre must be the record's. Nothing is recorded.
void drawRowNumbers(DrawContext& dc, const Record& record);

} // namespace tunola
