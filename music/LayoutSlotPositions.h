#pragma once

#include "music/ScoreToMidi.h"

namespace tunola {

class DrawContext;

// Cursor positions from the numbered-notation line layout: the play cursor stands at the x the
// renderer gives each slot, so it runs under the notes as they are drawn. `dc` measures the text
// (the page view's drawing context) and must outlive the returned function.
SlotPositions layoutSlotPositions(DrawContext& dc);

} // namespace tunola
