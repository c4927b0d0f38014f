#pragma once

#include <QString>
#include <cstdint>

namespace tunola {

// Layers of a record (field `t`), in the order of the layer list.
enum Layer : int16_t {
    LayerTitle = 0, // titles and free text, page numbers
    LayerNote = 1, // notation lines (and the per-page bar-count records)
    LayerWord = 2, // lyric lines
    LayerMore = 3, // other marks, lines, pictures
    LayerGroup = 4, // group records: datap lists the members
};

// One row of table `mem`: one object on a page. Positions are twips at zoom 1;
// `w` and `h` are the right and bottom edges, not width and height.
struct Record {
    int32_t bh = 0; // record number, assigned by the store
    int16_t t = 0;
    int16_t p = 0;
    float x = 0, y = 0, w = 0, h = 0;
    QString fn;
    double fs = 0;
    int32_t fc = 0; // 0x00BBGGRR
    bool fb = false, fi = false;
    QString bak;
    QString exp; // comma-separated parameters; empty reads as "0,"
    bool note = false;
    int32_t angle = 0;
    int32_t onlyid = 0;
    QString datap;
    QString draw; // cached draw list; empty = lay out again

    float width() const { return w - x; }
    float height() const { return h - y; }
};

} // namespace tunola
