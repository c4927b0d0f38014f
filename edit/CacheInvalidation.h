#pragma once

#include <QList>

// Which cached drawings go when a record changes. A record's own draw list always goes; so do the
// draw lists of records whose drawing depends on it: pictures drawn over a notation line, the
// notation line above a lyric line (its spacing follows the syllables), the lyric lines under a
// notation line (they are placed under its notes).
namespace tunola {

class Document;

// Roles: 1 a notation line changed, 2 a lyric line changed, 3 a record deleted or moved; any other
// value empties the record's own draw list only. `y` is where the record stands (or stood).
// Returns the records whose draw lists were emptied.
QList<int> EditNeedChg(Document& doc, int role, double y, int bh);

} // namespace tunola
