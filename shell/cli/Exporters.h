#pragma once

#include "store/StoreResult.h"

#include <QString>
#include <functional>
#include <vector>

namespace tunola {
class Document;
class PictureAccess;
}

// Output formats of the command line, chosen by the output file's extension. To add a format, write
// a function with the ExportFunction signature and add one line to the table in Exporters.cpp.
namespace tunola::cli {

struct ExportOptions {
    int page = 0; // page index, 0-based (the command line counts from 1)
    double zoom = 1; // zoom factor for picture formats
    // Which picture files the page formats may read (none without it); the outside pictures it
    // met are named by the caller afterwards.
    const PictureAccess* pictures = nullptr;
    QString documentFolder; // the input's folder: pictures kept beside the score
};

// Writes `doc` to `path`. The command line passes a temporary name beside the final file and
// renames it on success, so an exporter may write `path` directly and need not clean up on failure.
using ExportFunction
    = std::function<StoreResult(Document& doc, const ExportOptions& options, const QString& path)>;

struct Exporter {
    QString extension; // lower case, without the dot
    QString description;
    ExportFunction write;
    bool picture = false; // a page picture whose pixel size follows --zoom
};

// The table of known formats.
const std::vector<Exporter>& exporters();

// The exporter for a file name's extension (any letter case), or nullptr.
const Exporter* exporterFor(const QString& fileName);

// The built-in formats.
StoreResult exportDocument(Document& doc, const ExportOptions& options, const QString& path);
StoreResult exportScoreText(Document& doc, const ExportOptions& options, const QString& path);

} // namespace tunola::cli
