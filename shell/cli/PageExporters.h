#pragma once

#include "shell/cli/Exporters.h"

// Pictures of pages from the command line: one page as PNG, JPEG, BMP, GIF, SVG or EMF (`--page`,
// `--zoom`; EMF always at 100 %), or every page as PDF.
namespace tunola::cli {

// The picture exporter for one type: ".png", ".jpg", ".bmp" or ".gif". The type is fixed here
// because the command line hands over a temporary file name whose suffix says nothing.
ExportFunction pagePictureExporter(const QString& extension);
StoreResult exportPageSvg(Document& doc, const ExportOptions& options, const QString& path);
StoreResult exportPageEmf(Document& doc, const ExportOptions& options, const QString& path);
StoreResult exportPdf(Document& doc, const ExportOptions& options, const QString& path);

} // namespace tunola::cli
