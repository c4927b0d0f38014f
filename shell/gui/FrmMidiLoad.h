#pragma once

#include "music/MidiImport.h"
#include "music/MidiScore.h"

#include <QDialog>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tunola {

class DocumentUi;
class Language;

// What the import dialog keeps between openings while the program runs: its check boxes and the
// file last chosen. The combo boxes start afresh every time.
struct MidiLoadMemory {
    bool fixBars = false;
    bool useTies = false;
    bool ignoreChords = false;
    bool ignoreRests = false;
    QString file;
};

// The MIDI import dialog: choose a file, see its tracks, tick the ones to import, set the time
// signature, the transposition and how notes are written, then import into a new document.
class FrmMidiLoad : public QDialog {
    Q_OBJECT
public:
    // `load` makes the new document from the chosen tracks (LoadMidiData).
    using Load = std::function<void(const std::vector<MidiTrackText>& tracks, const MidiScoreLayout& layout)>;

    FrmMidiLoad(const Language& lang, DocumentUi& ui, MidiLoadMemory& memory, AccidentalPreference preference,
        Load load, QWidget* parent = nullptr);

    // "OpenMIDIFile": the open dialog, then the file's tracks.
    void chooseFile();
    // Reads `path` with the provisional 4/4 and lists its tracks; false (and an empty list) when it
    // cannot be read.
    bool openFile(const QString& path);
    // "Apply": imports the ticked tracks with the settings shown. False when nothing was imported.
    bool apply();

    // The settings as the controls show them.
    MidiImportSettings settings() const;
    MidiScoreLayout layout() const;

    QComboBox* beatsBox() const { return m_beats; }
    QComboBox* beatNoteBox() const { return m_beatNote; }
    QComboBox* amountBox() const { return m_amount; }
    QComboBox* keyBox() const { return m_key; }
    QComboBox* barsBox() const { return m_bars; }
    QRadioButton* upButton() const { return m_up; }
    QRadioButton* downButton() const { return m_down; }
    QCheckBox* fixBarsBox() const { return m_fixBars; }
    QCheckBox* tiesBox() const { return m_ties; }
    QCheckBox* ignoreChordsBox() const { return m_ignoreChords; }
    QCheckBox* ignoreRestsBox() const { return m_ignoreRests; }
    QListWidget* trackList() const { return m_list; }
    QLabel* fileLabel() const { return m_fileLabel; }

private:
    void remember();
    QString trackCaption(int index, const MidiTrackText& t) const;

    const Language& m_lang;
    DocumentUi& m_ui;
    MidiLoadMemory& m_memory;
    AccidentalPreference m_preference;
    Load m_load;
    QComboBox* m_beats;
    QComboBox* m_beatNote;
    QComboBox* m_amount;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QComboBox* m_key;
    QCheckBox* m_fixBars;
    QComboBox* m_bars;
    QCheckBox* m_ties;
    QCheckBox* m_ignoreChords;
    QCheckBox* m_ignoreRests;
    QLabel* m_fileLabel;
    QListWidget* m_list;
};

} // namespace tunola
