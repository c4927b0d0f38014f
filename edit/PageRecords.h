#pragma once

#include "store/Record.h"

#include <vector>

namespace tunola {

class Document;

// A line of notes as the editing commands that work on lines and their lyrics see it: a record of
// the notation layer holding notes, not the page's bar-count record.
bool isNotationLine(const Record& r);

// Every record of a page of the working store, in the store's order.
std::vector<Record> recordsOfPage(Document& doc, int page);

} // namespace tunola
