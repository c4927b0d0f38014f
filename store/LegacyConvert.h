#pragma once

#include "store/Record.h"
#include "store/StoreResult.h"

#include <QString>
#include <functional>

// Rebuilding an opened document into the current format: every document that comes from outside is
// copied, field by field, into a fresh copy of the empty document, and the encodings of older
// format versions are translated on the way.
namespace tunola {

// The largest document file opened: a score of a hundred thousand records with their drawings is a
// tenth of it.
inline constexpr qint64 kMaxDocumentBytes = qint64(512) << 20;
// The longest text one record may hold. A page shows a few thousand characters; a longer text only
// makes the layout of its record take minutes and gigabytes.
inline constexpr qsizetype kMaxRecordText = 200000;

struct ConvertOptions {
    // Folder for the two scratch copies ("changSrcdb.tmp", "changTardb.tmp"). Empty: the folder of
    // the working copy (the work folder; the program folder is read-only).
    QString scratchFolder;
    // Screen twips per pixel: the rebuilt voice spacings are stored in pixels.
    double twipsPerPixel = 15;
    // Height in twips of the digit "1" in the record's font; empty uses the store's text measuring.
    std::function<double(const QString& fn, double fs, bool fb, bool fi)> digitHeight;
    // Shows (true) and hides (false) the busy message "Msg_DocConversion".
    std::function<void(bool)> busy;
};

// Converts the working copy `file` in place: scratch copies of it and of `emptyDocument` are made,
// the target is filled from the source and then copied over `file`. A source that is not a
// document, or whose version is not a number or is newer than 6.2, is refused; `file` then holds
// the untouched empty document. `file` must be a working copy, never the user's own file.
StoreResult ChangDB(const QString& file, const QString& emptyDocument, const ConvertOptions& options = {});

// The pieces of the conversion, exposed for the tests and for the import of score texts.

// The current notation text from one of a version below 6: the old sign markers (codes 192/193)
// are dropped and every run of sign characters is wrapped in them again.
QString wrapSignRuns(const QString& datap);

// An old `sign` with one character per setting (no "|"): its first 41 characters, each followed by
// "|". `lineBase` receives the line-spacing base taken from its second character.
QString expandOldSign(const QString& sign, int* lineBase);

// Item 5 of `exp` rebuilt from the tag's characters from the third on: one value per character,
// each followed by "|", in pixels. `digitHeight` is the height of "1" in twips.
QString voiceSpacingFromTag(
    const QString& bak, bool noteLine, int lineBase, double digitHeight, double twipsPerPixel);

} // namespace tunola
