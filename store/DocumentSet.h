#pragma once

#include "store/Document.h"
#include "store/DocumentUi.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The open documents, one per tab: their files, working copies and saved editor states, the tab
// strip, the file commands and the page list of the current document. Everything that asks the
// user goes through DocumentUi; everything that draws or edits goes through DocumentHooks, so the
// set runs without widgets.
namespace tunola {

// Undo bookkeeping of the current document, kept here so that it travels with the document when
// the user switches tabs (the undo module reads and writes it).
struct UndoMarks {
    int position = 0;
    int top = 0;
    bool redoEnabled = false;
    bool undoEnabled = false;
};

// The state a document keeps while another one is current: "0,0,False,False,0," plus,
// optionally, the selected page and ",".
struct EditorState {
    UndoMarks undo;
    int modified = 0;
    std::optional<int> page;

    QString text() const;
    static EditorState parse(const QString& text);
};

// One tab label of the shown group.
struct TabLabel {
    int docIndex = 0;
    QString text; // ".." and the last 10 characters of the entry
    QString tooltip; // the whole entry
    bool current = false;
};

// What the rest of the program does for the document commands. Every hook is optional.
struct DocumentHooks {
    std::function<bool()> finishEdit; // the inline editor finishes its pending edit; false refuses
    std::function<void()> commitEditedRecord; // writes the edited record back
    std::function<void()> clearEditor; // hides and empties the inline editor, forgets the record
    std::function<void()> clearSelection;
    std::function<void(bool)> showPageView;
    std::function<void(Document&)> checkFonts; // installs fonts the records name
    std::function<bool(Document&)> countBars; // rebuilds the bar-count records
    std::function<void(Document&, int page)> drawPage;
    std::function<void(Document&)> reloadPlayKey;
    std::function<void(Document&)> takeUndoSnapshot;
    std::function<void(Document&)> openProperties; // after New
    // Exports the current page as "EMF", "BMP", "JPG", "PNG", "GIF" or "SVG", or every page as "PDF".
    std::function<bool(Document&, const QString& type, const QString& path)> exportPage;
    std::function<void()> tabsChanged;
    std::function<void()> pagesChanged;
    std::function<void(const QString& caption)> captionChanged;
    // The document library: the path a library save writes now (its folders made; empty when they
    // could not be), and the registration of the file just written.
    std::function<QString()> librarySavePath;
    std::function<void(const QString& path)> librarySaved;
};

// Where Save As writes and as what: the type of a typed extension that is offered ("x.JPG" under the
// document filter is a JPEG picture), else the filter's type with its lower-case extension added.
struct SaveAsTarget {
    QString path;
    QString type; // "LFX", "EMF", "BMP", "JPG", "PNG", "GIF", "PDF", "SVG"
};
SaveAsTarget saveAsTarget(const QString& chosenPath, const QString& filterType);

class DocumentSet {
public:
    // `workFolder` receives the working copies; `emptyDocument` is data.dat in the program folder.
    DocumentSet(const QString& workFolder, const QString& emptyDocument, DocumentUi& ui);
    ~DocumentSet();
    DocumentSet(const DocumentSet&) = delete;
    DocumentSet& operator=(const DocumentSet&) = delete;

    DocumentHooks hooks;
    // The interface's system font (empty bar-number fonts read as it).
    QString systemFont;
    // The caption fixed at start-up, shown after the file name.
    QString appCaption;
    // Screen twips per pixel, for the conversion's pixel values.
    double twipsPerPixel = 15;

    // ---- state ----
    int DocModified = 0; // > 0: unsaved changes in the current document
    bool CheckFontsOnLoad = false;
    // Portable mode: Save puts documents that have no ".lfx" name into the document library, and
    // Save As only exports pictures.
    bool PortableMode = false;
    UndoMarks undo;

