#pragma once

#include <QImage>
#include <QString>

// A small picture of a score's first page and its title, for the start window. The file is read
// into a scratch document of its own; the documents the user has open are not touched.
namespace tunola {

struct ScorePreview {
    QString title; // first line of the title; empty when the file could not be read
    QImage page; // the first page, `width` pixels wide; null when the file could not be read
};

struct ScorePreviewOptions {
    QString workFolder; // a scratch folder is made in it and removed again
    QString emptyDocument; // data.dat
    QString programFolder; // library pictures
    QString interfaceFont;
    int width = 240;
};

ScorePreview makeScorePreview(const QString& path, const ScorePreviewOptions& options);

// The title of a score text from its NAME piece alone (cheap: the examples are listed by it);
// empty when the file is not a score text.
QString scoreTextTitle(const QString& path);

} // namespace tunola
