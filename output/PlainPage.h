#pragma once

namespace tunola {

class DrawContext;
class Document;

// Draws one page of a document in the simplest faithful way: records in top-to-bottom order, each
// replayed from its draw list when it has one, else its text drawn plainly at its box. It stands
// in for the page renderer wherever a page must be drawn before layout is available (the command
// line exports); records are neither laid out nor changed.
void drawPagePlain(DrawContext& dc, Document& doc, int page);

} // namespace tunola
