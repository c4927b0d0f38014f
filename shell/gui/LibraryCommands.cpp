#include "shell/gui/LibraryCommands.h"

#include "shell/core/FontFile.h"
#include "shell/core/Language.h"
#include "shell/gui/LibraryWindow.h"
#include "store/DocumentSet.h"
#include "store/DocumentUi.h"

#include <QDateTime>
#include <QDir>

namespace tunola {

LibraryCommands::LibraryCommands(LibraryCommandParts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_library(m_parts.paths.libraryFolder)
{
    DocumentSet& set = *m_parts.documents;
    set.PortableMode = m_parts.paths.portable;
    set.hooks.librarySavePath = [this] { return m_library.newSavePath(QDateTime::currentDateTime()); };
    set.hooks.librarySaved = [this](const QString& path) { registerFile(path); };
}

LibraryCommands::~LibraryCommands() = default;

QString LibraryCommands::choose()
{
    return ShowLibrary(
        m_parts.window, m_library, m_parts.paths.libraryTemplate(), *m_parts.lang, *m_parts.ui);
}

const fontfile& LibraryCommands::systemFonts()
{
    // Reading every system font file takes a moment: once per run, and only when a score uses a
    // font the drive does not carry yet.
    if (!m_systemFonts) {
        m_systemFonts = std::make_unique<fontfile>();
        m_systemFonts->loadSysFonts(installedFontNamesText());
    }
    return *m_systemFonts;
}

void LibraryCommands::registerFile(const QString& path)
{
    DocumentUi& ui = *m_parts.ui;
    ui.showBusy(QStringLiteral("Msg_Saving"));
    LibraryRegistration how;
    if (m_parts.paths.portable) {
        // A score opened on another computer needs its fonts: the drive carries them.
        const QString fontsFolder = QDir(m_parts.paths.programFolder).filePath(QStringLiteral("Fonts"));
        how.savingFont = [&ui, this](const QString& font) {
            // The busy panel shows a text that is no key as it is.
            ui.showBusy(m_parts.lang->GetLangText("Msg_SavingFont").replace(QStringLiteral("[V]"), font));
        };
        how.copyFont = [this, fontsFolder](const QString& font) {
            carryFont(fontsFolder, font, [this]() -> const fontfile& { return systemFonts(); });
        };
    }
    // Registration failures are swallowed: the document itself is saved.
    m_library.udiskSave(path, how);
    ui.showBusy(QString());
}

} // namespace tunola
