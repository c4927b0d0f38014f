#include "music/LayoutSlotPositions.h"

#include "render/DrawContext.h"
#include "render/LineLayout.h"

#include <memory>

namespace tunola {

SlotPositions layoutSlotPositions(DrawContext& dc)
{
    // One width cache for the whole run: the same glyphs are measured on every line.
    auto widths = std::make_shared<GlyphWidths>(dc);
    return [&dc, widths](const Record& record, const CellGrid& grid) {
        LineLayout layout;
        buildLineLayout(dc, *widths, record, {}, layout);
        // Both walks read the same text; should the layout stop short, the rest is shared evenly.
        if (int(layout.slotX.size()) <= grid.lastSlot())
            return evenSlotPositions(record, grid);
        return layout.slotX;
    };
}

} // namespace tunola
