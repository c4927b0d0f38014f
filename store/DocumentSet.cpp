/*
 * Keeps a set of open documents as four parallel lists indexed alike: the Document objects, their
 * source names, their working copies and their saved editor states. Only one document is current
 * (m_cur), and the tab strip shows them five at a time. Switching first stores the leaving
 * document's undo marks, modified flag and page as text, then loads the next one from its working
 * copy and restores its stored text over what the load reset. Save, Save As, library saves and
 * closing all act on the current index. The page list is held as m_pageCount and m_pageSelection,
 * and the selection is copied into Document::CurPage before anything draws.
 */
#include "store/DocumentSet.h"

#include "store/DocSettings.h"
#include "store/FileOps.h"
#include "store/LegacyConvert.h"
#include "store/Numbers.h"
#include "store/ScoreText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tunola {

namespace {

    // Document i sits in tab group i / 5 at tab i % 5, so document 7 is tab 2 of group 1.
    constexpr int kTabsPerGroup = 5;

    // PDF and SVG come last so that the older types keep their places in the list.
    const QString kSaveFilter = QStringLiteral("TUNOLA(*.lfx)|*.lfx|EMF(*.emf)|*.emf|BMP(*.bmp)|*.bmp|"
                                               "JPG(*.jpg)|*.jpg|PNG(*.png)|*.png|GIF(*.GIF)|*.gif|"
                                               "PDF(*.pdf)|*.pdf|SVG(*.svg)|*.svg");
    // Entry k (1-based) of the save dialog's filter maps to kSaveTypes[k - 1], so this list and
    // kSaveFilter must keep the same order; portable mode drops the first entry of both together.
    const QStringList kSaveTypes
        = { QStringLiteral("LFX"), QStringLiteral("EMF"), QStringLiteral("BMP"), QStringLiteral("JPG"),
              QStringLiteral("PNG"), QStringLiteral("GIF"), QStringLiteral("PDF"), QStringLiteral("SVG") };