    int count() const { return static_cast<int>(m_docs.size()); }
    int CurDocIndex() const { return m_cur; }
    int TabGroup() const { return m_tabGroup; }
    int DocCounter() const { return m_docCounter; }
    bool hasCurrent() const { return m_cur >= 0 && m_cur < count(); }
    Document& current() { return *m_docs[m_cur]; }
    Document& document(int i) { return *m_docs[i]; }
    const QStringList& lstOpenFile() const { return m_files; }
    const QStringList& lstOpenFileTmp() const { return m_temps; }
    const QStringList& lstOpenFileSign() const { return m_signs; }
    // The current file name: the document's file, empty for a new document.
    const QString& curFileName() const { return m_curFileName; }
    // The text of "UnTitle".
    QString untitled() const;
    // After a change of interface language: the documents known by the old word for "untitled"
    // take the new one (else they would pass for files of that name).
    void renameUntitled(const QString& before);

    // Every edit marks the document modified.
    void markModified() { DocModified = 1; }

    // ---- adding and switching ----

    // Appends a document (`fn` a file path or the "UnTitle" text) and copies its source to a new
    // working copy. It does not become current. False when the source could not be copied (the
    // conversion then refuses it).
    bool AddFileToList(const QString& fn);
    // Takes back the last document added while it has not become current (a file the conversion
    // refused, a score text that did not import) and deletes its working copy.
    void dropLastAdded();
    // Makes tab `tab` (0-4) of the shown group current, keeping the page of the one left.
    bool LoadMutilFile(int tab);
    // Makes document `i` current. `keepLeaving` false discards the state of the one left (closing).
    bool LoadMutilFile2(int i, bool keepLeaving = true);
    // Restores a saved state into the current editor.
    void HuanYuanCanShu(const QString& sign);
    // Loads the current document from its working copy: settings, fonts, pages, bar counts, drawing.
    bool loaddata();
    // The same after copying `file` over the working copy (an undo snapshot, for example).
    bool loaddata(const QString& file);

    // ---- tab strip ----
    std::vector<TabLabel> OpenMutilFile() const;
    bool previousGroup();
    bool nextGroup();

    // ---- file commands ----
    bool newDocument();
    bool openDocument(); // with the open dialog
    // Also for recent entries and the command line. A file the conversion refuses (not a document,
    // or a newer version) is not opened: the message shows and the current document stays.
    bool openPath(const QString& path);
    bool save();
    // Saves the current document into the document library under a new name; it keeps that name.
    bool saveToLibrary();
    // Forgets the current file name, so that the next Save chooses anew (in portable mode: the
    // library).
    void clearCurFileName();
    // Save As: a document (".lfx") or the current page as a picture, PDF (every page) or SVG.
    bool saveAs();
    // Writes the current document to `fn` (atomic compacted copy); false leaves it modified.
    bool savedata(const QString& fn);
    bool RemoveFileFromList(); // "CloseCurDoc"
    bool ClearFileList(); // "CloseAllDoc"
    // Asked when the main window closes: true lets the program end.
    bool queryClose();
    // A clean end: every working copy is closed and removed (closed documents lose theirs at once).
    // Only a crash leaves working copies behind, for recovery. The set is not used afterwards.
    void endSession();

    // The document title (first line of the header `name`) and a file name made from a text.
    QString GetDocName();
    static QString ToBeFileName(const QString& fn);
    // Caption of the main window; also sent to the caption hook.
    QString statuchg();
    // Title and credits of a new document from the interface texts.
    void UpdateTitleForLang();

    // ---- pages ----
    int pageListCount() const { return m_pageCount; }
    int pageSelection() const { return m_pageSelection; }
    QStringList pageCaptions() const;
    // 0 rebuild from the store, 1 one fewer (after delete), 2 one more (before), 3 one more and the
    // selection moves down (after). False when mode 1 finds fewer than two pages.
    bool UpdatePageLst(int mode);
    // A click in the page list.
    bool selectPage(int index);
    bool addPage(bool after);
    bool delPage();

private:
    void storeLeavingState(bool withPage);
    bool writeToLibrary();
    void applyPageSelection();
    void draw();
    void tabsChanged();

    QString m_workFolder;
    QString m_emptyDocument;
    DocumentUi& m_ui;
    std::vector<std::unique_ptr<Document>> m_docs;
    QStringList m_files;
    QStringList m_temps;
    QStringList m_signs;
    int m_cur = -1;
    int m_tabGroup = 0;
    int m_docCounter = 0;
    QString m_curFileName;
    int m_pageCount = 1;
    int m_pageSelection = 0;
};

} // namespace tunola
