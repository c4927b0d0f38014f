#pragma once

#include "edit/NoteEntry.h"
#include "edit/ShortcutKeys.h"
#include "music/EntryState.h"
#include "music/MidiInput.h"
#include "music/ScoreToMidi.h"
#include "render/DrawContext.h"
#include "shell/core/AppPaths.h"
#include "shell/core/Language.h"
#include "shell/gui/FrmMidiLoad.h"
#include "shell/gui/Recovery.h"
#include "store/DocumentSet.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QTranslator;
class QLabel;
class QListWidget;
class QMenu;

// The editor's main window: menus, the page view with its rulers, the page and layer lists, the
// document tabs and the status line, over the open-document set.
namespace tunola {

class EditingController;
class GuideWindow;
class LibraryCommands;
class LineToolsController;
class PaletteController;
class ToolBarCommands;
class WebScoreCommands;
class NoteEntryController;
class NoteEntryPanel;
class PageViewer;
class PictureConsent;
class PitchPanel;
class PlayBar;
class Sequencer;
class TabStrip;

struct MainWindowOptions {
    // Questions and dialogs; the window makes its own when none is given (tests script them).
    DocumentUi* ui = nullptr;
    // The sequencer of the play bar; FluidSynth when none is given.
    std::function<std::unique_ptr<Sequencer>()> sequencer;
    // Called with the play bar once it started (tests drive it from here instead of its timer).
    std::function<void(PlayBar&)> playBarStarted;
    bool showStartWindow = true; // the start window at first activation
    // The MIDI keyboard's input; the system's (ALSA) when none is given.
    std::function<std::unique_ptr<MidiInput>()> midiInput;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(
        const AppPaths& paths, Language& lang, MainWindowOptions options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start: recovery offer, then the command line's document or an untitled one.
    void startup(const QString& commandLine);
    // A later start's command line, handed over by the single-instance socket.
    void receiveCommandLine(const QString& commandLine);

    // ---- commands (menu items call these; tests too) ----
    void fileNew();
    void fileOpen();
    // The document library's window; a portable program's Open shows it first.
    void fileOpenLibrary();
    void fileSaveToLibrary();
    bool openPath(const QString& path); // a document, a legacy document or a score text
    void fileSave();
    void fileSaveAs();
    void fileClose();
    void fileCloseAll();
    void fileProperties();
    void exportMidi();
    void importMidi(); // the import dialog; the chosen tracks become a new document
    void toggleAccidentalPreference();
    // The MIDI keyboard: the menu item lists what the system has when the menu opens; ticking it
    // opens the first input, removing the tick closes it.
    void refreshMidiKeyboardItem();
    void setMidiKeyboard(bool on);
    bool midiKeyboardOpen() const { return m_midiIn && m_midiIn->isOpen(); }
    // A note from the MIDI keyboard, on this thread.
    void midiKeyboardNote(int code);
    // A button of the note palette, or a key style chosen.
    void notePaletteButton(int button, bool shift);
    void setKeyStyle(KeyStyle style);
    KeyStyle keyStyle() const { return m_keyStyle; }
    ShortcutKeys& shortcutKeys() { return m_shortcuts; }
    // Every note palette button with its shortcut keys, to change them.
    void showShortcutKeys();
    NoteEntryPanel* notePanel() const { return m_notePanel; }
    PitchPanel* pitchPanel() const { return m_pitchPanel; }
    // The entry state as the status line shows it.
    QString entryStatusText() const;
    void playAll();
    // Only the selected records; nothing happens while none is selected.
    void playSelection();
    void instruments();
    void showRecentDocs();
    void zoomIn();
    void zoomOut();
    void zoomAuto();
    void addPage(bool after);
    void deletePage();
    bool exportPage(Document& doc, const QString& type, const QString& path);

    DocumentSet& documents() { return *m_set; }
    PageViewer* pageView() const { return m_view; }
    // The editing side: contexts of the open documents, inline editor, property panel.
    EditingController* editing() const { return m_editing; }
    // Note entry in the inline editor and transposition.
    NoteEntryController* noteEntry() const { return m_noteEntry; }
    LineToolsController* lineTools() const { return m_lineTools; }
    PaletteController* palette() const { return m_palette; }
    WebScoreCommands* webScores() const { return m_web; }
    LibraryCommands* library() const { return m_library; }
    TabStrip* tabStrip() const { return m_tabs; }
    QListWidget* pageList() const { return m_pageList; }
    QListWidget* layerList() const { return m_layerList; }
    QAction* action(const QString& key) const { return m_actions.value(key); }
    const QString& baseCaption() const { return m_baseCaption; }
    const QStringList& recentFiles() const { return m_recent; }
    const AppPaths& paths() const { return m_paths; }
    // The note-entry state of this run: value, octave, sharps or flats.
    EntryState& entryState() { return m_entry; }
    // Writes the recovery manifest of the open documents now.
    void updateRecoveryManifest();

    // What the start offered to recover (shown in the question), for tests.
    QList<RecoveryEntry> recoveredAtStart() const { return m_recovered; }

Q_SIGNALS:
    // Note text from the MIDI keyboard, for the inline editor.
    void noteEntered(const tunola::NoteEntryAction& action);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void play(bool selectionOnly);
    void followLanguageInQtDialogs();
    // The MIDI input, made when the keyboard is first asked about: making it loads the sound module
    // and its sixty libraries, which a start of the editor should not wait for.
    MidiInput* midiInput();
    void buildMenus();
    void buildPanels();
    void wireHooks();
    void retranslate();
    void refreshTabs();
    void refreshPages();
    void refreshRecentMenu();
    void updateStatus();
    void setCaption(const QString& caption);
    void rememberRecent(const QString& path);
    void saveRecentFiles();
    void offerRecovery();
    void newUntitled(bool withProperties);
    void openWithDialog();
    void handleFslfm(const QString& address);
    bool importScoreText(const QString& path, const QByteArray& contents);
    bool openDownloadedScore(const QByteArray& scoreText);
    QString displayName(int docIndex) const;
    QAction* makeAction(const QString& key, std::function<void()> run = {}, const QKeySequence& keys = {});
    void showZoomRefusal(const QString& key);
    // The keyboard belongs to the page: at start and whenever a dialog has closed.
    void focusPage();
    void showAbout();
    void showGuide(const QString& page);
    QString text(const char* key) const { return m_lang.GetLangText(key); }

    AppPaths m_paths;
    Language& m_lang;
    MainWindowOptions m_options;
    std::unique_ptr<DocumentUi> m_ownUi;
    DocumentUi* m_ui = nullptr;
    std::unique_ptr<DocumentSet> m_set;
    RecoveryManifest m_manifest;
    QList<RecoveryEntry> m_recovered;
    QHash<const Document*, QString> m_importedFrom; // score texts opened as new documents
    InterfaceFonts m_fonts;
    QString m_baseCaption;
    // Qt's own texts (file, colour and print dialogs, standard buttons) in the interface language.
    std::unique_ptr<QTranslator> m_qtTexts;
    QString m_qtTextsLocale;
    QStringList m_recent;
    QByteArray m_keysCfg;
    bool m_firstActivation = true;
    bool m_shown = false;
    bool m_ending = false;
    bool m_recoveryFailing = false; // the recovery list could not be written last time

    PageViewer* m_view = nullptr;
    PictureConsent* m_pictureConsent = nullptr;
    EditingController* m_editing = nullptr;
    NoteEntryController* m_noteEntry = nullptr;
    LineToolsController* m_lineTools = nullptr;
    GuideWindow* m_guide = nullptr; // Help > User Guide, made on first use
    PaletteController* m_palette = nullptr;
    LibraryCommands* m_library = nullptr;
    ToolBarCommands* m_toolBar = nullptr;
    WebScoreCommands* m_web = nullptr;
    TabStrip* m_tabs = nullptr;
    QListWidget* m_pageList = nullptr;
    QListWidget* m_layerList = nullptr;
    QLabel* m_statusNote = nullptr;
    QLabel* m_statusOctave = nullptr;
    QLabel* m_statusPage = nullptr;
    QLabel* m_statusZoom = nullptr;
    QMenu* m_fileMenu = nullptr;
    QList<QAction*> m_recentActions;
    QHash<QString, QAction*> m_actions;
    QList<QMenu*> m_menus;
    ScoreToMidi m_conversion;
    EntryState m_entry;
    MidiLoadMemory m_midiMemory;
    ShortcutKeys m_shortcuts;
    KeyStyle m_keyStyle = KeyStyle::NumberKeys;
    std::unique_ptr<MidiInput> m_midiIn;
    NoteEntryPanel* m_notePanel = nullptr;
    PitchPanel* m_pitchPanel = nullptr;
    class QComboBox* m_keyStyleBox = nullptr;
    DrawContext m_measure; // text measuring for the play cursor's slot positions
    bool m_fillingPages = false;
};

} // namespace tunola
