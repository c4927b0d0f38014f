#pragma once

#include "store/Record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tunola {

// One line of a font list: a font name and its file.
struct FontLine {
    QString name;
    QString file;
};

// The program's notation fonts, in the order portable start-up installs them.
QStringList programFontNames();

// A font list: "name=file" lines, as in the program's Fonts/info.ini (files
// relative to that folder) or as built from the system's font folders
// (absolute paths).
class fontfile {
public:
    // Loads the list file, creating it with the default lines first when it
    // does not exist. False when the file can neither be created nor read.
    bool loadPathFonts(const QString& listFile);

    // Builds the list of the system's font files: every font file in the
    // given folders (default: the system font folders) is listed, once per
    // family name, when one of its family names is among the installed names
    // (a text of names each enclosed in "|", compared without case).
    void loadSysFonts(const QString& installedNames, const QStringList& folders = {});

    // The file of the last line whose name begins with `name`, compared
    // without case; empty when none.
    QString getPathByName(const QString& name) const;

    // The file of the last line named exactly `name` (without case), else
    // getPathByName's answer. Installing uses this: by prefix, "LFss" would
    // find "LFss_A"'s file in the default list and could never be installed.
    QString fileForFont(const QString& name) const;

    // Makes the font `name` available from the program's copy in `folder`
    // (looked up in this list): not when the name is empty, nor when
    // `installedFile` (the system's current file for it, may be empty) is at
    // least as new as the program's copy. True when the font is among the
    // installed families afterwards.
    bool installFont(const QString& folder, const QString& name, const QString& installedFile) const;

    // Writes the loaded lines back, CR LF terminated.
    bool savePathFonts(const QString& listFile) const;

    const QList<FontLine>& lines() const { return lines_; }
    void setText(const QString& text);
    QString text() const;

private:
    QList<FontLine> lines_;
};

// The six lines a missing Fonts/info.ini is created with.
QString defaultFontListText();

// Registers every font file of `fontsDir` with the application for as long as
// it runs. Gives the family names that were added.
QStringList registerProgramFonts(const QString& fontsDir);

// Start-up from a removable drive: makes the program's notation fonts (in
// the order of programFontNames) available for as long as the program runs,
// each against the system's current file for it, found in `systemFolders`
// (default: the system font folders). Gives the names that are installed
// afterwards.
QStringList installProgramFonts(const QString& programFontsDir, const QStringList& systemFolders = {});

// Installed families, as the text of names each enclosed in "|".
QString installedFontNamesText();

// Whether a family is installed, compared without case.
bool isFontInstalled(const QString& family);

// The installed fonts the text primitive can draw: each family is tried once
// by laying out a space at size 20. Families beginning with "LFNF" are also
// given separately for the notation text box.
struct UsableFonts {
    QStringList all;
    QStringList notationText;
};
UsableFonts usableFonts();
bool canDrawFont(const QString& family);

// The document font check run after a document is opened.
struct FontCheckOptions {
    QString programFontsDir; // the program's Fonts folder (holds info.ini)
    QString interfaceFont; // the "SysFont" of the interface language
    // Whether a family is installed; default: the application's font database.
    std::function<bool(const QString&)> isInstalled;
    // Tries to make a family available; default: fontfile::installFont from
    // the program's list.
    std::function<bool(const QString&)> install;
    // Status message shown around the check ("Msg_FontChecking"); optional.
    std::function<void(bool show)> status;
};

struct FontCheckResult {
    QStringList missing; // each missing name once, in the order met
    QList<int> replaced; // indexes of the records whose font was replaced
    // The missing names each followed by "," (the "OLD" of "Msg_FontReplace").
    QString missingText() const;
};

// Walks `records` in the order of their top edge; every font not installed
// is offered to the installer; fonts still missing are listed once and every
// record using one gets "LFMFont" (note records) or the interface font, and
// is passed to `save`. A failing save ends the check; the records already
// changed stay changed.
FontCheckResult CheckFonts(QList<Record>& records, const FontCheckOptions& options,
    const std::function<bool(const Record&)>& save = {});

// "Msg_FontReplace" with "OLD" replaced by the missing names and "NEW" by nothing.
QString fontReplaceMessage(const QString& templateText, const FontCheckResult& result);

} // namespace tunola
