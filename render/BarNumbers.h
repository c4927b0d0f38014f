#pragma once

#include <QString>

// Bar numbering across pages. Every page keeps its own bar count in a bar-count record ("BC"), so
// the first bar of a page can be numbered without laying out the pages before it.
namespace tunola {

class Document;

// `GetStrBar`: the bars one note record holds. A bar counts when a bar line follows at least one note
// since the previous counted bar line; the "note seen" state runs on across voice lines, and the
// record's count is that of its busiest voice, so parallel voices count once. A bar not closed by a
// bar line does not count. An `exp` whose item 1 is "0" keeps the record out of counting.
int GetStrBar(const QString& noteText, const QString& exp);

// `GetPageBar`: the bars of all note records of a page (hidden layers included, so that hiding a
// layer never renumbers later pages).
int GetPageBar(Document& doc, int page);

// `CountBar`: rebuilds the bar-count record of every page from its note records. Run after a
// document is loaded. False when the store refused a step.
bool CountBar(Document& doc);

// Rewrites the bar-count record of every page with the current bar-number font, size and border
// flag, keeping the stored counts (after the bar-number settings are confirmed).
bool RestyleBarCounts(Document& doc, bool border);

} // namespace tunola
