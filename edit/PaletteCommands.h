#pragma once

#include "edit/EditContext.h"

#include <QPointF>
#include <QString>
#include <QStringList>

// The palette commands that add a record of their own rather than writing into the inline editor:
// the text of the font symbol window ("IntoDoc") and the plain ending bracket of palette button 26.
namespace tunola {

class Document;

// The characters of the font symbol window's cells: code 33 + k for cell k (0..93).
inline constexpr int kFontSymbolCells = 94;
QChar fontSymbolCell(int k);

// The record text the window inserts: the typed characters as they stand, or one per line (joined
// by CR LF) when `vertical`. Characters outside the basic plane stay whole.
QString fontSymbolText(const QString& typed, bool vertical);

// "IntoDoc": adds `text` in `font` as a text record with an empty `exp` and selects it. A record of
// any font but the notation font does not belong to the notation layer: it goes to the marks layer
// then. An editor that is shown keeps its place; otherwise the record stands at `at` (page twips).
// Nothing happens for an empty text; a locked score refuses ("Err_UnableEdit").
EditResult fontSymbolIntoDoc(
    Document& doc, EditContext& ctx, const QString& font, double fontSize, const QString& text, QPointF at);

// Palette button 26: an ending bracket without hooks or label (">yueduanxian4") on the marks layer,
// at `at` (page twips), in the interface font, selected. A locked score refuses.
EditResult insertPlainEnding(Document& doc, EditContext& ctx, const QString& interfaceFont, QPointF at);

// The special character list beside the palette: the final bar line, which has no button.
QStringList specialCharacters();

} // namespace tunola
