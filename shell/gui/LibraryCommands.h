#pragma once

#include "shell/core/AppPaths.h"
#include "shell/core/DocLibrary.h"

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

// The document library as the main window offers it: the library window, "Save to Score Library",
// and, for a portable program, Save into the library with the fonts the score uses carried along.
// The main window makes one and wires its menu items to it.
namespace tunola {

class DocumentSet;
class DocumentUi;
class Language;
class fontfile;

struct LibraryCommandParts {
    QWidget* window = nullptr;
    DocumentSet* documents = nullptr;
    DocumentUi* ui = nullptr;
    const Language* lang = nullptr;
    AppPaths paths;
};

class LibraryCommands : public QObject {
    Q_OBJECT
public:
    // Sets the documents' portable mode and their library hooks.
    LibraryCommands(LibraryCommandParts parts, QObject* parent = nullptr);
    ~LibraryCommands() override;

    // Shows the library window: the path of the library document chosen, "open" for the ordinary
    // open dialog, or empty.
    QString choose();
    // Registers a file just saved into the library (`udiskSave`).
    void registerFile(const QString& path);

    DocLibrary& library() { return m_library; }

private:
    const fontfile& systemFonts();

    LibraryCommandParts m_parts;
    DocLibrary m_library;
    std::unique_ptr<fontfile> m_systemFonts;
};

} // namespace tunola
