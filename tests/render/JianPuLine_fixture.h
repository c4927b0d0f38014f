#pragma once

#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "store/Record.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tunola::testing {

// Loads the notation fonts from the build's program folder once (needs a QGuiApplication, which
// the fixture creates on first use).
void ensureNotationFonts();

// A note record at (1440, 1440) with its right edge at `right`, font "LFMFont" size 16.
Record noteRecord(const QString& text, const QString& exp = {}, double right = 1440 + 9000);

// Renders a record with recording on and returns the draw list.
struct Drawn {
    LineResult result;
    QString drawList;
    QStringList lines(const QString& opcode) const; // the draw list lines with that opcode
};
Drawn renderToDrawList(const Record& rec, const LineEnv& env = {}, const DocSettings& settings = {});

// Renders records onto a white image (page pixels times `zoom`), for looking at.
QImage renderToImage(const std::vector<Record>& records, int widthPx, int heightPx, double zoom = 1,
    const DocSettings& settings = {});

// The records and settings of a score text file (the few tags the pictures need).
struct ScoreFile {
    QString sign;
    std::vector<Record> records;
};
std::optional<ScoreFile> readScoreFile(const QString& path);

// Numeric field `i` of a draw list line.
double field(const QString& line, int i);

} // namespace tunola::testing
