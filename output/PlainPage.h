#pragma once

namespace tunola {

class DrawContext;
class Document;

// Draws one page of a document for the exports through the page renderer (`printdata`): records
// in top-to-bottom order, replayed from their draw lists or laid out. The layout is stored in the
// working copy unless `keepDrawLists` is off (a document that is thrown away after the export).
void drawPagePlain(DrawContext& dc, Document& doc, int page, bool keepDrawLists = true);

} // namespace tunola
