#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The File menu's "Import MusicXML..." and "Export MusicXML...". The main window makes one and
// wires its menu items to it; what only the main window can do (open a new tab, show the pages
// again) it passes in.
namespace tunola {

class Document;
class DocumentSet;
class DocumentUi;
class FrmMusicXmlLoad;
class Language;

struct MusicXmlCommandParts {
    QWidget* window = nullptr;
    DocumentSet* documents = nullptr;
    DocumentUi* ui = nullptr;
    const Language* lang = nullptr;
    QString interfaceFont; // lyric and title-block fonts of imported scores
    QString titleFont;
    QString programFolder; // holds the module that unpacks compressed files
    std::function<Document&()> newDocument; // a new untitled document, shown
    std::function<void()> documentFilled; // the new document got its pages: show them
    std::function<void()> done; // back to the page
};

class MusicXmlCommands : public QObject {
    Q_OBJECT
public:
    MusicXmlCommands(MusicXmlCommandParts parts, QObject* parent = nullptr);

    // The import dialog; the chosen voices become a new document.
    void importFile();
    // The current document to a .musicxml file chosen in the save dialog.
    void exportFile();

    // When set, called with the import dialog instead of showing it modally (tests drive it).
    std::function<void(FrmMusicXmlLoad&)> dialogOpened;
    // When set, receives messages instead of the message window (tests read them).
    std::function<void(const QString& caption, const QString& body)> told;

private:
    void tell(const QString& caption, const QString& body);

    MusicXmlCommandParts m_parts;
};

} // namespace tunola
