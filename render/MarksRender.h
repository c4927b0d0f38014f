#pragma once

#include "render/JianPuLine.h"
#include "store/Record.h"

#include <QString>
#include <optional>
#include <vector>

// `TxtToPic2`: draws every record that is not a note record: texts (titles, free text, page numbers,
// dynamics, key signs), lyrics aligned under the notes of a voice, marks (">keyword"), pictures
// (">img") and, on the screen only, group frames.
namespace tunola {

class DrawContext;

struct MarksEnv {
    // The voices of the note record laid out last in this page drawing; empty when none was.
    const std::vector<VoicePlacement>* voices = nullptr;
    QString programFolder; // holds the picture folders "pic" and "wmf"
    QString documentFolder; // the folder of the document's file; empty for one never saved
    int startPage = 1; // number of page index 0, for "%page%"
    int page = 0; // the record's page index
};

struct MarksResult {
    bool boxChanged = false; // x, w or h of the record changed: the caller saves the record
};

// Draws `record` through the primitives of `dc` (recorded when the context records). May move a
// picture onto a note and sets a text record's bottom (and, for aligned lyrics, its left and right)
// from the layout. Never throws; a record that cannot be drawn ends quietly with what was drawn.
MarksResult TxtToPic2(DrawContext& dc, Record& record, const MarksEnv& env);

// The picture file a ">img" text names: kind "3" inside the folder "wmf" of the program folder,
// kind "2" inside "pic", any other kind a full path chosen by the user or, when the name is
// relative, a picture kept beside the score in `documentFolder`. A name of kind 2 or 3, or a
// relative one, that leaves its folder (an absolute path, a drive, a ".." step) is refused:
// nullopt. Backslashes separate folders as forward slashes do. Whether a file may be read at all
// is the drawing context's picture access to decide.
std::optional<QString> pictureFile(
    const QString& programFolder, const QString& imgText, const QString& documentFolder = {});

// Moves a picture box horizontally so that it is centred on the first note whose span holds the
// picture's left edge or lies inside the picture's span. False (box unchanged) when none does.
bool snapPictureToNotes(Record& picture, const std::vector<NotePosition>& notes);

// The voice a record below a note record belongs to: the first whose band ends below the record's
// top, else the last; -1 when there are no voices.
int voiceForRecord(const std::vector<VoicePlacement>& voices, double y);

} // namespace tunola
