#pragma once

#include "store/Record.h"

#include <vector>

namespace tunola {

class DrawContext;

// Row numbers: with the View option "ShowRowNum" every voice of a note record is numbered on the
// screen, in red, left of the line. The numbers run over the note records of the page in page
// order, so they depend on where a record stands among the others: they are drawn by the page
// renderer each time the page is drawn and never become part of a record's draw list, which stays
// valid when records move.

// The number of voices (rows) of a note record: one per line of its text.
int rowCount(const Record& record);

// Where the text box of each voice of a note record begins (twips), stacked as the line renderer
// stacks them: the text height of "1" in the voice's size plus the voice's extra space. No layout
// is needed.
std::vector<double> voiceTops(DrawContext& dc, const Record& record);

// Draws the numbers `first`, `first` + 1, ... beside the voices of `record` on the context's
// target; the context's record angle and centre must be the record's. Returns the number of voices.
int drawRowNumbers(DrawContext& dc, const Record& record, int first);

} // namespace tunola
