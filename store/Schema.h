#pragma once

// The tables of a document database. Positions are REAL (single precision in the program), flags
// are INTEGER 0/1 (any non-zero reads as true), texts are TEXT of any length.
namespace tunola {

// Statements creating the five tables and their indexes, run on an empty file.
extern const char* const kDocumentSchema;

} // namespace tunola
