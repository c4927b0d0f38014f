#include "edit/EditContext.h"

#include "store/Record.h"

#include <algorithm>

namespace tunola {

void EditResult::add(const EditResult& other)
{
    ok = ok && other.ok;
    changed = changed || other.changed;
    redraw = std::max(redraw, other.redraw);
    for (int bh : other.emptied)
        if (!emptied.contains(bh))
            emptied << bh;
    if (other.record)
        record = other.record;
    if (!other.message.isEmpty())
        message = other.message;
}

EditContext::EditContext(const QString& workFolder, int documentNumber)
    : undo(workFolder, documentNumber)
{
}

void EditContext::setSystemFont(const QString& family)
{
    // Titles, lyrics and marks start in the interface font; notation lines in the notation font.
    layerFont = { family, noteFont, family, family, family };
    editor.fontName = layerFont[CurLayer];
    editor.fontSize = layerFontSize[CurLayer];
}

} // namespace tunola
