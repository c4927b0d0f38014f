#pragma once

#include "music/MusicXmlDocument.h"
#include "music/MusicXmlImport.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

namespace tunola {

class DocumentUi;
class Language;

// The MusicXML import dialog: choose a file, see its voices (a part's voices and staves one after
// the other), tick the ones to import and how lines are filled, then import into a new document.
class FrmMusicXmlLoad : public QDialog {
    Q_OBJECT
public:
    // `load` makes the new document; `tell` shows a caption and a body text (already translated).
    using Load = std::function<void(const MusicXmlScore& score, const MusicXmlLayout& layout)>;
    using Tell = std::function<void(const QString& caption, const QString& body)>;

    FrmMusicXmlLoad(const Language& lang, DocumentUi& ui, Load load, Tell tell, QWidget* parent = nullptr);

    // The folder of the module that unpacks compressed files: the program folder. Empty means the
    // folder of the running program.
    void setModuleFolder(const QString& folder) { m_moduleFolder = folder; }

    // "OpenMxlFile": the open dialog, then the file's voices.
    void chooseFile();
    // Reads `path` and lists its voices; false (an empty list and a message saying why) when it
    // cannot be read.
    bool openFile(const QString& path);
    // OK: imports the ticked voices. False when nothing was imported.
    bool apply();

    // What was not carried over, in the interface language; empty when everything was.
    QString droppedSummary() const;

    QListWidget* voiceList() const { return m_list; }
    QCheckBox* fixBarsBox() const { return m_fixBars; }
    QComboBox* barsBox() const { return m_bars; }
    QLabel* fileLabel() const { return m_fileLabel; }

private:
    const Language& m_lang;
    DocumentUi& m_ui;
    Load m_load;
    Tell m_tell;
    std::optional<MusicXmlScore> m_score;
    QString m_path;
    QString m_moduleFolder;
    QLabel* m_fileLabel;
    QListWidget* m_list;
    QCheckBox* m_fixBars;
    QComboBox* m_bars;
};

// The author labels and fonts of an imported title block, from the interface language.
MusicXmlLayout musicXmlLayoutFor(const Language& lang);

} // namespace tunola
