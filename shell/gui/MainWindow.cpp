/*
 * Builds the main window and routes its commands to the DocumentSet and to helper controllers. The
 * constructor first makes the panels (page view, page and layer lists, tabs, docks and their
 * controllers), then the menus and tool bar that use them, then the set's hooks back into the
 * window, then retranslate, which sets every caption from the key stored on each action, menu and
 * dock. File commands open, import, save and close documents, keep the recent list and record
 * imported sources in m_importedFrom by document address. A recovery manifest is rewritten each
 * second and after file commands, offered at startup and removed on a clean close.
 */
#include "shell/gui/MainWindow.h"

#include "edit/widgets/CaretSignLabel.h"
#include "edit/widgets/FrmQKey.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/NoteEntryPanel.h"
#include "edit/widgets/PitchPanel.h"
#include "edit/widgets/PropertyPanelWidget.h"
#include "edit/widgets/ShortcutKeysWindow.h"
#include "edit/ClipboardCopy.h"
#include "music/DocumentMidi.h"
#include "music/LayoutSlotPositions.h"
#include "music/MidiScore.h"
#include "music/SoundModule.h"
#include "output/EnhMeta.h"
#include "output/PageExport.h"
#include "output/PictureModule.h"
#include "output/PlainPage.h"
#include "render/BarNumbers.h"
#include "shell/core/FontFile.h"
#include "shell/gui/AboutBox.h"
#include "shell/gui/GuideWindow.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/SelectionController.h"
#include "shell/gui/FrmMakeUDisk.h"
#include "shell/gui/LibraryCommands.h"
#include "shell/gui/FrmProperties.h"
#include "shell/gui/FrmRecentDoc.h"
#include "shell/gui/FrmShowMsg.h"
#include "shell/gui/FrmYueQi.h"
#include "shell/gui/LanguageForm.h"
#include "edit/widgets/ToolBoxPanel.h"
#include "shell/gui/LineToolsController.h"
#include "shell/gui/MusicXmlCommands.h"
#include "shell/gui/PaletteController.h"
#include "edit/widgets/SymbolPalettePanel.h"
#include "shell/gui/NoteEntryController.h"
#include "shell/gui/PageView.h"
#include "shell/gui/PictureConsent.h"
#include "shell/gui/PlayBar.h"
#include "shell/gui/LayoutCommands.h"
#include "shell/gui/PrintCommands.h"
#include "shell/gui/QtDocumentUi.h"
#include "shell/gui/ScorePreview.h"
#include "shell/gui/TabStrip.h"
#include "shell/gui/ToolBarCommands.h"
#include "shell/gui/WebScoreCommands.h"
#include "shell/core/StartRequest.h"
#include "store/ClsDB.h"
#include "store/RecentFiles.h"
#include "store/Selection.h"
#include "store/ScoreText.h"

#include <QAction>
#include <QLibraryInfo>
#include <QTranslator>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tunola {

namespace {

    constexpr double kTwipsPerPixel = 15;

    // Tells database documents from score texts by their first 16 bytes, the SQLite header with
    // its closing zero byte. A file that cannot be opened, or is shorter, counts as no database,
    // so openPath tries it as text.
    bool isDatabaseFile(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        return f.read(16) == QByteArray("SQLite format 3\0", 16);
    }

    // Zoom icons drawn here: the platform's icon theme is often missing (and never has "fit").
    QIcon zoomIcon(int kind)
    {
        QIcon icon;
        // Each icon gets a 20 and a 40 pixel image so it stays sharp at double scale; every
        // coordinate is in 20-pixel units multiplied by u.
        for (int size : { 20, 40 }) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            const double u = size / 20.0;
            p.setPen(QPen(QColor(0x33, 0x44, 0x55), 1.8 * u));
            p.setBrush(QColor(0xe8, 0xf1, 0xfb));
            p.drawEllipse(QPointF(8.5 * u, 8.5 * u), 6 * u, 6 * u);
            p.setPen(QPen(QColor(0x33, 0x44, 0x55), 2.6 * u, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(13 * u, 13 * u), QPointF(18 * u, 18 * u));
            p.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1.8 * u, Qt::SolidLine, Qt::RoundCap));
            // Kind 2 draws a frame for fit-the-page; otherwise a minus bar is drawn, and kind 0
            // adds the upright stroke to make a plus.
            if (kind == 2) {
                p.drawRect(QRectF(5.5 * u, 6 * u, 6 * u, 5 * u));
            } else {
                p.drawLine(QPointF(5.5 * u, 8.5 * u), QPointF(11.5 * u, 8.5 * u));
                if (kind == 0)
                    p.drawLine(QPointF(8.5 * u, 5.5 * u), QPointF(8.5 * u, 11.5 * u));
            }
            p.end();
            icon.addPixmap(pm);
        }
        return icon;
    }

} // namespace

MainWindow::MainWindow(const AppPaths& paths, Language& lang, MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent)
    , m_paths(paths)
    , m_lang(lang)
    , m_options(std::move(options))
    , m_manifest(paths.workFolder)
{
    // A DocumentUi given in the options, as tests pass one, is used as it is; otherwise the window
    // makes and owns a QtDocumentUi. m_ui must be set here, before the DocumentSet that takes it
    // by reference.
    if (m_options.ui) {
        m_ui = m_options.ui;
    } else {
        m_ownUi = std::make_unique<QtDocumentUi>(m_lang, this);
        m_ui = m_ownUi.get();
    }
    m_set = std::make_unique<DocumentSet>(m_paths.workFolder, m_paths.emptyDocument(), *m_ui);
    m_fonts = chooseInterfaceFonts(
        m_lang, installedFontNamesText(), startupFallbackFont(installedFontNamesText()));
    m_set->systemFont = m_fonts.system;

    // The caption fixed at start: program name, version and edition.
    const QString edition = m_paths.portable ? QStringLiteral("UNET") : QStringLiteral("NET");
    // Example: a portable run puts "UNET" after the translated "Ver", then a space and the
    // version, then the language's text for the key "[UNET]".
    m_baseCaption = text("TUNOLA") + QStringLiteral(" - ") + text("Ver") + edition + QStringLiteral(" ")
        + QStringLiteral(TUNOLA_VERSION) + m_lang.GetLangText(u'[' + edition + u']');
    m_set->appCaption = m_baseCaption;
    setWindowTitle(m_baseCaption);

    // The recent list is read once here; later changes are written at once by saveRecentFiles.
    m_recent = readRecentFiles(m_paths.recentFiles());
    QFile keys(m_paths.keysFile());
    // A missing or unreadable keys file leaves m_keysCfg empty, which closeEvent checks before
    // writing a file at the end.
    if (keys.open(QIODevice::ReadOnly))
        m_keysCfg = keys.readAll();
    // A damaged or foreign file leaves the table empty rather than binding stray buttons.
    m_shortcuts.load(m_keysCfg);

    // The order matters. buildMenus uses the view, controllers and docks that buildPanels makes,
    // and wireHooks calls into both. retranslate needs every menu, dock and helper to exist
    // already.
    buildPanels();
    buildMenus();
    wireHooks();
    retranslate();
    resize(1280, 860);

    // The manifest follows the documents' modified flags; edits come from many places, so it is
    // simply refreshed now and then (it is a few lines).
    auto* manifestTimer = new QTimer(this);
    // Rewritten every second; once closeEvent has set m_ending, updateRecoveryManifest writes
    // nothing more.
    manifestTimer->setInterval(1000);
    connect(manifestTimer, &QTimer::timeout, this, &MainWindow::updateRecoveryManifest);
    manifestTimer->start();
}

MainWindow::~MainWindow()
{
    // No note may arrive for a window that is going.
    if (m_midiIn)
        m_midiIn->close();
    // Hooks point into this window's widgets: no document command may call them any more.
    m_set->hooks = {};
    // The editing side watches the editor's focus, which the closing window still moves about after
    // the documents are gone: it goes first.
    delete m_noteEntry;
    // m_noteEntry holds a reference to the editing controller, so it is deleted first.
    delete m_editing;
}

QAction* MainWindow::makeAction(const QString& key, std::function<void()> run, const QKeySequence& keys)
{
    // Actions are made without text: the key is stored on the action and becomes its text in
    // retranslate.
    auto* a = new QAction(this);
    a->setProperty(captionKeyProperty, key);
    if (!keys.isEmpty())
        a->setShortcut(keys);
    // An empty run leaves the action disabled, as it does for the view settings items and
    // Tip_Home.
    if (run)
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    else
        a->setEnabled(false); // a command of the editing tools, not built yet
    // Stored by key so that action(key) finds it for the tool bar, the palette and the selection
    // pop-up.
    m_actions.insert(key, a);
    return a;
}

