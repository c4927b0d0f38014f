#pragma once

#include "render/PageRender.h"

#include <QString>

namespace tunola {

class DrawContext;
class Document;

struct PlainPageOptions {
    // The layout is stored in the working copy unless this is off (a document that is thrown away
    // after the export).
    bool keepDrawLists = true;
    // Where the picture folders ("pic", "wmf") are; without it, library pictures are left out.
    QString programFolder;
    // The folder of the document's file, for pictures kept beside the score.
    QString documentFolder;
    // The layers the page list shows; printing leaves hidden layers out as the screen does.
    LayerSelection layers = kDefaultLayers;
};

// Draws one page of a document for the exports through the page renderer (`printdata`): records
// in top-to-bottom order, replayed from their draw lists or laid out. The result says whether the
// page was drawn completely.
PageResult drawPagePlain(DrawContext& dc, Document& doc, int page, const PlainPageOptions& options = {});

} // namespace tunola
