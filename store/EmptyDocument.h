#pragma once

#include "store/StoreResult.h"

#include <QString>

// The empty document (`data.dat` in the program folder): the five tables, one header row and one
// template row. New documents are copies of it.
namespace tunola {

// Page size of the empty document: A4 in twips (210 mm and 297 mm at 56.7 twips per mm, whole twips).
inline constexpr float kEmptyPageWidth = 11907;
inline constexpr float kEmptyPageHeight = 16840;

// Writes a fresh empty document to `path` (written beside it, then renamed into place, so an
// existing file is replaced whole or not at all).
StoreResult writeEmptyDocument(const QString& path);

} // namespace tunola