    // Writes the words EditorState::parse reads back; parse treats anything but "False" as true.
    QString trueFalse(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

    // A working copy is only worth keeping for crash recovery: once its document is closed it
    // goes (with a journal the database may have left beside it), or the work folder fills up.
    void removeWorkingCopy(const QString& path)
    {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    }

} // namespace

SaveAsTarget saveAsTarget(const QString& chosenPath, const QString& filterType)
{
    // The name is the user's: its case stays as typed. A typed extension of an offered type wins
    // over the filter (people type "page.png" and forget the list); anything else gets the
    // filter's extension added, in lower case as files are named here.
    const QString suffix = QFileInfo(chosenPath).suffix().toUpper();
    QString typed = suffix == QStringLiteral("JPEG") ? QStringLiteral("JPG") : suffix;
    // Worked through: "page.jpeg" under the PNG filter gives suffix "JPEG", read as "JPG", which
    // is offered, so it is kept as typed; "score.txt" under LFX gives "TXT", which is not offered,
    // so the path becomes "score.txt.lfx".
    if (!typed.isEmpty() && kSaveTypes.contains(typed))
        return { chosenPath, typed };
    return { chosenPath + u'.' + filterType.toLower(), filterType };
}

QString EditorState::text() const
{
    // Five comma-terminated fields: undo marks 3 and 5, redo off, undo on and modified 1 give
    // "3,5,False,True,1,"; with page 2 the text becomes "3,5,False,True,1,2,".
    QString s = QStringLiteral("%1,%2,%3,%4,%5,")
                    .arg(undo.position)
                    .arg(undo.top)
                    .arg(trueFalse(undo.redoEnabled), trueFalse(undo.undoEnabled))
                    .arg(modified);
    if (page)
        s += QString::number(*page) + u',';
    return s;
}

EditorState EditorState::parse(const QString& text)
{
    // Reads entries 0 to 5; because text() ends every field with a comma, the sixth entry is the
    // page or empty.
    const QStringList it = splitItems(text, u',', 6);
    EditorState s;
    s.undo.position = parseWhole(it[0]).value_or(0);
    s.undo.top = parseWhole(it[1]).value_or(0);
    // Only the exact word "False" switches a flag off, so an empty or garbled field reads as
    // enabled.
    s.undo.redoEnabled = it[2] != QStringLiteral("False");
    s.undo.undoEnabled = it[3] != QStringLiteral("False");
    s.modified = parseWhole(it[4]).value_or(0);
    // An empty sixth field leaves page unset, and then HuanYuanCanShu keeps the page that loading
    // chose.
    if (!it[5].isEmpty())
        s.page = parseWhole(it[5]);
    return s;
}

// Only a reference to ui is kept, so the DocumentUi must outlive the set.
DocumentSet::DocumentSet(const QString& workFolder, const QString& emptyDocument, DocumentUi& ui)
    : m_workFolder(workFolder)
    , m_emptyDocument(emptyDocument)
    , m_ui(ui)
{
}

DocumentSet::~DocumentSet() = default;

QString DocumentSet::untitled() const { return m_ui.GetLangText(QStringLiteral("UnTitle")); }

// Entries named with the old untitled text take the new one; with no change of text, nothing is
// touched and no tab refresh is sent.
void DocumentSet::renameUntitled(const QString& before)
{
    const QString now = untitled();
    if (before == now)
        return;
    for (QString& f : m_files) {
        if (f == before)
            f = now;
    }
    if (m_curFileName == before)
        m_curFileName = now;
    tabsChanged();
}

// ---- adding and switching ----

bool DocumentSet::AddFileToList(const QString& fn)
{
    // Each document is numbered by m_docCounter, which is raised only below and never lowered, so
    // numbers are not reused after a close.
    auto doc = std::make_unique<Document>(m_workFolder, m_docCounter, m_emptyDocument);
    doc->setSystemFont(systemFont);
    ConvertOptions options;
    options.scratchFolder = m_workFolder;
    options.twipsPerPixel = twipsPerPixel;
    // Shows the conversion message while the converter is busy and clears it with an empty key
    // afterwards.
    options.busy
        = [this](bool shown) { m_ui.showBusy(shown ? QStringLiteral("Msg_DocConversion") : QString()); };
    // The options are copied into the converter, which runs only when convert() is called, as
    // openPath does, not here.
    doc->setConverter([options](const QString& workingCopy, const QString& empty) {
        return ChangDB(workingCopy, empty, options);
    });
    const bool isNew = fn == untitled();
    // A new document starts from the empty document file. The entry is added even when the copy
    // fails, and the caller learns of it only from the return value.
    const bool copied = copyOver(isNew ? m_emptyDocument : fn, doc->workingCopy());

    // All four lists grow together, and every removal below takes the same index from each, so
    // index i names one document everywhere.
    m_files << fn;
    m_temps << doc->workingCopy();
    // A document not yet visited starts from "0,0,False,False,0,": no undo marks, unmodified, no
    // stored page.
    m_signs << EditorState().text();
    m_docs.push_back(std::move(doc));
    ++m_docCounter;
    // Shows the group of the new last document: a sixth document (count 6) moves the strip to
    // group 1.
    m_tabGroup = (count() - 1) / kTabsPerGroup;
    tabsChanged();
    return copied;
}

// Must run while m_cur still names the document being left; callers set m_cur to -1 only after
// this.
void DocumentSet::storeLeavingState(bool withPage)
{
    if (!hasCurrent())
        return;
    EditorState s;
    s.undo = undo;
    s.modified = DocModified;
    if (withPage)
        s.page = m_pageSelection;
    m_signs[m_cur] = s.text();
    // The identity counter belongs to the document: it goes into the header before the cursors
    // are let go, and comes back with the next load.
    Document& d = current();
    d.SaveOnlyID();
    d.tempdata().close();
    d.memdata().close();
}

bool DocumentSet::LoadMutilFile(int tab)
{
    // The tab is relative to the shown group: tab 2 in group 1 is document 7.
    const int i = tab + kTabsPerGroup * m_tabGroup;
    if (tab < 0 || tab >= kTabsPerGroup || i >= count())
        return false;
    // A refused edit leaves everything as it was, including the current document.
    if (hooks.finishEdit && !hooks.finishEdit())
        return false;
    storeLeavingState(true);
    CheckFontsOnLoad = false;
    m_cur = -1; // already stored
    return LoadMutilFile2(i, false);
}

// Order matters: loaddata resets DocModified to 0 and rebuilds the page list, and only then does
// HuanYuanCanShu put back the stored undo marks, modified flag and page. The file name and state
// are set even when the load fails, and the load result is returned.
bool DocumentSet::LoadMutilFile2(int i, bool keepLeaving)
{
    if (i < 0 || i >= count())
        return false;
    if (keepLeaving)
        storeLeavingState(false);
    // The strip follows the document, so a switch from outside the shown group brings its tab into
    // view.
    m_tabGroup = i / kTabsPerGroup;
    m_cur = i;
    const bool loaded = loaddata();
    m_curFileName = m_files[i];
    HuanYuanCanShu(m_signs[i]);
    statuchg();
    tabsChanged();
    return loaded;
}

void DocumentSet::HuanYuanCanShu(const QString& sign)
{
    const EditorState s = EditorState::parse(sign);
    undo = s.undo;
    DocModified = s.modified;
    if (s.page && hasCurrent()) {
        // A stored page past the end is pulled back: page 9 in a 4-page document becomes 3, and an
        // empty list gives 0.
        const int page = std::clamp(*s.page, 0, std::max(0, m_pageCount - 1));
        // Redraws only if this differs from the page loaddata already selected and drew.
        if (page != m_pageSelection) {
            m_pageSelection = page;
            applyPageSelection();
            draw();
        }
    }
}

bool DocumentSet::loaddata()
{
    if (!hasCurrent())
        return false;
    Document& d = current();
    if (hooks.clearSelection)
        hooks.clearSelection();
    if (hooks.showPageView)
        hooks.showPageView(false);
    // The cursors are closed before Document::loaddata reopens the working copy.
    d.tempdata().close();
    d.memdata().close();
    if (!d.loaddata()) {
        // The working copy was made by this program a moment ago: losing it is a broken work
        // folder, not a user error.
        m_ui.showMessage(QStringLiteral("Msg_Tips"),
            QFileInfo::exists(d.workingCopy()) ? QStringLiteral("Err_UnkownSeriousErr")
                                               : QStringLiteral("Err_SysFileLost"));
        return false;
    }
    if (hooks.reloadPlayKey)
        hooks.reloadPlayKey(d);
    // CheckFontsOnLoad is set true only by openPath and ClearFileList; tab switches, New and Close
    // clear it first.
    if (CheckFontsOnLoad && hooks.checkFonts)
        hooks.checkFonts(d);
    // Mode 0 reads the page count from the store; the old selection is kept, clamped to the new
    // count.
    UpdatePageLst(0);
    if (hooks.countBars)
        hooks.countBars(d);
    draw();
    // A freshly loaded document counts as unmodified; LoadMutilFile2 then restores the stored
    // flag.
    DocModified = 0;
    if (hooks.showPageView)
        hooks.showPageView(true);
    return true;
}

bool DocumentSet::loaddata(const QString& file)
{
    if (!hasCurrent())
        return false;
    Document& d = current();
    // Compares absolute paths so that the working copy is never copied onto itself; the cursors
    // are closed before it is overwritten.
    if (QFileInfo(file).absoluteFilePath() != QFileInfo(d.workingCopy()).absoluteFilePath()) {
        d.tempdata().close();
        d.memdata().close();
        if (!copyOver(file, d.workingCopy())) {
            m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_SysFileLost"));
            return false;
        }
    }
    return loaddata();
}

// ---- tab strip ----

std::vector<TabLabel> DocumentSet::OpenMutilFile() const
{
    std::vector<TabLabel> out;
    const int first = m_tabGroup * kTabsPerGroup;
    // The last group may hold fewer than five tabs.
    for (int i = first; i < std::min(count(), first + kTabsPerGroup); ++i) {
        TabLabel t;
        t.docIndex = i;
        // "songs/waltz.lfx" is shown as "../waltz.lfx"; an entry shorter than ten characters is
        // shown whole after "..".
        t.text = QStringLiteral("..") + m_files[i].right(10);
        t.tooltip = m_files[i];
        t.current = i == m_cur;
        out.push_back(t);
    }
    return out;
}

bool DocumentSet::previousGroup()
{
    if (m_tabGroup < 1)
        return false;
    --m_tabGroup;
    tabsChanged();
    return true;
}

bool DocumentSet::nextGroup()
{
    // The last group is (count - 1) / 5: 11 documents give groups 0 to 2, and an empty set stays
    // at group 0.
    if (m_tabGroup >= (count() - 1) / kTabsPerGroup)
        return false;
    ++m_tabGroup;
    tabsChanged();
    return true;
}

void DocumentSet::tabsChanged()
{
    if (hooks.tabsChanged)
        hooks.tabsChanged();
}

// ---- file commands ----

void DocumentSet::UpdateTitleForLang()
{
    if (!hasCurrent())
        return;
    Document& d = current();
    // "[R]" in the interface text becomes a line break, the same "\r\n" that GetDocName splits on.
    const auto lines = [this](const char* key) {
        return m_ui.GetLangText(QString::fromLatin1(key))
            .replace(QStringLiteral("[R]"), QStringLiteral("\r\n"));
    };
    // Without a header record nothing is written.
    if (!d.tempdata().select(Selection::header()) || d.tempdata().isEOF())
        return;
    d.tempdata().setField(QStringLiteral("name"), lines("HereTitle"));
    d.tempdata().setField(QStringLiteral("copyright"), lines("HereCopyRight"));
    d.tempdata().Update();
}

bool DocumentSet::newDocument()
{
    if (hooks.finishEdit && !hooks.finishEdit())
        return false;
    // The copy of the empty document is not checked here; only a failed load stops New.
    AddFileToList(untitled());
    CheckFontsOnLoad = false;
    if (!LoadMutilFile2(count() - 1))
        return false;
    UpdateTitleForLang();
    // LoadMutilFile2 set the name to the untitled text; clearing it makes the caption show
    // "UnSaveDoc" and makes Save ask for a name.
    m_curFileName.clear();
    statuchg();
    if (hooks.clearEditor)
        hooks.clearEditor();
    draw();
    // The properties dialog may change what is shown, so the page is drawn again.
    if (hooks.openProperties) {
        hooks.openProperties(current());
        draw();
    }
    return true;
}

bool DocumentSet::openDocument()
{
    if (hooks.finishEdit && !hooks.finishEdit())
        return false;
    const auto path = m_ui.chooseOpenFile(m_ui.GetLangText(QStringLiteral("Msg_Open")),
        m_ui.GetLangText(QStringLiteral("Msg_AllFile")) + QStringLiteral("(*.lfx,*.lfm)|*.lfx;*.lfm"));
    // Both a cancelled dialog and an empty choice open nothing.
    if (!path || path->isEmpty())
        return false;
    return openPath(*path);
}

bool DocumentSet::openPath(const QString& path)
{
    // Asked again here because recent entries and the command line reach openPath without
    // openDocument.
    if (hooks.finishEdit && !hooks.finishEdit())
        return false;
    if (!QFileInfo(path).isFile()) {
        m_ui.showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_FileNotExist"));
        return false;
    }
    AddFileToList(path);
    // Runs the converter set up in AddFileToList on the new working copy; a failure with no
    // message key is taken as a too-new file.
    if (const StoreResult converted = m_docs.back()->convert(); !converted) {
        // Kept open under its own name, the empty document left by a refused conversion would be
        // written over the user's file by the next Save: it is not opened at all.
        dropLastAdded();
        m_ui.showMessage(QStringLiteral("Msg_OprTips"),
            converted.key.isEmpty() ? QStringLiteral("Err_FileVerTooNew") : converted.key);
        return false;
    }
    // A newly opened file starts on its first page and has its fonts checked.
    CheckFontsOnLoad = true;
    m_pageSelection = 0;
    return LoadMutilFile2(count() - 1);
}

void DocumentSet::dropLastAdded()
{
    // Does nothing when the last document is already current, so an opened document is never taken
    // back.
    if (m_docs.empty() || m_cur == count() - 1)
        return;
    const QString workingCopy = m_temps.last();
    m_docs.pop_back();
    m_files.removeLast();
    m_temps.removeLast();
    m_signs.removeLast();
    QFile::remove(workingCopy);
    // The strip returns to the current document's group, or to the last group when none is
    // current.
    m_tabGroup = std::max(0, hasCurrent() ? m_cur / kTabsPerGroup : (count() - 1) / kTabsPerGroup);
    tabsChanged();
}

bool DocumentSet::savedata(const QString& fn)
{
    if (!hasCurrent())
        return false;
    // On failure the modified flag is left as it was.
    if (const StoreResult saved = current().save(fn); !saved) {
        // The document stays modified; the user must know, or the work is believed safe.
        m_ui.showFailure(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_SaveFailed"), saved.message);
        return false;
    }
    DocModified = 0;
    return true;
}

bool DocumentSet::save()
{
    if (!hasCurrent() || (hooks.finishEdit && !hooks.finishEdit()))
        return false;
    if (hooks.commitEditedRecord)
        hooks.commitEditedRecord();
    // Only a document already saved in the current format is written in place; new documents and
    // older ".lfm" files ask for a name first.
    if (m_curFileName.size() < 2 || m_curFileName == untitled()
        || !m_curFileName.endsWith(QStringLiteral(".lfx"), Qt::CaseInsensitive))
        return PortableMode ? writeToLibrary() : saveAs();
    if (!savedata(m_curFileName))
        return false;
    m_files[m_cur] = m_curFileName;
    tabsChanged();
    return true;
}

bool DocumentSet::saveToLibrary()
{
    if (!hasCurrent() || (hooks.finishEdit && !hooks.finishEdit()))
        return false;
    if (hooks.commitEditedRecord)
        hooks.commitEditedRecord();
    return writeToLibrary();
}

// Does not finish the edit itself: save() and saveToLibrary() have already done so.
bool DocumentSet::writeToLibrary()
{
    // Named after the moment of the save, so every library save of a document without its own
    // ".lfx" file is a new entry; nothing is written when today's folder cannot be made.
    const QString path = hooks.librarySavePath ? hooks.librarySavePath() : QString();
    if (path.isEmpty() || !savedata(path))
        return false;
    if (hooks.librarySaved)
        hooks.librarySaved(path);
    // The tab entry and the current name take the library path, so the caption and later saves use
    // it.
    m_files[m_cur] = path;
    m_curFileName = path;
    tabsChanged();
    statuchg();
    return true;
}

void DocumentSet::clearCurFileName()
{
    m_curFileName.clear();
    statuchg();
}

bool DocumentSet::saveAs()
{
    if (!hasCurrent() || (hooks.finishEdit && !hooks.finishEdit()))
        return false;
    SaveDialogRequest req;
    req.title = m_ui.GetLangText(QStringLiteral("Msg_Save"));
    // In portable mode documents are kept in the library: Save As only exports.
    const qsizetype skip = PortableMode ? 1 : 0;
    const QStringList types = kSaveTypes.mid(skip);
    req.filter = kSaveFilter.split(u'|').mid(2 * skip).join(u'|');
    req.defaultExtension = PortableMode ? QStringLiteral("*.emf") : QStringLiteral("*.lfx");
    // The dialog's filter index is 1-based; it is checked against the type list below before use.
    req.filterIndex = 1;
    req.proposedName = ToBeFileName(GetDocName());
    const SaveDialogResult chosen = m_ui.chooseSaveFile(req);
    if (chosen.path.isEmpty() || chosen.filterIndex < 1 || chosen.filterIndex > types.size())
        return false;
    // In portable mode, filter 4 is "PNG", so a chosen "cover" becomes "cover.png".
    const SaveAsTarget target = saveAsTarget(chosen.path, types[chosen.filterIndex - 1]);
    const QString& type = target.type;
    QString name = target.path;
    if (QFileInfo::exists(name)
        && m_ui.ask(m_ui.GetLangText(QStringLiteral("Msg_Tips")),
               m_ui.GetLangText(QStringLiteral("Msg_OverwriteFiles")) + name, false)
            != Answer::Yes)
        return false;
    if (hooks.commitEditedRecord)
        hooks.commitEditedRecord();
    // Only an LFX save renames the document and clears its modified flag; exports leave both
    // unchanged.
    if (type == QStringLiteral("LFX")) {
        if (!savedata(name))
            return false;
        m_files[m_cur] = name;
        m_curFileName = name;
        tabsChanged();
        statuchg();
        return true;
    }
    // Without an export hook, nothing is written and the result is false.
    return hooks.exportPage && hooks.exportPage(current(), type, name);
}

bool DocumentSet::RemoveFileFromList()
{
    if (!hasCurrent() || (hooks.finishEdit && !hooks.finishEdit()))
        return false;
    if (!queryClose())
        return false;
    // queryClose runs first, so the last document can still be saved here even though it stays
    // open.
    if (count() <= 1)
        return false; // the last document is never closed
    current().tempdata().close();
    current().memdata().close();
    const QString closedCopy = m_temps.value(m_cur);
    m_docs.erase(m_docs.begin() + m_cur);
    m_files.removeAt(m_cur);
    m_temps.removeAt(m_cur);
    m_signs.removeAt(m_cur);
    removeWorkingCopy(closedCopy);
    // The document that followed takes the closed index; closing the last of 3 (index 2) makes
    // index 1 current.
    const int next = std::min(m_cur, count() - 1);
    m_cur = -1; // the closed document's state is discarded
    CheckFontsOnLoad = false;
    return LoadMutilFile2(next, false);
}

bool DocumentSet::ClearFileList()
{
    if (hooks.finishEdit && !hooks.finishEdit())
        return false;
    if (!queryClose())
        return false;
    // The working-copy paths are copied out before the lists are emptied; the documents are
    // destroyed before their files are removed.
    const QStringList closedCopies = m_temps;
    m_docs.clear();
    m_files.clear();
    m_temps.clear();
    m_signs.clear();
    for (const QString& copy : closedCopies)
        removeWorkingCopy(copy);
    m_cur = -1;
    // The set is never left empty: a fresh untitled document becomes current.
    AddFileToList(untitled());
    CheckFontsOnLoad = true;
    return LoadMutilFile2(0, false);
}

void DocumentSet::endSession()
{
    // The lists are left as they are, which is why the set is not used again afterwards.
    for (int i = 0; i < count(); ++i) {
        document(i).tempdata().close();
        document(i).memdata().close();
        removeWorkingCopy(m_temps.value(i));
    }
}

bool DocumentSet::queryClose()
{
    // Only the current document's flag is checked.
    if (DocModified <= 0)
        return true;
    const Answer a = m_ui.ask(m_ui.GetLangText(QStringLiteral("Msg_Tips")),
        m_ui.GetLangText(QStringLiteral("Msg_NeedToSave")), true);
    if (a == Answer::Cancel)
        return false;
    // A save that did not happen (dialog cancelled, write failed) keeps the document open rather
    // than dropping the changes.
    if (a == Answer::Yes)
        return save() && DocModified == 0;
    return true;
}

QString DocumentSet::GetDocName()
{
    if (!hasCurrent())
        return {};
    clsDB& db = current().tempdata();
    if (!db.select(Selection::header()) || db.isEOF())
        return {};
    // Only the first line of the title is used; an empty string is returned without a header.
    return db.fieldText(QStringLiteral("name")).split(QStringLiteral("\r\n")).value(0);
}

QString DocumentSet::ToBeFileName(const QString& fn)
{
    QString out = fn;
    // Drops the nine characters listed, so "Air: on G?" becomes "Air on G".
    out.removeIf([](QChar c) { return QStringLiteral("/\\:*?\"<>|").contains(c); });
    return out;
}

QString DocumentSet::statuchg()
{
    const QString file
        = m_curFileName.isEmpty() ? m_ui.GetLangText(QStringLiteral("UnSaveDoc")) : m_curFileName;
    const QString caption = file + QStringLiteral(" - ") + appCaption;
    if (hooks.captionChanged)
        hooks.captionChanged(caption);
    return caption;
}

// ---- pages ----

QStringList DocumentSet::pageCaptions() const
{
    const QString format = m_ui.GetLangText(QStringLiteral("Cap_PageNum"));
    QStringList out;
    for (int i = 0; i < m_pageCount; ++i)
        out << QString(format).replace(QStringLiteral("[VAL]"), QString::number(i + 1));
    return out;
}

bool DocumentSet::UpdatePageLst(int mode)
{
    if (!hasCurrent())
        return false;
    // Modes 1 to 3 adjust the count without reading the store; only the default mode counts the
    // pages in the store.
    switch (mode) {
    case 1:
        if (m_pageCount < 2) {
            m_ui.showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_PageRemoveError"));
            return false;
        }
        --m_pageCount;
        break;
    case 2:
        ++m_pageCount;
        break;
    case 3:
        ++m_pageCount;
        // A page added after the current one moves the selection onto it.
        ++m_pageSelection;
        break;
    default:
        m_pageCount = current().pageCount();
        break;
    }
    // After deleting the last of 4 pages, the count falls to 3 and a selection of 3 becomes 2.
    m_pageSelection = std::clamp(m_pageSelection, 0, m_pageCount - 1);
    applyPageSelection();
    if (hooks.pagesChanged)
        hooks.pagesChanged();
    return true;
}

void DocumentSet::applyPageSelection()
{
    // CurPage always takes the list's selection; draw() reads it from there.
    if (hasCurrent())
        current().CurPage = m_pageSelection;
}

void DocumentSet::draw()
{
    if (hasCurrent() && hooks.drawPage)
        hooks.drawPage(current(), current().CurPage);
}

bool DocumentSet::selectPage(int index)
{
    if (!hasCurrent() || index < 0 || index >= m_pageCount)
        return false;
    // Clicking the page already shown succeeds without finishing the edit.
    if (index == current().CurPage)
        return true;
    if (hooks.finishEdit && !hooks.finishEdit())
        return false; // the list keeps showing the old page
    m_pageSelection = index;
    applyPageSelection();
    Document& d = current();
    // Page numbers depend on the page shown first.
    if (d.tempdata().select(Selection::pageNumberOnPage(index)))
        d.tempdata().setFieldSelected(QStringLiteral("draw"), QString());
    draw();
    if (hooks.clearEditor)
        hooks.clearEditor();
    return true;
}

bool DocumentSet::addPage(bool after)
{
    if (!hasCurrent() || (hooks.finishEdit && !hooks.finishEdit()))
        return false;
    Document& d = current();
    // The snapshot is taken before any record moves, so undo returns to the page layout before the
    // insert.
    if (hooks.takeUndoSnapshot)
        hooks.takeUndoSnapshot(d);
    markModified();
    QString templateText;
    // Template text is read before the shift, from the templates selection.
    if (d.tempdata().select(Selection::templates()) && !d.tempdata().isEOF())
        templateText = d.tempdata().fieldText(QStringLiteral("templatedata"));
    const int cur = d.CurPage;
    clsDB& db = d.tempdata();
    // Adding after page 2 shifts pages 3 and up by one and frees page 3; adding before shifts from
    // page 2, and the old page 2 becomes page 3.
    if (!db.select(Selection::pagesFrom(after ? cur + 1 : cur)))
        return false;
    {
        // All the shifted records are committed together; any failed update returns before the
        // commit.
        clsDB::Transaction tx(db);
        for (; !db.isEOF(); db.MoveNext()) {
            db.setField(QStringLiteral("p"), db.fieldInt(QStringLiteral("p")) + 1);
            if (!db.Update())
                return false;
        }
        if (!tx.commit())
            return false;
    }
    d.CurPage = after ? cur + 1 : cur;
    if (!templateText.isEmpty())
        TXTToDB(d, templateText, true);
    // A page is a page because something stands on it: an empty new one gets its bar count (no
    // bars yet), so that it is saved, counted and can be deleted again while it is still empty.
    if (db.select(Selection::page(d.CurPage)) && db.isEOF()) {
        bool border = false;
        // The neighbour is the old current page: at cur + 1 after an insert before it, at cur
        // after an insert after it. Its border setting is copied.
        if (db.select(Selection::barCountOnPage(d.CurPage == cur ? cur + 1 : cur)) && !db.isEOF())
            border = Document::readBarCount(db.fieldText(QStringLiteral("datap"))).border;
        d.UpdatePageBar(d.CurPage, 0, border);
    }
    UpdatePageLst(after ? 3 : 2);
    draw();
    return true;
}

bool DocumentSet::delPage()
{
    if (!hasCurrent() || (hooks.finishEdit && !hooks.finishEdit()))
        return false;
    Document& d = current();
    // Both the list and the store must hold at least two pages.
    if (m_pageCount < 2 || d.pageCount() < 2) {
        m_ui.showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_PageRemoveError"));
        return false;
    }
    const int cur = d.CurPage;
    clsDB& db = d.tempdata();
    // A page with music on it is not thrown away on one click: the user confirms first. Its page
    // number and bar count are made by the program and do not count.
    bool holdsRecords = false;
    if (db.select(Selection::pageNotBarCount(cur))) {
        // The loop stops at the first record whose "bak" is not "YM".
        for (; !db.isEOF() && !holdsRecords; db.MoveNext())
            holdsRecords = db.fieldText(QStringLiteral("bak")) != QStringLiteral("YM");
    }
    if (holdsRecords) {
        QString question = m_ui.GetLangText(QStringLiteral("Msg_DelPageAsk"));
        // A language file from an older version lacks the text: the question is asked all the same.
        if (question == QStringLiteral("Msg_DelPageAsk"))
            question = QStringLiteral(
                "Page [VAL] holds notes, texts or other objects. Delete the page and everything on it?");
        // The page is shown 1-based: index 2 is asked about as page 3.
        question.replace(QStringLiteral("[VAL]"), QString::number(cur + 1));
        if (m_ui.ask(m_ui.GetLangText(QStringLiteral("Msg_Tips")), question, false) != Answer::Yes)
            return false;
    }
    if (hooks.takeUndoSnapshot)
        hooks.takeUndoSnapshot(d);
    markModified();
    {
        clsDB::Transaction tx(db);
        // Deleting page 1 of 4 clears its records and renumbers pages 2 and 3 as 1 and 2, all in
        // one transaction.
        if (!d.cleardata(Selection::page(cur)) || !db.select(Selection::pagesFrom(cur + 1)))
            return false;
        for (; !db.isEOF(); db.MoveNext()) {
            db.setField(QStringLiteral("p"), db.fieldInt(QStringLiteral("p")) - 1);
            if (!db.Update())
                return false;
        }
        if (!tx.commit())
            return false;
    }
    // Mode 1 lowers the count, and the selection is clamped if the deleted page was the last one.
    UpdatePageLst(1);
    draw();
    return true;
}

} // namespace tunola