void MainWindow::buildMenus()
{
    const auto menu = [this](const char* key) {
        // Menus start untitled; the key property and m_menus let retranslate set their titles.
        QMenu* m = menuBar()->addMenu(QString());
        m->setProperty(captionKeyProperty, QString::fromLatin1(key));
        m_menus << m;
        return m;
    };
    // File
    m_fileMenu = menu("File(&F)");
    QStyle* st = style();
    QAction* aNew = makeAction(
        QStringLiteral("New(&N)..."), [this] { fileNew(); }, QKeySequence::New);
    aNew->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    QAction* aOpen = makeAction(
        QStringLiteral("Open(&O)..."), [this] { fileOpen(); }, QKeySequence::Open);
    aOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    QAction* aSave = makeAction(
        QStringLiteral("Save(&S)..."), [this] { fileSave(); }, QKeySequence::Save);
    aSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    m_fileMenu->addActions({ aNew, aOpen, aSave });
    m_fileMenu->addAction(makeAction(
        QStringLiteral("SaveAs(&A)..."), [this] { fileSaveAs(); }, QKeySequence::SaveAs));
    // Kept in m_library for fileOpenLibrary, which asks it for the user's choice.
    m_library = new LibraryCommands({ this, m_set.get(), m_ui, &m_lang, m_paths }, this);
    m_fileMenu->addAction(makeAction(QStringLiteral("OpenDBLFFile"), [this] { fileOpenLibrary(); }));
    m_fileMenu->addAction(makeAction(QStringLiteral("SaveToLibrary"), [this] { fileSaveToLibrary(); }));
    m_fileMenu->addAction(makeAction(
        QStringLiteral("CloseCurDoc"), [this] { fileClose(); }, QKeySequence::Close));
    m_fileMenu->addAction(makeAction(QStringLiteral("CloseAllDoc"), [this] { fileCloseAll(); }));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(makeAction(QStringLiteral("Properties..."), [this] { fileProperties(); }));
    m_fileMenu->addAction(makeAction(QStringLiteral("ExportMIDfile"), [this] { exportMidi(); }));
    m_fileMenu->addAction(makeAction(
        QStringLiteral("ImportMIDI(&M)..."), [this] { importMidi(); }, QKeySequence(Qt::CTRL | Qt::Key_M)));
    auto* musicXml = new MusicXmlCommands(
        MusicXmlCommandParts { this, m_set.get(), m_ui, &m_lang, m_fonts.system, m_fonts.title,
            m_paths.programFolder,
            [this]() -> Document& {
                // The importer's new-document callback: a fresh untitled document becomes current
                // and is returned to be filled.
                newUntitled(false);
                return m_set->current();
            },
            [this] {
                // Run after a MusicXML import. It goes back to the first page, rebuilds the page
                // list, and fits and redraws the view.
                m_set->selectPage(0);
                refreshPages();
                m_view->zoomAuto();
                m_view->redraw();
                // A new score that exists nowhere else yet: closing it asks to save.
                m_set->markModified();
                updateRecoveryManifest();
            },
            [this] { focusPage(); } },
        this);
    musicXml->setObjectName(QStringLiteral("MusicXmlCommands"));
    m_fileMenu->addAction(makeAction(QStringLiteral("ImportMusicXML..."), [musicXml] { musicXml->importFile(); }));
    m_fileMenu->addAction(makeAction(QStringLiteral("ExportMusicXML..."), [musicXml] { musicXml->exportFile(); }));
    // PrintCommands takes the view, page list and tab strip made in buildPanels, one more reason
    // the panels are built first.
    auto* printing
        = new PrintCommands(PrintCommandParts { this, m_set.get(), m_view, m_pageList, m_tabs, m_ui, &m_lang,
                                m_paths.workFolder, m_paths.programFolder, m_fonts.system, m_paths.configFolder },
            this);
    printing->setObjectName(QStringLiteral("PrintCommands"));
    m_fileMenu->addAction(makeAction(
        QStringLiteral("Print..."), [printing] { printing->print(); }, QKeySequence::Print));
    m_fileMenu->addAction(makeAction(QStringLiteral("Preview..."), [printing] { printing->preview(); }));
    m_fileMenu->addSeparator();
    // Five fixed slots for recent files. refreshRecentMenu gives each its text and path and hides
    // those without a path; triggering one opens the stored path.
    for (int i = 0; i < 5; ++i) {
        auto* a = new QAction(this);
        connect(a, &QAction::triggered, this, [this, a] { openPath(a->data().toString()); });
        m_recentActions << a;
        m_fileMenu->addAction(a);
    }
    m_fileMenu->addAction(makeAction(QStringLiteral("RecentDocs..."), [this] { showRecentDocs(); }));
    m_fileMenu->addSeparator();
    // The web commands make their menu items through makeAction, so retranslate covers them too. A
    // downloaded score goes to openDownloadedScore, and the current document is passed as null
    // when none is open.
    m_web = new WebScoreCommands(
        WebScoreParts { this, &m_lang, m_ui, m_paths.configFolder,
            [this](const QString& key, std::function<void()> run, const QKeySequence& keys) {
                return makeAction(key, std::move(run), keys);
            },
            [this](const QByteArray& scoreText) { return openDownloadedScore(scoreText); },
            [this]() -> Document* { return m_set->hasCurrent() ? &m_set->current() : nullptr; },
            [this](const QString& line) { statusBar()->showMessage(line); } },
        this);
    m_web->setObjectName(QStringLiteral("WebScoreCommands"));
    m_web->addFileItems(m_fileMenu);
    m_fileMenu->addAction(
        makeAction(QStringLiteral("MakeUDisk"), [this] { showDriveMaker(this, m_paths.programFolder, m_lang); }));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(makeAction(
        QStringLiteral("Exit(&X)"), [this] { close(); }, QKeySequence::Quit));

    // Edit
    QMenu* edit = menu("Edit(&E)");
    QAction* aUndo = makeAction(
        QStringLiteral("Undo(&Z)"), [this] { m_editing->undo(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Ctrl+R as the menu names it; Ctrl+Shift+Z as redo is known elsewhere (Ctrl+Y plays the selection).
    QAction* aRedo = makeAction(
        QStringLiteral("Redo(&R)"), [this] { m_editing->redo(); }, QKeySequence(Qt::CTRL | Qt::Key_R));
    // setShortcuts replaces the single shortcut makeAction set, so both key combinations redo.
    aRedo->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    aUndo->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    aRedo->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    edit->addActions({ aUndo, aRedo });
    edit->addAction(makeAction(QStringLiteral("History ..."), [this] { m_editing->history(); }));
    edit->addSeparator();
    QAction* aEditRecord = makeAction(QStringLiteral("Edit"), [this] { m_editing->editRecord(); });
    edit->addAction(aEditRecord);
    // The selection tools belong to the editing controller made in buildPanels; the cut, copy,
    // paste and group items call them directly.
    SelectionController* sel = m_editing->selectionTools();
    QAction* aCut = makeAction(QStringLiteral("Cut"), [sel] { sel->cut(); }, QKeySequence::Cut);
    QAction* aCopy = makeAction(QStringLiteral("Copy"), [sel] { sel->copy(); }, QKeySequence::Copy);
    QAction* aPaste = makeAction(QStringLiteral("Paste"), [sel] { sel->paste(); }, QKeySequence::Paste);
    edit->addActions({ aCut, aCopy, aPaste });
    QAction* aDelete = makeAction(
        QStringLiteral("Delete"), [this] { m_editing->deleteRecords(); }, QKeySequence::Delete);
    edit->addAction(aDelete);
    QAction* aClear = makeAction(QStringLiteral("Clear"), [this] { m_editing->clearLayer(); });
    edit->addAction(aClear);
    QAction* aCopy2CB = makeAction(
        QStringLiteral("Copy2CB"), [sel] { sel->copyPicture(); }, QKeySequence(Qt::CTRL | Qt::Key_B));
    QAction* aVoiceCopy = makeAction(QStringLiteral("VoiceCopy"), [sel] { sel->voiceCopy(); });
    edit->addActions({ aCopy2CB, aVoiceCopy });
    edit->addAction(makeAction(
        QStringLiteral("SelectAll(&A)"), [sel] { sel->selectAll(); }, QKeySequence::SelectAll));
    edit->addAction(makeAction(
        QStringLiteral("LyricsUnderLine"), [this] { m_editing->lyricsUnderLine(); }, QKeySequence(Qt::CTRL | Qt::Key_L)));
    edit->addSeparator();
    QAction* aGroup = makeAction(QStringLiteral("MakeGroup"), [sel] { sel->makeGroup(); });
    QAction* aUngroup = makeAction(QStringLiteral("DelGroup"), [sel] { sel->delGroup(); });
    edit->addActions({ aGroup, aUngroup });
    // Checked each time the Edit menu opens: DelGroup works only with a group selected in an open,
    // unlocked document.
    connect(edit, &QMenu::aboutToShow, this, [this, sel, aUngroup] {
        aUngroup->setEnabled(sel->hasGroupSelected() && m_set->hasCurrent() && !m_set->current().settings().locked);
    });
    QAction* aRecordPros = makeAction(QStringLiteral("RecordPros..."), [this] {
        // The dock is found by the object name buildPanels gave it; a closed one is shown and
        // brought to the front.
        if (auto* dock = findChild<QDockWidget*>(QStringLiteral("RecordPros..."))) {
            dock->show();
            dock->raise();
        }
    });
    edit->addAction(aRecordPros);
    connect(sel, &SelectionController::pageChosen, this, [this](int page) { m_pageList->setCurrentRow(page); });
    edit->addSeparator();
    edit->addAction(makeAction(QStringLiteral("FontColor..."), [this] { m_editing->chooseFontColour(); }));
    edit->addAction(makeAction(QStringLiteral("BackColor..."), [this] { m_editing->chooseBackColour(); }));
    m_editing->setActions(aUndo, aRedo, aEditRecord, aDelete, aClear);
    auto* layout = new LayoutCommands(
        LayoutCommandParts { this, m_set.get(), m_view, m_editing, m_ui, m_paths.programFolder, m_fonts.system,
            [this](const QString& key, std::function<void()> run, const QKeySequence& keys) {
                return makeAction(key, std::move(run), keys);
            },
            [this] {
                // Run by the layout commands after they change pages: the set's page list is
                // rebuilt from page 0 and shown again.
                m_set->UpdatePageLst(0);
                refreshPages();
            } },
        this);
    layout->setObjectName(QStringLiteral("LayoutCommands"));
    layout->addEditItems(edit);
    edit->addSeparator();
    // The transpose submenu is placed here, before the line-tool items, so it comes first among
    // them; its own items are added below.
    QMenu* transposeMenu = edit->addMenu(QString());
    transposeMenu->setProperty(captionKeyProperty, QStringLiteral("PitchChgWin"));
    m_menus << transposeMenu;
    m_lineTools->addEditItems(edit, [this](const QString& key, std::function<void()> run, const QKeySequence& keys) {
        return makeAction(key, std::move(run), keys);
    });
    transposeMenu->addAction(makeAction(QStringLiteral("Transpose..."), [this] {
        m_noteEntry->transposeDialog();
        focusPage();
    }));
    QAction* aPitchUp = makeAction(QStringLiteral("PitchUp12"), [this] { m_noteEntry->transpose(12); });
    QAction* aPitchDown = makeAction(QStringLiteral("PitchDown12"), [this] { m_noteEntry->transpose(-12); });
    transposeMenu->addActions({ aPitchUp, aPitchDown });
    // The selection pop-up takes these in order, with nullptr between groups. The two settings
    // items are looked up by key here, so one not made by this point is not found.
    sel->setPopupActions({ aEditRecord, nullptr, aCut, aCopy, aCopy2CB, aVoiceCopy, aPaste, aDelete, nullptr,
        aGroup, aUngroup, nullptr, aPitchUp, aPitchDown, nullptr, action(QStringLiteral("DisBracesSettings")),
        action(QStringLiteral("LineSettings")), nullptr, aRecordPros });

    // View
    QMenu* view = menu("View(&V)");
    // Makes a checkable View item whose toggled signal runs apply. The run lambda is empty but not
    // null, so makeAction leaves the item enabled. The check state is set before connect, so apply
    // does not run for the starting value.
    const auto toggle = [this, view](const char* key, bool on, std::function<void(bool)> apply) {
        QAction* a = makeAction(QString::fromLatin1(key), [] {});
        a->setCheckable(true);
        a->setChecked(on);
        connect(a, &QAction::toggled, this, [apply = std::move(apply)](bool v) { apply(v); });
        view->addAction(a);
    };
    // The frame flag lives in the current document's settings; with no document open, the toggle
    // changes only the check mark.
    toggle("ShowFrame", true, [this](bool on) {
        if (m_set->hasCurrent()) {
            m_set->current().settings().showFrame = on;
            m_view->redraw();
        }
    });
    toggle("ShowGrid", false, [this](bool on) {
        m_view->showGrid = on;
        m_view->redraw();
    });
    toggle("ShowRowNum", false, [this](bool on) {
        m_view->showRowNumbers = on;
        m_view->redraw();
    });
    // This one starts from the view's own flag, while the others start from fixed values.
    toggle("ShowBarLengths", m_view->showBarLengths, [this](bool on) {
        m_view->showBarLengths = on;
        m_view->redraw();
    });
    toggle("ShowRuler", true, [this](bool on) {
        m_view->showRuler = on;
        m_view->layoutRulers();
    });
    view->addSeparator();
    QAction* zin = makeAction(
        QStringLiteral("Tip_ZoomIn"), [this] { zoomIn(); }, QKeySequence::ZoomIn);
    zin->setIcon(zoomIcon(0));
    QAction* zout = makeAction(
        QStringLiteral("Tip_ZoomOut"), [this] { zoomOut(); }, QKeySequence::ZoomOut);
    zout->setIcon(zoomIcon(1));
    QAction* zauto = makeAction(QStringLiteral("Tip_ZoomAuto"), [this] { m_view->zoomWholePage(); });
    zauto->setIcon(zoomIcon(2));
    view->addActions({ zin, zout, zauto });
    view->addSeparator();
    // No run function is given, so these items stay disabled.
    view->addAction(makeAction(QStringLiteral("FrameRulerSettings")));
    view->addAction(makeAction(QStringLiteral("GridSetting")));
    view->addAction(makeAction(QStringLiteral("BarNumSetting")));
    // Every panel can be closed with its ×: here is where it comes back.
    view->addSeparator();
    // Every dock made in buildPanels, the note palette included, gets its show and hide item here.
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        view->addAction(dock->toggleViewAction());

    // Insert
    QMenu* insert = menu("Insert(&I)");
    insert->addAction(makeAction(QStringLiteral("Tip_AddPage1"), [this] { addPage(true); }));
    insert->addAction(makeAction(QStringLiteral("Tip_AddPage2"), [this] { addPage(false); }));
    insert->addAction(makeAction(QStringLiteral("Tip_DelPage"), [this] { deletePage(); }));
    insert->addSeparator();
    layout->addInsertItems(insert);
    insert->addSeparator();
    insert->addAction(makeAction(
        QStringLiteral("SplSymbol(&U)"),
        [this] {
            auto* dock = findChild<QDockWidget*>(QStringLiteral("SplSymbol(&U)"));
            if (!dock)
                return;
            // A dock tabbed behind another is visible but has an empty visible region; in that
            // case Ctrl+U raises it instead of hiding it.
            const bool inSight = dock->isVisible() && !dock->visibleRegion().isEmpty();
            dock->setVisible(!inSight);
            if (!inSight)
                dock->raise();
        },
        QKeySequence(Qt::CTRL | Qt::Key_U)));
    insert->addAction(makeAction(
        QStringLiteral("FontSplSymbol(&U)"), [this] { m_palette->buttonPressed(22); },
        QKeySequence(Qt::CTRL | Qt::Key_G)));

    // Option
    QMenu* option = menu("Option(&O)");
    QMenu* languages = option->addMenu(QString());
    languages->setProperty(captionKeyProperty, QStringLiteral("Language"));
    m_menus << languages;
    // One item for each installed language found in the program folder.
    for (const InstalledLanguage& l : installedLanguages(m_paths.programFolder)) {
        QAction* a = languages->addAction(l.name);
        connect(a, &QAction::triggered, this, [this, file = l.file] {
            // The choice is the user's setting: it goes to the configuration folder, never into
            // the program folder.
            QFile::remove(m_paths.configFolder + QStringLiteral("/language.ini"));
            // The old file is removed first because QFile::copy does not overwrite. A failed copy
            // leaves the running language unchanged.
            if (!QFile::copy(file, m_paths.configFolder + QStringLiteral("/language.ini")))
                return;
            QFile f(file);
            // The untitled name depends on the language, so the old name is kept to rename open
            // untitled documents once the new texts are loaded.
            const QString untitledBefore = m_set->untitled();
            if (f.open(QIODevice::ReadOnly))
                m_lang.loadFromText(decodeLanguageFile(f.readAll()));
            m_set->renameUntitled(untitledBefore);
            retranslate();
            m_set->statuchg();
            refreshPages();
        });
    }
    // Its caption names what choosing it does: write flats while sharps are written, and back.
    option->addAction(makeAction(QStringLiteral("ReduceSemitone"), [this] { toggleAccidentalPreference(); }));
    QAction* midiKeyboard = makeAction(QStringLiteral("MidiKB"), [] {});
    // Checkable. setMidiKeyboard unchecks it again when no port opens, and refreshMidiKeyboardItem
    // sets its text each time the Option menu opens.
    midiKeyboard->setCheckable(true);
    connect(midiKeyboard, &QAction::triggered, this, [this](bool on) { setMidiKeyboard(on); });
    option->addAction(midiKeyboard);
    connect(option, &QMenu::aboutToShow, this, &MainWindow::refreshMidiKeyboardItem);
    option->addAction(
        makeAction(QStringLiteral("IMSwitch"), [this] { setKeyStyle(KeyStyle((int(m_keyStyle) + 1) % 3)); }));
    option->addAction(makeAction(QStringLiteral("ShortcutKeys"), [this] { showShortcutKeys(); }));
    option->addAction(makeAction(QStringLiteral("NoteSetup"), [layout] { layout->noteWidths(); }));
    m_web->addOptionItems(option);
    layout->addOptionItems(option);

    // Play
    QMenu* play = menu("Play(&P)");
    QAction* aPlay = makeAction(
        QStringLiteral("PlayAll(&P)"), [this] { playAll(); }, QKeySequence(Qt::CTRL | Qt::Key_T));
    aPlay->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    play->addAction(aPlay);
    play->addAction(
        makeAction(QStringLiteral("PlaySel(&E)"), [this] { playSelection(); }, QKeySequence(Qt::CTRL | Qt::Key_Y)));
    play->addSeparator();
    play->addAction(makeAction(QStringLiteral("Instrumentsettings..."), [this] { instruments(); }));

    // Help
    QMenu* help = menu("Help(&H)");
    help->addAction(makeAction(QStringLiteral("UserGuide"), [this] { showGuide(QString()); }, QKeySequence::HelpContents));
    help->addAction(makeAction(QStringLiteral("CodeReference"), [this] { showGuide(QStringLiteral("codes.md")); }));
    help->addAction(makeAction(QStringLiteral("HelpExamples"), [this] { showRecentDocs(); }));
    help->addSeparator();
    help->addAction(makeAction(QStringLiteral("Tip_Home")));
    help->addSeparator();
    help->addAction(makeAction(QStringLiteral("AboutTunola"), [this] { showAbout(); }));

    // Tool bar
    QToolBar* bar = addToolBar(QStringLiteral("main"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    // The tool bar is fixed in place, and its buttons take no focus, so typed keys stay with the
    // page.
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    // ToolBarCommands finds its actions by key and redraws the current page through this callback.
    // It refreshes whenever the editing controller reports changed actions.
    m_toolBar = new ToolBarCommands(
        ToolBarParts { this, m_set.get(), m_editing, &m_lang, [this](const QString& key) { return action(key); },
            [this] {
                if (m_set->hasCurrent())
                    m_view->drawPage(m_set->current(), m_set->current().CurPage);
            } },
        bar, this);
    connect(m_editing, &EditingController::actionsUpdated, m_toolBar, &ToolBarCommands::refresh);
    for (QWidget* b : bar->findChildren<QToolButton*>())
        b->setFocusPolicy(Qt::NoFocus);
    bar->setProperty(captionKeyProperty, QStringLiteral("ToolBar"));
    // The tool bar's own show and hide item comes after the docks' items in the View menu.
    view->addAction(bar->toggleViewAction());
    refreshRecentMenu();
}

void MainWindow::showShortcutKeys()
{
    ShortcutKeysWindow window(
        m_shortcuts, *m_notePanel, [this](const QString& key) { return m_lang.GetLangText(key); }, this);
    window.exec();
    // Kept for the end of the run, as a right click on the palette keeps them.
    m_keysCfg = m_shortcuts.save();
    // Notes being typed go on in the editor with the new keys.
    if (!m_editing->textBox()->isVisible())
        focusPage();
}

void MainWindow::buildPanels()
{
    // The centre column is the tab strip above the page view, which takes all extra height.
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs = new TabStrip(m_lang);
    m_view = new PageViewer;
    m_view->programFolder = m_paths.programFolder;
    m_view->interfaceFont = m_fonts.system;
    // Pictures the page shows go through the consent object, asked per document and separately for
    // export.
    m_pictureConsent = new PictureConsent(*m_set, *m_ui, m_paths.programFolder, this);
    m_view->picturesFor = [this](Document& doc, bool forExport) {
        return m_pictureConsent->picturesFor(doc, forExport);
    };
    // Asked once the drawing is over, never from inside it.
    m_view->outsidePicturesMet = [this](Document& drawn, const QStringList& pictures) {
        // The document is captured by address and compared with the current one when the timer
        // fires; a switch or close in between skips the question.
        QTimer::singleShot(0, this, [this, doc = &drawn, pictures] {
            if (m_set->hasCurrent() && &m_set->current() == doc && m_pictureConsent->ask(*doc, pictures))
                m_view->redraw();
        });
    };
    // Both markers are replaced in the translated tip: a mark with beatsPerBar 4 puts "4" where
    // "[LEN]" stood and its beats text where "[VAL]" stood.
    m_view->barLengthTip = [this](const BarLengthMark& m) {
        return m_lang.GetLangText(QStringLiteral("Tip_BarLength"))
            .replace(QLatin1String("[VAL]"), beatsText(m.beats))
            .replace(QLatin1String("[LEN]"), QString::number(m.beatsPerBar));
    };
    column->addWidget(m_tabs);
    column->addWidget(m_view, 1);
    // The editing controller comes first because the note entry, line tools and palette
    // controllers take it by reference.
    m_editing
        = new EditingController(*m_set, *m_view, *m_ui, m_lang, m_paths.workFolder, m_fonts.system, this);
    m_noteEntry = new NoteEntryController(*m_editing, *m_set, *m_ui, m_lang, m_entry, m_shortcuts, this);
    connect(m_noteEntry, &NoteEntryController::stateChanged, this, &MainWindow::updateStatus);
    connect(this, &MainWindow::noteEntered, m_noteEntry, &NoteEntryController::noteEntered);
    m_lineTools = new LineToolsController(*m_editing, *m_set, *m_ui, m_lang, this);
    m_palette = new PaletteController(*m_editing, *m_set, *m_ui, m_lang, m_entry, QStringLiteral("LFMFont"), this);
    m_palette->action = [this](const QString& key) { return action(key); };

    // Left: the pages and the layers.
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(6, 6, 6, 6);
    m_pageList = new QListWidget;
    m_pageList->setObjectName(QStringLiteral("lstpage"));
    leftColumn->addWidget(m_pageList, 2);
    auto* pageButtons = new QHBoxLayout;
    // Each page button carries a tooltip key, which retranslate turns into its tooltip.
    const auto pageButton = [&](const char* tipKey, QStyle::StandardPixmap icon, std::function<void()> run) {
        auto* b = new QToolButton;
        b->setIcon(style()->standardIcon(icon));
        b->setProperty(tipKeyProperty, QString::fromLatin1(tipKey));
        connect(b, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
        pageButtons->addWidget(b);
    };
    pageButton("Tip_AddPage2", QStyle::SP_ArrowUp, [this] { addPage(false); });
    pageButton("Tip_AddPage1", QStyle::SP_ArrowDown, [this] { addPage(true); });
    pageButton("Tip_DelPage", QStyle::SP_TrashIcon, [this] { deletePage(); });
    pageButtons->addStretch(1);
    leftColumn->addLayout(pageButtons);
    m_layerList = new QListWidget;
    m_layerList->setObjectName(QStringLiteral("lstlayer"));
    // One checkable row per layer, checked as kDefaultLayers says; the itemChanged handler below
    // turns each check into that layer's visibility in the view.
    for (int i = 0; i < kLayerCount; ++i) {
        auto* item = new QListWidgetItem(m_layerList);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(kDefaultLayers[i] ? Qt::Checked : Qt::Unchecked);
    }
    // Row 1, the one retranslate labels NotePart, starts as the current layer.
    m_layerList->setCurrentRow(1);
    m_layerList->setMaximumHeight(130);
    leftColumn->addWidget(m_layerList, 0);

    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(centre);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 190, 1000 });
    setCentralWidget(splitter);

    // Places for the editing tools (property panel, tool box, symbol palettes): shown empty and
    // disabled until those tools exist.
    const auto placeholderDock = [this](const char* key, Qt::DockWidgetArea area) {
        auto* dock = new QDockWidget(this);
        dock->setObjectName(QString::fromLatin1(key));
        dock->setProperty(captionKeyProperty, QString::fromLatin1(key));
        // Every dock can be moved and closed but not floated; a closed one comes back through the
        // View menu.
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
        auto* body = new QListWidget;
        body->setEnabled(false);
        dock->setWidget(body);
        addDockWidget(area, dock);
        return dock;
    };
    QDockWidget* props = placeholderDock("RecordPros...", Qt::RightDockWidgetArea);
    // The placeholder list is scheduled for deletion before the editing panel takes its place.
    props->widget()->deleteLater();
    props->setWidget(m_editing->panel());
    QDockWidget* tools = placeholderDock("ToolBox", Qt::RightDockWidgetArea);
    tools->widget()->deleteLater();
    tools->setWidget(m_lineTools->panel());
    QDockWidget* signs = placeholderDock("SplSymbol(&U)", Qt::RightDockWidgetArea);
    signs->widget()->deleteLater();
    auto* signScroll = new QScrollArea;
    signScroll->setWidgetResizable(true);
    signScroll->setWidget(m_palette->panel());
    signs->setWidget(signScroll);
    m_palette->setSignFolder(m_paths.programFolder + QStringLiteral("/signs"));
    // The tool box, the symbol palette and the note palette share one tabbed place, while the
    // properties dock stands apart.
    tabifyDockWidget(tools, signs);

    // Note entry: the key style, the note palette and the transposition panel.
    const auto translate = [this](const QString& key) { return m_lang.GetLangText(key); };
    auto* entry = new QDockWidget(this);
    entry->setObjectName(QStringLiteral("NotePalette"));
    entry->setProperty(captionKeyProperty, QStringLiteral("NotePalette"));
    entry->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    auto* entryBody = new QWidget;
    auto* entryColumn = new QVBoxLayout(entryBody);
    entryColumn->setContentsMargins(2, 2, 2, 2);
    m_keyStyleBox = new QComboBox;
    m_keyStyleBox->setObjectName(QStringLiteral("cmbkeystyle"));
    m_keyStyleBox->setFocusPolicy(Qt::NoFocus);
    // Three empty items whose index equals the KeyStyle value; retranslate gives them their names.
    m_keyStyleBox->addItems({ QString(), QString(), QString() });
    entryColumn->addWidget(m_keyStyleBox);
    m_notePanel = new NoteEntryPanel(translate);
    entryColumn->addWidget(m_notePanel);
    m_pitchPanel = new PitchPanel(translate);
    entryColumn->addWidget(m_pitchPanel);
    entryColumn->addWidget(m_noteEntry->caretLabel());
    entryColumn->addStretch(1);
    entry->setWidget(entryBody);
    addDockWidget(Qt::RightDockWidgetArea, entry);
    tabifyDockWidget(signs, entry);
    connect(m_lineTools, &LineToolsController::pitchPanelWanted, this, [entry] {
        entry->show();
        entry->raise();
    });
    connect(m_lineTools, &LineToolsController::midiImportWanted, this, [this] { importMidi(); });
    connect(m_keyStyleBox, &QComboBox::activated, this, [this](int i) { setKeyStyle(KeyStyle(i)); });
    connect(m_notePanel, &NoteEntryPanel::pressed, this, &MainWindow::notePaletteButton);
    connect(m_notePanel, &NoteEntryPanel::shortcutWanted, this, [this, translate](int button, QPoint at) {
        // The key dialog opens at the pressed button, and whatever it changed is saved into
        // m_keysCfg at once.
        FrmQKey dialog(m_shortcuts, button, translate, this);
        dialog.move(at);
        dialog.exec();
        m_keysCfg = m_shortcuts.save();
    });
    connect(m_pitchPanel, &PitchPanel::transpose, this, [this](int semitones) {
        m_noteEntry->transpose(semitones);
        // The keyboard goes back to the page (the editor takes it itself), so that Ctrl+Z undoes
        // the transposition rather than the typing in the amount box.
        if (!m_editing->textBox()->isVisible())
            focusPage();
    });
    connect(m_pitchPanel, &PitchPanel::invalidAmount, this,
        [this] { m_ui->showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_InputInvalid")); });
    // Both right-hand dock areas start 220 pixels wide, with the properties dock in front.
    resizeDocks({ props, tools }, { 220, 220 }, Qt::Horizontal);
    props->raise();

    m_statusNote = new QLabel;
    m_statusOctave = new QLabel;
    m_statusPage = new QLabel;
    m_statusZoom = new QLabel;
    // Permanent labels on the right in this order; the note-entry bar label goes in the normal
    // area, where temporary messages cover it.
    for (QLabel* l : { m_statusPage, m_statusZoom, m_statusNote, m_statusOctave }) {
        l->setContentsMargins(8, 0, 8, 0);
        statusBar()->addPermanentWidget(l);
    }
    statusBar()->addWidget(m_noteEntry->barLabel());

    connect(m_pageList, &QListWidget::currentRowChanged, this, [this](int row) {
        // m_fillingPages is set while refreshPages fills the list, so the filling does not select
        // pages; choosing the page already shown does nothing either.
        if (m_fillingPages || row < 0 || !m_set->hasCurrent() || row == m_set->current().CurPage)
            return;
        if (!m_set->selectPage(row)) {
            // Refused (the inline editor keeps its edit): the list shows the page again.
            m_fillingPages = true;
            m_pageList->setCurrentRow(m_set->current().CurPage);
            m_fillingPages = false;
        }
        updateStatus();
    });
    connect(
        m_layerList, &QListWidget::currentRowChanged, this, [this](int row) { m_editing->setLayer(row); });
    connect(m_editing, &EditingController::statusText, this, [this](const QString& line) {
        line.isEmpty() ? statusBar()->clearMessage() : statusBar()->showMessage(line);
    });
    connect(m_editing, &EditingController::layerChosen, this, [this](int layer) {
        if (m_layerList->currentRow() != layer)
            m_layerList->setCurrentRow(layer);
    });
    connect(m_layerList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = m_layerList->row(item);
        if (i < 0 || i >= kLayerCount)
            return;
        // Each checked row shows its layer in the view; the index check skips rows outside the
        // fixed layer count.
        m_view->layers[i] = item->checkState() == Qt::Checked;
        m_view->redraw();
    });
    connect(m_tabs, &TabStrip::tabClicked, this, [this](int tab) {
        // A tab click loads that document, and the manifest is rewritten at once.
        m_set->LoadMutilFile(tab);
        updateRecoveryManifest();
    });
    connect(m_tabs, &TabStrip::previousGroup, this, [this] { m_set->previousGroup(); });
    connect(m_tabs, &TabStrip::nextGroup, this, [this] { m_set->nextGroup(); });
    connect(m_tabs, &TabStrip::closeCurrent, this, [this] { fileClose(); });
    connect(m_view, &PageViewer::zoomChanged, this, [this] { updateStatus(); });
    connect(m_view, &PageViewer::zoomRefused, this, &MainWindow::showZoomRefusal);
}

void MainWindow::wireHooks()
{
    // The set calls back into this window through these hooks; the destructor empties them before
    // the widgets go.
    DocumentHooks& h = m_set->hooks;
    h.drawPage = [this](Document& doc, int page) {
        m_view->drawPage(doc, page);
        updateStatus();
    };
    h.countBars = [](Document& doc) { return CountBar(doc); };
    h.clearSelection = [this] {
        m_view->surface()->hideCursorLine();
        m_editing->clearSelection();
    };
    // finishEdit reports whether the inline editor gave up its edit; fileOpenLibrary and
    // openWithDialog stop when it does not.
    h.finishEdit = [this] { return m_editing->finishEdit(); };
    h.commitEditedRecord = [this] { m_editing->commitEditedRecord(); };
    h.clearEditor = [this] { m_editing->clearEditor(); };
    h.takeUndoSnapshot = [this](Document& doc) { m_editing->takeSnapshot(doc); };
    h.openProperties = [this](Document&) { fileProperties(); };
    h.exportPage = [this](Document& doc, const QString& type, const QString& path) {
        return exportPage(doc, type, path);
    };
    // After the tab list changes, the editing controller refreshes too, since the current document
    // may now be another one.
    h.tabsChanged = [this] {
        refreshTabs();
        m_editing->refresh();
    };
    h.pagesChanged = [this] { refreshPages(); };
    h.captionChanged = [this](const QString& caption) { setCaption(caption); };
}

void MainWindow::followLanguageInQtDialogs()
{
    // Only the two Chinese interface languages load Qt's own texts; any other language leaves Qt's
    // dialogs in English.
    const QString system = m_lang.GetLangText(u"SysLang");
    const QString locale = system == QLatin1String("Chinese(GB)") ? QStringLiteral("zh_CN")
        : system == QLatin1String("Chinese(Big5)")                 ? QStringLiteral("zh_TW")
                                                                    : QString();
    // With the locale unchanged nothing is reloaded, so retranslate can call this every time.
    if (locale == m_qtTextsLocale)
        return;
    if (m_qtTexts)
        QCoreApplication::removeTranslator(m_qtTexts.get());
    m_qtTexts.reset();
    // The locale is recorded even if the load below fails, so a missing translation is not tried
    // again until the language changes.
    m_qtTextsLocale = locale;
    if (locale.isEmpty())
        return;
    // Without Qt's translations installed the dialogs stay in English; nothing else depends on them.
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(texts.get());
        m_qtTexts = std::move(texts);
    }
}

void MainWindow::retranslate()
{
    followLanguageInQtDialogs();
    // Every action with a caption key gets its text anew. An action with a tip key also gets a
    // tooltip, followed by its shortcut in brackets when it has one.
    for (QAction* a : findChildren<QAction*>()) {
        const QString key = a->property(captionKeyProperty).toString();
        if (!key.isEmpty())
            a->setText(m_lang.GetLangText(key));
        const QString tip = a->property(tipKeyProperty).toString();
        if (!tip.isEmpty()) {
            const QString keys = a->shortcut().toString(QKeySequence::NativeText);
            a->setToolTip(
                m_lang.GetLangText(tip) + (keys.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(keys)));
        }
    }
    for (QMenu* m : m_menus)
        m->setTitle(m_lang.GetLangText(m->property(captionKeyProperty).toString()));
    for (QToolBar* t : findChildren<QToolBar*>()) {
        const QString key = t->property(captionKeyProperty).toString();
        if (!key.isEmpty())
            t->setWindowTitle(m_lang.GetLangText(key));
    }
    // Dock titles are the captions without access keys, dots and ampersands: a caption
    // "Symbols(&U)..." gives "Symbols". The tool box alone uses textOr, which has a fallback for
    // either language.
    for (QDockWidget* d : findChildren<QDockWidget*>())
        d->setWindowTitle(d->objectName() == QStringLiteral("ToolBox")
                ? textOr(m_lang, QStringLiteral("ToolBox"), "Line Tools", "连线工具")
                : m_lang.GetLangText(d->property(captionKeyProperty).toString())
                      .remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.|&"))));
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString tip = w->property(tipKeyProperty).toString();
        if (!tip.isEmpty())
            w->setToolTip(m_lang.GetLangText(tip));
    }
    // Keys for the five layer rows, in the order of m_layerList.
    static const char* const layerKeys[kLayerCount]
        = { "TitlePart", "NotePart", "WordPart", "MorePart", "GroupPart" };
    for (int i = 0; i < kLayerCount; ++i)
        m_layerList->item(i)->setText(m_lang.GetLangText(layerKeys[i]));
    m_tabs->retranslate();
    m_editing->retranslate();
    m_lineTools->retranslate();
    m_palette->retranslate();
    m_web->retranslate();
    m_toolBar->retranslate();
    if (m_keyStyleBox) {
        const char* const styles[3] = { "NumberKeys", "Keyboard", "FreeInput" };
        for (int i = 0; i < 3; ++i)
            m_keyStyleBox->setItemText(i, m_lang.GetLangText(styles[i]));
    }
    if (m_notePanel)
        m_notePanel->retranslate();
    if (m_pitchPanel)
        m_pitchPanel->retranslate();
    const QString rulerTip = m_lang.GetLangText("Cap_RulerTips");
    // Each ruler's tooltip includes that ruler's own spacing.
    m_view->horizontalRuler()->setToolTip(rulerTooltip(rulerTip, m_view->rulerSpacingX));
    m_view->verticalRuler()->setToolTip(rulerTooltip(rulerTip, m_view->rulerSpacingY));
    updateStatus();
}

void MainWindow::updateStatus()
{
    m_statusNote->setText(entryStatusText());
    m_statusOctave->setText(text(midiKeyboardOpen() ? "KeyboardOK" : "NoKeyboard"));
    if (m_notePanel)
        m_notePanel->showState(m_entry.value, m_entry.octave, m_entry.flats());
    // The zoom is shown as a rounded percentage: 1.25 shows "125%".
    m_statusZoom->setText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
    // CurPage counts from 0, so the third of seven pages shows "3 / 7".
    if (m_set->hasCurrent())
        m_statusPage->setText(
            QStringLiteral("%1 / %2").arg(m_set->current().CurPage + 1).arg(m_set->pageListCount()));
}

QString MainWindow::displayName(int docIndex) const
{
    // An index outside the open documents gives an empty name.
    if (docIndex < 0 || docIndex >= m_set->count())
        return {};
    // A document imported from a score text is named by its source path; others by their entry in
    // the open-file list.
    const QString imported = m_importedFrom.value(&m_set->document(docIndex));
    return imported.isEmpty() ? m_set->lstOpenFile().value(docIndex) : imported;
}

void MainWindow::refreshTabs()
{
    std::vector<TabLabel> labels = m_set->OpenMutilFile();
    for (TabLabel& t : labels) {
        // A score text opened as a new document is shown by the file it came from until saved.
        const QString name = m_importedFrom.value(&m_set->document(t.docIndex));
        if (!name.isEmpty() && m_set->lstOpenFile().value(t.docIndex) == m_set->untitled()) {
            // Example: "/scores/longname.txt" shows as "..ngname.txt", with the full path in the
            // tooltip.
            t.text = QStringLiteral("..") + name.right(10);
            t.tooltip = name;
        }
    }
    m_tabs->setTabs(labels);
    // Tabs come in groups of five: with 11 documents (11 - 1) / 5 is 2, so the next button works
    // while the group is 0 or 1.
    m_tabs->previousButton()->setEnabled(m_set->TabGroup() > 0);
    m_tabs->nextButton()->setEnabled(m_set->TabGroup() < (m_set->count() - 1) / 5);
}

void MainWindow::refreshPages()
{
    // Set while the list is rebuilt, so the currentRowChanged handler ignores the rows passing by.
    m_fillingPages = true;
    m_pageList->clear();
    m_pageList->addItems(m_set->pageCaptions());
    if (m_set->hasCurrent())
        m_pageList->setCurrentRow(m_set->current().CurPage);
    m_fillingPages = false;
    updateStatus();
}

void MainWindow::refreshRecentMenu()
{
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* a = m_recentActions[i];
        // value() gives an empty path past the end of the list, which hides that slot; "&1" makes
        // the digit the access key.
        const QString path = m_recent.value(i);
        a->setVisible(!path.isEmpty());
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        a->setData(path);
    }
}

void MainWindow::rememberRecent(const QString& path)
{
    // An empty path or the untitled name is never remembered.
    if (path.isEmpty() || path == m_set->untitled())
        return;
    m_recent.removeAll(path);
    m_recent.prepend(path);
    // The path moves to the front without duplicates, and the oldest entries past kRecentFilesKept
    // are dropped.
    while (m_recent.size() > kRecentFilesKept)
        m_recent.removeLast();
    refreshRecentMenu();
    saveRecentFiles();
}

void MainWindow::saveRecentFiles()
{
    // Written at once, not only at the end: a run that never ends cleanly keeps its list too. The
    // list holds what was opened or saved in this run (score texts and closed documents included),
    // newest first; the writer walks its "open documents" from the end.
    QStringList newestLast(m_recent.crbegin(), m_recent.crend());
    // Example: m_recent c, b, a (newest first) is passed on as a, b, c.
    SaveRecentFile(m_paths.recentFiles(), newestLast, m_set->untitled());
}

void MainWindow::setCaption(const QString& caption)
{
    QString c = caption;
    // While the current document has no file name or only the untitled one, its imported source
    // path replaces the caption given.
    if (m_set->hasCurrent()
        && (m_set->curFileName().isEmpty() || m_set->curFileName() == m_set->untitled())) {
        const QString imported = m_importedFrom.value(&m_set->current());
        if (!imported.isEmpty())
            c = imported + QStringLiteral(" - ") + m_baseCaption;
    }
    setWindowTitle(c);
}

void MainWindow::showZoomRefusal(const QString& key)
{
    m_ui->showMessage(QStringLiteral("Msg_OprTips"), key);
    focusPage();
}

void MainWindow::focusPage() { m_view->setFocus(Qt::OtherFocusReason); }

void MainWindow::showGuide(const QString& page)
{
    // One guide window, kept open beside the page while the user types; its language is the
    // interface's at the time it opens.
    if (!m_guide || m_guide->property("language").toString() != guideLanguageFolder(m_lang)) {
        // The window is rebuilt when the interface language has changed since it was made; the
        // language folder is kept as a property to compare.
        delete m_guide;
        m_guide = new GuideWindow(m_lang, m_paths.programFolder, this);
        m_guide->setProperty("language", guideLanguageFolder(m_lang));
    }
    if (!page.isEmpty())
        m_guide->showPage(page);
    m_guide->show();
    m_guide->raise();
    m_guide->activateWindow();
}

void MainWindow::showAbout()
{
    AboutBox about(m_lang, m_paths.programFolder, this);
    about.exec();
    focusPage();
}

// ---- start and end ----

void MainWindow::startup(const QString& commandLine)
{
    // offerRecovery may open documents itself, so the count checks below already see them.
    offerRecovery();
    const StartRequest request = readStartRequest(commandLine);
    if (request.kind != StartRequest::Kind::Nothing) {
        // A start request that names something keeps showEvent from opening the start window.
        m_firstActivation = false;
        if (request.kind == StartRequest::Kind::Link) {
            // The window has its untitled score while the download runs; the score takes its place.
            newUntitled(false);
            handleFslfm(request.value);
        } else if (request.kind == StartRequest::Kind::Refused) {
            m_ui->showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_StartRequest"));
            // Whatever the request, the window ends up with at least one document: a new untitled
            // one when nothing else is open.
            if (m_set->count() == 0)
                newUntitled(false);
        } else if (!openPath(request.value) && m_set->count() == 0) {
            newUntitled(false);
        }
    } else if (m_set->count() == 0) {
        newUntitled(false);
    }
    updateRecoveryManifest();
}

void MainWindow::newUntitled(bool withProperties)
{
    // withProperties goes through the set's newDocument. Otherwise the untitled name is added and
    // loaded without the font check, its title is updated for the language, note part 0 is cleared
    // and its data loaded.
    if (withProperties) {
        m_set->newDocument();
    } else {
        m_set->AddFileToList(m_set->untitled());
        m_set->CheckFontsOnLoad = false;
        m_set->LoadMutilFile2(m_set->count() - 1);
        m_set->UpdateTitleForLang();
        m_set->current().ClearNotePart(0);
        m_set->loaddata();
    }
    // The new document starts unmodified, so closing it asks nothing.
    m_set->DocModified = 0;
    updateRecoveryManifest();
}

void MainWindow::handleFslfm(const QString& address) { m_web->openLink(address); }

bool MainWindow::openDownloadedScore(const QByteArray& scoreText)
{
    // The untitled document of the start gives way when nothing was done to it.
    const bool replaceStart = m_set->count() == 1 && m_set->DocModified == 0
        && m_set->lstOpenFile().value(0) == m_set->untitled() && !m_importedFrom.contains(&m_set->current());
    const int before = m_set->count();
    // No file name: the score exists only in its working copy until the user saves it somewhere.
    if (!importScoreText(QString(), scoreText))
        return false;
    // The start document is dropped only when exactly one document was added; loading document 0
    // first makes it the one RemoveFileFromList closes.
    if (replaceStart && m_set->count() == before + 1) {
        m_set->LoadMutilFile2(0);
        m_set->RemoveFileFromList();
    } else if (before > 0 && scoreText.contains("DATAP(TEMPLATE)=")) {
        // A page template from the service: new pages of this score are made from it.
        clsDB& db = m_set->current().tempdata();
        // The text is written into the first template record of the current document's temp data,
        // when it has one.
        if (db.select(Selection::templates()) && !db.isEOF()) {
            db.setField(QStringLiteral("templatedata"), QString::fromUtf8(scoreText));
            db.Update();
        }
    }
    // The score opens on its first page, fitted to the window.
    m_set->selectPage(0);
    refreshPages();
    refreshTabs();
    m_view->zoomAuto();
    m_view->redraw();
    // A score that exists nowhere on this computer yet: closing it asks to save.
    m_set->markModified();
    setCaption(m_set->statuchg());
    updateRecoveryManifest();
    return true;
}

void MainWindow::receiveCommandLine(const QString& commandLine)
{
    // While the window is hidden, disabled or showing a modal dialog, a command line passed on
    // from another start is ignored.
    if (!isVisible() || !isEnabled() || QApplication::activeModalWidget())
        return;
    showMaximized();
    raise();
    activateWindow();
    // The same reading as a command line, and a text too short to name anything only brings the
    // window to the front.
    const StartRequest request = readStartRequest(commandLine);
    // Example: a trimmed text of 5 characters only raises the window.
    if (commandLine.trimmed().size() < 6 || request.kind == StartRequest::Kind::Nothing)
        return;
    if (request.kind == StartRequest::Kind::Refused) {
        m_ui->showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_StartRequest"));
        return;
    }
    if (request.kind == StartRequest::Kind::Link) {
        handleFslfm(request.value);
        return;
    }
    // The running editor has a working folder of its own: only whole paths mean the same file here.
    if (QFileInfo(request.value).isRelative()) {
        m_ui->showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_FileNotExist"));
        return;
    }
    openPath(request.value);
    m_view->zoomAuto();
    updateRecoveryManifest();
}

void MainWindow::offerRecovery()
{
    const QList<RecoveryEntry> found = m_manifest.recoverable();
    // With nothing recoverable, the last run's manifest is removed, and this run writes its own.
    if (found.isEmpty()) {
        m_manifest.remove();
        return;
    }
    // This run's working copies reuse the names of the last run's: move those with changes aside
    // before anything is opened, whatever the user answers.
    const QList<RecoveryEntry> stashed = m_manifest.stash(found);
    // When no working copy with changes was moved aside, there is nothing to ask.
    if (stashed.isEmpty())
        return;
    QString list;
    for (const RecoveryEntry& e : stashed)
        list += QStringLiteral("\n  • ")
            + (e.original.isEmpty() ? m_set->untitled() : QDir::toNativeSeparators(e.original));
    const QString question
        = textOr(m_lang, QStringLiteral("RecoverQuestion"),
              "Tunola did not close properly last time. These scores had changes that were "
              "never saved:",
              "Tunola 上次没有正常关闭。以下乐谱有未保存的修改：")
        + list + QStringLiteral("\n\n")
        + textOr(m_lang, QStringLiteral("RecoverOffer"),
            "Open them with those changes? Each opens as a modified document; nothing is written to the "
            "original files until you save. The recovered copies are also kept in:",
            "要打开这些乐谱并恢复修改吗？它们将作为已修改的文档打开，保存之前不会写入原文件。恢复的副本另存于"
            "：")
        + QStringLiteral("\n") + QDir::toNativeSeparators(m_paths.workFolder + QStringLiteral("/recovered"));
    // Without a Yes, nothing is opened, and the copies moved aside stay where stash put them.
    if (m_ui->ask(text("Msg_Tips"), question, false) != Answer::Yes)
        return;
    for (const RecoveryEntry& e : stashed) {
        // A copy whose original file still exists reopens under that name. Otherwise it takes the
        // untitled name, and a known source path goes into m_importedFrom for the caption and the
        // manifest.
        const bool hasOriginal = !e.original.isEmpty() && QFileInfo(e.original).isFile();
        m_set->AddFileToList(hasOriginal ? e.original : m_set->untitled());
        m_set->CheckFontsOnLoad = false;
        m_set->LoadMutilFile2(m_set->count() - 1);
        // The recovered copy was written by this program: it needs no conversion.
        m_set->loaddata(e.workingCopy);
        if (!hasOriginal && !e.original.isEmpty())
            m_importedFrom.insert(&m_set->current(), e.original);
        // Marked modified, so closing it asks to save.
        m_set->DocModified = 1;
        m_recovered << e;
    }
    m_set->statuchg();
    refreshTabs();
}

void MainWindow::updateRecoveryManifest()
{
    // Once closeEvent has removed the manifest, m_ending keeps the timer from writing it again.
    if (m_ending)
        return;
    QList<RecoveryEntry> entries;
    for (int i = 0; i < m_set->count(); ++i) {
        RecoveryEntry e;
        // The working copy is recorded as an absolute path.
        e.workingCopy = QFileInfo(m_set->lstOpenFileTmp().value(i)).absoluteFilePath();
        const QString file = m_set->lstOpenFile().value(i);
        // An untitled document records the file it was imported from, or an empty original when
        // there is none.
        e.original = file == m_set->untitled() ? m_importedFrom.value(&m_set->document(i)) : file;
        // The current document's flag is DocModified itself; the others' flags are parsed from the
        // state text kept for each in lstOpenFileSign.
        e.modified = i == m_set->CurDocIndex()
            ? m_set->DocModified > 0
            : EditorState::parse(m_set->lstOpenFileSign().value(i)).modified > 0;
        entries << e;
    }
    // Recovery after a crash depends on this list: when it cannot be written the user hears it,
    // once until it can be written again (the list is rewritten every few seconds).
    const bool written = m_manifest.write(entries);
    // Only the first failure in a row is shown; m_recoveryFailing clears again once a write
    // succeeds.
    if (!written && !m_recoveryFailing)
        m_ui->showFailure(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_RecoveryFailed"),
            QDir::toNativeSeparators(m_manifest.path()));
    m_recoveryFailing = !written;
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shown) {
        // Otherwise the first widget of the tab chain would take the keys typed for the page.
        m_shown = true;
        focusPage();
    }
    // startup clears m_firstActivation when a file was named. Otherwise the start window is queued
    // to the event loop, so the main window is on screen first; a portable run goes through
    // fileOpen, which opens the library.
    if (m_firstActivation) {
        m_firstActivation = false;
        // From a drive the library is where the scores are.
        if (m_options.showStartWindow)
            QTimer::singleShot(
                0, this, m_paths.portable ? &MainWindow::fileOpen : &MainWindow::showRecentDocs);
    }
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // queryClose may ask about unsaved documents; a refusal keeps the window open with nothing
    // changed.
    if (!m_set->queryClose()) {
        e->ignore();
        return;
    }
    // End: the recent files and the shortcut keys are written; the manifest goes, since nothing
    // is left to recover after a clean end.
    m_ending = true;
    saveRecentFiles();
    if (m_keysCfg.isEmpty() && m_shortcuts.save() != QByteArray(ShortcutKeys::kKeyCount * 2, '\0'))
        m_keysCfg = m_shortcuts.save();
    // A file is written when there is something to write or one already exists, so an existing
    // file is replaced even by an empty table; QSaveFile replaces it whole or not at all.
    if (!m_keysCfg.isEmpty() || QFileInfo::exists(m_paths.keysFile())) {
        QSaveFile keys(m_paths.keysFile());
        if (keys.open(QIODevice::WriteOnly)) {
            keys.write(m_keysCfg);
            keys.commit();
        }
    }
    m_manifest.remove();
    m_set->endSession();
    // The play bar's files are made again for every playing.
    QDir work(m_paths.workFolder);
    work.remove(QStringLiteral("data.tmp"));
    work.remove(QStringLiteral("pos.x"));
    // Only "m" followed by digits and ".tmp", the page pictures play() saves, is removed; the
    // pattern narrows the wider "m*.tmp" listing.
    const QRegularExpression pagePicture(QStringLiteral("^m\\d+\\.tmp$"));
    for (const QString& f : work.entryList({ QStringLiteral("m*.tmp") }, QDir::Files))
        if (pagePicture.match(f).hasMatch())
            work.remove(f);
    e->accept();
}

// ---- file commands ----

void MainWindow::fileNew()
{
    // An untitled document nobody has touched (the one the program started with, or a New that was
    // left empty) gives way to the new one instead of staying beside it as a second empty tab.
    const int old = m_set->CurDocIndex();
    bool untouched = m_set->hasCurrent() && m_set->DocModified == 0
        && m_set->lstOpenFile().value(old) == m_set->untitled() && !m_importedFrom.contains(&m_set->current());
    if (untouched) {
        // Untouched also needs every record of its temp data to still hold "BC" in the field bak;
        // any other value counts as an edit.
        clsDB& db = m_set->current().tempdata();
        if (db.select(Selection::allRecords()))
            for (; !db.isEOF() && untouched; db.MoveNext())
                untouched = db.fieldText(QStringLiteral("bak")) == QLatin1String("BC");
    }
    const int before = m_set->count();
    newUntitled(true);
    // Only when the New really added one document: the old one is made current and closed, then
    // the new one, now last, is loaded again. When newDocument adds nothing, the untouched one
    // stays.
    if (untouched && m_set->count() == before + 1 && m_set->LoadMutilFile2(old) && m_set->RemoveFileFromList())
        m_set->LoadMutilFile2(m_set->count() - 1);
    focusPage();
}

void MainWindow::fileOpen()
{
    // A portable program opens from its library, and a normal one with the file dialog.
    if (m_paths.portable)
        fileOpenLibrary();
    else
        openWithDialog();
}

void MainWindow::fileOpenLibrary()
{
    // An inline edit that cannot be finished stops the command before the library opens.
    if (m_set->hooks.finishEdit && !m_set->hooks.finishEdit())
        return;
    const QString choice = m_library->choose();
    // "open" is the library's request for the ordinary file dialog; an empty choice only gives the
    // page its focus back.
    if (choice == QStringLiteral("open")) {
        openWithDialog();
        return;
    }
    if (!choice.isEmpty()) {
        openPath(choice);
        m_view->zoomAuto();
        updateRecoveryManifest();
    }
    focusPage();
}

void MainWindow::fileSaveToLibrary()
{
    // Only a successful save enters the recent list; the tabs and the manifest are refreshed
    // either way.
    if (m_set->saveToLibrary())
        rememberRecent(m_set->curFileName());
    refreshTabs();
    updateRecoveryManifest();
    focusPage();
}

void MainWindow::openWithDialog()
{
    if (m_set->hooks.finishEdit && !m_set->hooks.finishEdit())
        return;
    // Score texts (the examples, downloaded scores) open beside documents and older documents.
    const auto path = m_ui->chooseOpenFile(
        text("Msg_Open"), text("Msg_AllFile") + QStringLiteral("(*.lfx,*.lfm,*.txt)|*.lfx;*.lfm;*.txt"));
    // No choice or an empty path leaves everything as it was, focus included.
    if (!path || path->isEmpty())
        return;
    // A portable program keeps what it saves in its library: the next Save puts this one there.
    if (openPath(*path) && m_paths.portable)
        m_set->clearCurFileName();
    m_view->zoomAuto();
    updateRecoveryManifest();
    focusPage();
}

bool MainWindow::importScoreText(const QString& path, const QByteArray& contents)
{
    // The bytes are decoded once, before the new document is added.
    const QString scoreText = scoreTextFromBytes(contents);
    // The text is read into the new document before it becomes current: one that does not import
    // (or is of a newer version) leaves nothing open behind the message.
    m_set->AddFileToList(m_set->untitled());
    Document& doc = m_set->document(m_set->count() - 1);
    // A text carries its own version; it passes the same check as an opened file.
    StoreResult converted = StoreResult::failure(QStringLiteral("not imported"));
    // Each step runs only when the one before it succeeded, and convert's result decides the
    // outcome.
    if (doc.createNew().ok && TXTToDB(doc, scoreText, false).ok)
        converted = doc.convert();
    if (!converted) {
        m_set->dropLastAdded();
        m_ui->showMessage(QStringLiteral("Msg_OprTips"),
            converted.key.isEmpty() ? QStringLiteral("Err_FileVerTooNew") : converted.key);
        return false;
    }
    // Only a text read from a file is remembered by its path; a downloaded one, with an empty
    // path, is not.
    if (!path.isEmpty())
        m_importedFrom.insert(&doc, path);
    // Unlike the untitled documents, an imported one loads with the font check on.
    m_set->CheckFontsOnLoad = true;
    m_set->LoadMutilFile2(m_set->count() - 1);
    m_set->statuchg();
    refreshTabs();
    return true;
}

bool MainWindow::openPath(const QString& rawPath)
{
    if (rawPath.isEmpty())
        return false;
    // A relative path is made absolute first, so the recent list and the manifest hold a single
    // form of each path.
    const QString path = QFileInfo(rawPath).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        m_ui->showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_FileNotExist"));
        return false;
    }
    bool ok = false;
    // A database goes straight to the set; only other files are looked at as text.
    if (isDatabaseFile(path)) {
        ok = m_set->openPath(path);
    } else {
        // Only a regular file is read (a FIFO would block the window), and a score text only
        // within its size limit.
        QFile f(path);
        QByteArray head;
        // peek reads up to 4096 bytes without moving the position, so the later read starts at the
        // beginning of the file.
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            head = f.peek(4096);
        // A file that does not look like a score text goes to the set, one larger than
        // kMaxScoreTextBytes is refused rather than cut short, and the rest are imported.
        if (!looksLikeScoreText(scoreTextFromBytes(head)))
            ok = m_set->openPath(path); // the conversion refuses it with its own message
        else if (f.size() > kMaxScoreTextBytes)
            m_ui->showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_FileTooLarge"));
        else
            ok = importScoreText(path, f.read(kMaxScoreTextBytes));
    }
    if (ok)
        rememberRecent(path);
    // The manifest is rewritten after a failure as well.
    updateRecoveryManifest();
    return ok;
}

void MainWindow::fileSave()
{
    if (m_set->save())
        rememberRecent(m_set->curFileName());
    refreshTabs();
    // The caption shown is the one statuchg returns after the save.
    setCaption(m_set->statuchg());
    updateRecoveryManifest();
    focusPage();
}

void MainWindow::fileSaveAs()
{
    if (m_set->saveAs())
        rememberRecent(m_set->curFileName());
    refreshTabs();
    updateRecoveryManifest();
    focusPage();
}

void MainWindow::fileClose()
{
    m_set->RemoveFileFromList();
    // The editing controller is told only after the set has removed the document.
    m_editing->forgetClosedDocuments();
    updateRecoveryManifest();
}

void MainWindow::fileCloseAll()
{
    m_set->ClearFileList();
    m_editing->forgetClosedDocuments();
    // m_importedFrom is keyed by document addresses, which are all gone now.
    m_importedFrom.clear();
    updateRecoveryManifest();
}

void MainWindow::fileProperties()
{
    if (!m_set->hasCurrent())
        return;
    Document& doc = m_set->current();
    TitleFonts fonts { m_fonts.title, m_fonts.system, m_fonts.style, 0 };
    // The dialog can mark the document modified through this callback while it is open.
    FrmProperties dialog(
        doc, m_lang, fonts, [this] { m_set->markModified(); }, this);
    const int result = dialog.exec();
    focusPage();
    if (result != QDialog::Accepted)
        return;
    m_set->markModified();
    // A new page size changes every line's layout: reload the settings and lay the pages out again.
    const int modified = m_set->DocModified;
    doc.ClearNotePart(0);
    doc.loaddata();
    CountBar(doc);
    m_view->drawPage(doc, doc.CurPage);
    m_set->DocModified = modified;
    updateRecoveryManifest();
}

bool MainWindow::exportPage(Document& doc, const QString& type, const QString& path)
{
    if (type == QStringLiteral("EMF")) {
        // The page's pictures are asked for as for an export.
        const PagePictures pictures = m_view->pictures(doc, true);
        DrawContext dc;
        dc.interfaceFont = m_fonts.system;
        dc.setPictureAccess(&pictures.access);
        EnhMeta meta;
        const bool ok = SaveEMF(
            path, dc, meta, PageSize { doc.picw(), doc.pich() }, [&doc, &pictures, this](DrawContext& c) {
                PlainPageOptions options;
                options.programFolder = m_paths.programFolder;
                options.documentFolder = pictures.documentFolder;
                drawPagePlain(c, doc, doc.CurPage, options);
            });
        // The export laid the page out at 100 %: the view follows.
        m_view->setZoom(1);
        m_view->redraw();
        return ok;
    }
    if (type == QStringLiteral("PDF") || type == QStringLiteral("SVG")) {
        // Laid out at 100 % like the command line's exports, from a page drawer of their own, so
        // the view keeps its zoom and its draw lists.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const PagePictures allowed = m_view->pictures(doc, true);
        DrawContext dc;
        dc.interfaceFont = m_fonts.system;
        dc.setPictureAccess(&allowed.access);
        PlainPageOptions options;
        options.programFolder = m_paths.programFolder;
        options.documentFolder = allowed.documentFolder;
        const PageSize size { doc.picw(), doc.pich() };
        PictureModule pictures(m_paths.programFolder);
        // PDF gets every page of the document, SVG only the current one; the override cursor is
        // restored after either.
        const bool ok = type == QStringLiteral("PDF")
            ? savePdf(
                path, dc, size, doc.pageCount(),
                [&doc, &options](DrawContext& c, int page) { drawPagePlain(c, doc, page, options); },
                doc.title())
            : savePageSvg(
                path, dc, size,
                [&doc, &options](DrawContext& c) { drawPagePlain(c, doc, doc.CurPage, options); }, pictures);
        QApplication::restoreOverrideCursor();
        return ok;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage picture = m_view->exportPicture(doc, doc.CurPage);
    PictureModule pictures(m_paths.programFolder);
    // Any other type is a raster picture of the current page, saved with the type as a lower-case
    // extension: "PNG" gives ".png".
    const bool ok = SaveImageFile(picture, path, u'.' + type.toLower(), pictures, 80);
    QApplication::restoreOverrideCursor();
    return ok;
}

void MainWindow::exportMidi()
{
    if (!m_set->hasCurrent())
        return;
    SaveDialogRequest req;
    req.title = text("Msg_Save");
    req.filter = text("Msg_AllFile") + QStringLiteral("(*.mid)|*.mid");
    req.defaultExtension = QStringLiteral("*.mid");
    // The proposed name is the document's name, made fit for a file name.
    req.proposedName = DocumentSet::ToBeFileName(m_set->GetDocName());
    const SaveDialogResult chosen = m_ui->chooseSaveFile(req);
    if (chosen.path.isEmpty())
        return;
    QString path = chosen.path;
    // A name without a suffix gets ".mid", so "song" becomes "song.mid"; the overwrite question
    // then checks this final path.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mid");
    if (QFileInfo::exists(path)
        && m_ui->ask(text("Msg_Tips"), text("Msg_OverwriteFiles") + path, false) != Answer::Yes)
        return;
    m_ui->showBusy(QStringLiteral("Msg_ExportingMid"));
    const MidiWriteResult r = exportMidiFile(m_set->current(), m_conversion, path);
    m_ui->showBusy(QString());
    // An error key comes before any warning, and a failure without a key shows nothing.
    if (!r.ok && !r.errorKey.isEmpty())
        m_ui->showMessage(QStringLiteral("Msg_Tips"), r.errorKey);
    else if (r.ok && !r.warningKey.isEmpty())
        m_ui->showMessage(QStringLiteral("Msg_Tips"), r.warningKey);
    focusPage();
}

void MainWindow::importMidi()
{
    FrmMidiLoad dialog(
        m_lang, *m_ui, m_midiMemory, m_entry.preference,
        [this](const std::vector<MidiTrackText>& tracks, const MidiScoreLayout& chosen) {
            newUntitled(false);
            Document& doc = m_set->current();
            MidiScoreLayout layout = chosen;
            if (!m_fonts.system.isEmpty())
                layout.lyricFont = m_fonts.system; // lyrics in the interface font, as typed ones
            // The MIDI tracks are loaded with the chosen layout, then the bars are counted before
            // the first page is shown.
            LoadMidiStr(doc, tracks, layout);
            CountBar(doc);
            m_set->selectPage(0);
            refreshPages();
            m_view->zoomAuto();
            m_view->redraw();
            // A new score that exists nowhere else yet: closing it asks to save.
            m_set->markModified();
            updateRecoveryManifest();
        },
        this);
    ApplyLanguageToForm(&dialog, m_lang, m_fonts.system, m_paths.programFolder);
    dialog.exec();
}

void MainWindow::toggleAccidentalPreference()
{
    // Flips between flats and sharps; the item's caption then names the other direction, which is
    // what choosing it does next.
    m_entry.preference = m_entry.flats() ? AccidentalPreference::Sharps : AccidentalPreference::Flats;
    if (QAction* a = action(QStringLiteral("ReduceSemitone"))) {
        const QString key
            = m_entry.flats() ? QStringLiteral("IncreaseSemitone") : QStringLiteral("ReduceSemitone");
        a->setProperty(captionKeyProperty, key);
        a->setText(m_lang.GetLangText(key));
    }
    updateStatus();
}

QString MainWindow::entryStatusText() const
{
    // "Entry | 8 Note | M (middle octave) | sharps | Number keys"
    const QString sep = QStringLiteral(" | ");
    return text("Status") + sep + valueName(m_entry.value) + m_lang.GetLangText("Note") + sep
        + m_lang.GetLangText(octaveKey(m_entry.octave)) + sep
        + m_lang.GetLangText(accidentalKey(m_entry.preference)) + sep
        + (m_keyStyleBox ? m_keyStyleBox->itemText(int(m_keyStyle)) : QString());
}

void MainWindow::setKeyStyle(KeyStyle style)
{
    m_keyStyle = style;
    m_noteEntry->setKeyStyle(style);
    if (m_keyStyleBox)
        m_keyStyleBox->setCurrentIndex(int(style));
    updateStatus();
}

void MainWindow::notePaletteButton(int button, bool shift) { m_noteEntry->paletteButton(button, shift); }

MidiInput* MainWindow::midiInput()
{
    // Made once, on first use, from the options' factory (tests) or the system's MIDI input; a
    // null result makes the keyboard items do nothing.
    if (!m_midiIn)
        m_midiIn = m_options.midiInput ? m_options.midiInput() : makeSystemMidiInput();
    return m_midiIn.get();
}

void MainWindow::refreshMidiKeyboardItem()
{
    QAction* item = action(QStringLiteral("MidiKB"));
    MidiInput* in = item ? midiInput() : nullptr;
    if (!in)
        return;
    // Asked every time the menu opens: a keyboard plugged in since is found.
    const QStringList ports = in->isOpen() ? QStringList { QString() } : in->ports();
    const QString caption = m_lang.GetLangText("MidiKB");
    if (ports.isEmpty()) {
        item->setEnabled(false);
        item->setChecked(false);
        item->setText(caption + QStringLiteral(" (") + text("NoKeyboard") + u')');
    } else {
        item->setEnabled(true);
        // The first port found is named in brackets after the caption.
        item->setText(
            ports.front().isEmpty() ? caption : caption + QStringLiteral(" (") + ports.front() + u')');
    }
}

void MainWindow::setMidiKeyboard(bool on)
{
    MidiInput* in = midiInput();
    if (!in)
        return;
    if (!on) {
        in->close();
    } else {
        QPointer<MainWindow> self(this);
        // Messages come on the driver's thread; the note is written on this one.
        const bool opened = in->open(0, [self](int status, int d1, int d2) {
            const int code = midiKeyboardCode(status, d1, d2);
            // A message for which midiKeyboardCode gives a negative code is dropped on the
            // driver's thread.
            if (code < 0 || !self)
                return;
            // The note is queued to the window's thread, where self is checked again, since the
            // window may have closed in between.
            QMetaObject::invokeMethod(
                self.data(),
                [self, code] {
                    if (self)
                        self->midiKeyboardNote(code);
                },
                Qt::QueuedConnection);
        });
        // When the port does not open, the item is unchecked again.
        if (!opened && action(QStringLiteral("MidiKB")))
            action(QStringLiteral("MidiKB"))->setChecked(false);
    }
    updateStatus();
}

void MainWindow::midiKeyboardNote(int code)
{
    const NoteEntryAction a = keysAction(code, m_entry);
    // Only a code the key table consumes becomes a noteEntered signal, which the note entry
    // controller handles.
    if (a.consumed)
        Q_EMIT noteEntered(a);
}

void MainWindow::instruments()
{
    if (!m_set->hasCurrent())
        return;
    FrmYueQi dialog(m_set->current(), m_lang, this);
    dialog.exec();
    focusPage();
    // Only a change made in the dialog marks the document modified.
    if (dialog.changed())
        m_set->markModified();
}

void MainWindow::playAll()
{
    play(false);
}

void MainWindow::playSelection()
{
    play(true);
}

void MainWindow::play(bool selectionOnly)
{
    // Nothing plays without a document or while a conversion is running; playing a selection also
    // needs at least one selected record.
    if (!m_set->hasCurrent() || m_conversion.running())
        return;
    Document& doc = m_set->current();
    std::vector<Record> selected;
    if (selectionOnly) {
        if (EditContext* ctx = m_editing->context())
            selected = selectedRecords(doc, *ctx);
        if (selected.empty())
            return;
    }
    // The cursor records are page twips at 100 %.
    m_view->setZoom(1);
    m_view->redraw();
    m_ui->showBusy(QStringLiteral("Msg_PrePlayOpr"));
    m_measure.interfaceFont = m_fonts.system;
    // The slot positions are measured with the current document's settings and the interface font.
    m_measure.settings = doc.settings();
    m_conversion.setSlotPositions(layoutSlotPositions(m_measure));
    const QString work = m_paths.workFolder;
    // The play bar flips pages by loading these pictures, drawn as the page shows now.
    const auto savePage = [this, &doc, work](int page) {
        // Example: page 2 is saved as m2.tmp, a PNG drawn at scale 1; closeEvent removes these
        // files at the end.
        m_view->renderPicture(doc, page, 1, false).save(work + QStringLiteral("/m%1.tmp").arg(page), "PNG");
    };
    PlaybackFiles files;
    if (selectionOnly) {
        // A selection lies on the page shown: that page is the only one the bar shows.
        savePage(doc.CurPage);
        files = preparePlaySelection(doc, m_conversion, selected, work);
    } else {
        files = preparePlayAll(doc, m_conversion, work, savePage);
    }
    // The positions measure this score's lines; an export of another score later measures its own.
    m_conversion.setSlotPositions({});
    m_ui->showBusy(QString());
    if (!files.ok) {
        if (!files.errorKey.isEmpty())
            m_ui->showMessage(QStringLiteral("Msg_Tips"), files.errorKey);
        m_view->redraw();
        return;
    }
    // The sequencer comes from the options (tests) or from the sound module in the program's
    // folder.
    std::unique_ptr<Sequencer> sequencer = m_options.sequencer
        ? m_options.sequencer()
        : SoundModule(QCoreApplication::applicationDirPath()).createSequencer();
    PlayBarFiles bar { files.midiPath, files.cursorPath, files.cursorRecords, work, doc.CurPage, files.tempo,
        files.tempoChanges };
    PlayBar playBar(*sequencer, bar, *m_view, m_lang, this);
    playBar.start();
    if (m_options.playBarStarted)
        m_options.playBarStarted(playBar);
    // When a playBarStarted hook has closed the bar, exec is skipped; without a hook the bar
    // always runs modally.
    if (playBar.isVisible() || !m_options.playBarStarted)
        playBar.exec();
    // After playing the first page is shown again.
    m_set->selectPage(0);
    m_view->redraw();
    refreshPages();
    focusPage();
}

void MainWindow::showRecentDocs()
{
    ScorePreviewOptions preview;
    preview.workFolder = m_paths.workFolder;
    preview.emptyDocument = m_paths.emptyDocument();
    preview.programFolder = m_paths.programFolder;
    preview.interfaceFont = m_fonts.system;
    // The window returns "CMD0" for New, "CMD1" for Open, a path to open, or nothing.
    const QString choice = ShowRecentDocs(this, m_recent, findExampleScores(m_paths.programFolder), m_lang,
        [preview](const QString& path) { return makeScorePreview(path, preview); });
    if (choice == QStringLiteral("CMD0")) {
        fileNew();
    } else if (choice == QStringLiteral("CMD1")) {
        fileOpen();
    } else if (!choice.isEmpty()) {
        // The untitled document of the start gives way when nothing was done to it.
        const bool replaceStart = m_set->count() == 1 && m_set->DocModified == 0
            && m_set->lstOpenFile().value(0) == m_set->untitled()
            && !m_importedFrom.contains(&m_set->current());
        const int before = m_set->count();
        // The start document is replaced only when the chosen file opened as exactly one new
        // document.
        if (openPath(choice) && replaceStart && m_set->count() == before + 1) {
            m_set->LoadMutilFile2(0);
            m_set->RemoveFileFromList();
            refreshTabs();
        }
        m_view->zoomAuto();
    }
    focusPage();
}

void MainWindow::zoomIn()
{
    // An empty answer means the zoom changed; otherwise it is the message key of the refusal.
    const QString refused = m_view->zoomIn();
    if (!refused.isEmpty())
        showZoomRefusal(refused);
}

void MainWindow::zoomOut()
{
    const QString refused = m_view->zoomOut();
    if (!refused.isEmpty())
        showZoomRefusal(refused);
}

void MainWindow::zoomAuto() { m_view->zoomAuto(); }

void MainWindow::addPage(bool after)
{
    // after places the new page after the current one, otherwise before it.
    m_set->addPage(after);
    updateRecoveryManifest();
}

void MainWindow::deletePage()
{
    m_set->delPage();
    updateRecoveryManifest();
}

} // namespace tunola
