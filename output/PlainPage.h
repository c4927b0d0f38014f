#pragma once

namespace tunola {

class DrawContext;
class Document;

// Draws one page of a document for the command line exports through the page renderer
// (`printdata`): records in top-to-bottom order, replayed from their draw lists or laid out, with
// the results stored in the working copy.
void drawPagePlain(DrawContext& dc, Document& doc, int page);

} // namespace tunola
