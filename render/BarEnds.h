#pragma once

#include "render/TimeWalk.h"

#include <QStringList>

// The bar lines that close a piece or a repeated passage. Writers of numbered notation often end
// every bar with the same plain "/", also the last one and the one that closes a first ending; a
// printed score shows a final bar (thin and thick) there, and a repeat sign at the end of a first
// ending. A bar line written as any other kind is the writer's choice and stays.
namespace tunola {

// In `grid` (the walk of one note record): the closing "/" of the record's first ending becomes a
// repeat end "]" when another ending follows in the record or the ending's label (from
// `sectionLabels`, one per "r" in order) starts with "1"; with `endsScore` the closing "/" of
// every voice becomes a final bar. Changes only the cell texts.
void finishBarLines(CellGrid& grid, const QStringList& sectionLabels, bool endsScore);

} // namespace tunola
