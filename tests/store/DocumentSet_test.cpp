// The open documents: tabs, switching with saved editor state, file commands and the page list,
// driven through a scripted user.
#include "store_fixture.h"

#include "store/DocumentSet.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tunola::test {
namespace {

    // Answers questions and dialogs from queues and records what it was shown.
    class ScriptedUi : public DocumentUi {
    public:
        // Language texts the set asks for by key; GetLangText returns the key itself for any key
        // not listed here, so unknown message keys reach the tests unchanged. "[R]" in a text
        // stands for a line break: the credits read back as "Words: A\r\nMusic: B", and the
        // document name is taken from the first line of "Song[R]Sub[R]Style".
        QHash<QString, QString> texts {
            { QStringLiteral("UnTitle"), QStringLiteral("Untitled") },
            { QStringLiteral("Cap_PageNum"), QStringLiteral("Page [VAL]") },
            { QStringLiteral("HereTitle"), QStringLiteral("Song[R]Sub[R]Style") },
            { QStringLiteral("HereCopyRight"), QStringLiteral("Words: A[R]Music: B") },
            { QStringLiteral("UnSaveDoc"), QStringLiteral("Not saved") },
            { QStringLiteral("Msg_OverwriteFiles"), QStringLiteral("Replace ") },
        };
        // Replies to ask, taken in order; once the queue is empty every question is answered
        // Cancel.
        std::deque<Answer> answers;
        // Replies to the save dialog; when empty, chooseSaveFile returns a default-constructed
        // result, which the tests treat as a cancelled dialog.
        std::deque<SaveDialogResult> saves;
        std::deque<QString> opens; // an empty path cancels
        QStringList messages; // text keys
        QStringList questions;
        // Every save request is kept, so tests can count dialogs and check the proposed name and
        // filter.
        std::vector<SaveDialogRequest> saveRequests;

        // The key itself is the fallback, which is why showMessage records keys such as
        // "Err_FileNotExist".
        QString GetLangText(const QString& key) const override { return texts.value(key, key); }
        void showMessage(const QString&, const QString& textKey) override { messages << textKey; }
        Answer ask(const QString&, const QString& text, bool) override
        {
            questions << text;
            if (answers.empty())
                return Answer::Cancel;
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        // Both an empty queue and an empty queued path give nullopt, so an open dialog with
        // nothing scripted counts as cancelled.
        std::optional<QString> chooseOpenFile(const QString&, const QString&) override
        {
            if (opens.empty())
                return std::nullopt;
            const QString p = opens.front();
            opens.pop_front();
            if (p.isEmpty())
                return std::nullopt;
            return p;
        }
        SaveDialogResult chooseSaveFile(const SaveDialogRequest& r) override
        {
            saveRequests.push_back(r);
            if (saves.empty())
                return {};
            auto s = saves.front();
            saves.pop_front();
            return s;
        }
    };

    class DocumentSetTest : public ::testing::Test {
    protected:
        // The template file must exist before the set is built, and the set must have its first
        // untitled document before any test runs, so every test starts with one document whose
        // working copy is "0.tmp" in the work folder.
        void SetUp() override
        {
            ASSERT_TRUE(writeEmptyDocument(empty()).ok);
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("work")));
            set = std::make_unique<DocumentSet>(m_dir.filePath(QStringLiteral("work")), empty(), ui);
            set->appCaption = QStringLiteral("Tunola");
            // Each page drawn is recorded, so tests can check which page a selection painted.
            set->hooks.drawPage = [this](Document&, int page) { drawn.push_back(page); };
            set->hooks.checkFonts = [this](Document&) { ++fontChecks; };
            ASSERT_TRUE(set->newDocument());
        }
        QString empty() const { return m_dir.filePath(QStringLiteral("data.dat")); }
        QString path(const QString& n) const { return m_dir.filePath(n); }

        // A saved score with records on the given pages (written through a document of its own).
        QString makeScore(const QString& name, std::initializer_list<int> pages,
            const QString& title = QStringLiteral("Tune"))
        {
            // Each helper document gets a number from 900 up, so its files never share a number
            // with the set's documents or with each other.
            Document d(m_dir.path(), 900 + static_cast<int>(m_made++), empty());
            EXPECT_TRUE(d.createNew().ok);
            for (int p : pages)
                addBox(d, 3, p, 100, 100, 200, 200, QStringLiteral("p%1").arg(p));
            // The title is written to the header's "name" field followed by a line break, as
            // stored titles are; the document title read back is "Old" for the title "Old".
            d.tempdata().select(Selection::header());
            d.tempdata().setField(QStringLiteral("name"), title + QStringLiteral("\r\n"));
            d.tempdata().Update();
            EXPECT_TRUE(d.save(path(name)).ok);
            return path(name);
        }

        QTemporaryDir m_dir;
        ScriptedUi ui;
        std::unique_ptr<DocumentSet> set;
        std::vector<int> drawn;
        int fontChecks = 0;
        size_t m_made = 0;
    };

    TEST_F(DocumentSetTest, NewDocumentTakesTitleAndCreditsFromTheLanguage)
    {
        EXPECT_EQ(set->count(), 1);
        EXPECT_EQ(set->lstOpenFile(), QStringList { QStringLiteral("Untitled") });
        // The saved state of a fresh document is all zeros and False with no page entry.
        EXPECT_EQ(set->lstOpenFileSign(), QStringList { QStringLiteral("0,0,False,False,0,") });
        EXPECT_EQ(set->lstOpenFileTmp().value(0),
            QDir(m_dir.filePath(QStringLiteral("work"))).filePath(QStringLiteral("0.tmp")));
        EXPECT_TRUE(set->curFileName().isEmpty());
        // The caption is the "UnSaveDoc" text, " - ", then the application caption, because no
        // file name is set yet.
        EXPECT_EQ(set->statuchg(), QStringLiteral("Not saved - Tunola"));
        EXPECT_EQ(set->GetDocName(), QStringLiteral("Song"));
        clsDB& db = set->current().tempdata();
        ASSERT_TRUE(db.select(Selection::header()));
        EXPECT_EQ(db.fieldText(QStringLiteral("copyright")), QStringLiteral("Words: A\r\nMusic: B"));
        EXPECT_EQ(set->DocModified, 0);
        EXPECT_FALSE(drawn.empty());
    }

    TEST_F(DocumentSetTest, ElevenDocumentsAndTheirTabGroups)
    {
        // Documents 1 to 10 are added on top of the one from SetUp, eleven in all.
        for (int i = 1; i < 11; ++i)
            ASSERT_TRUE(set->newDocument());
        EXPECT_EQ(set->count(), 11);
        EXPECT_EQ(set->DocCounter(), 11);
        EXPECT_EQ(set->CurDocIndex(), 10);
        // Tabs come in groups of five: index 10 lies in group 2, which holds only that one tab.
        EXPECT_EQ(set->TabGroup(), 2);
        auto tabs = set->OpenMutilFile();
        ASSERT_EQ(tabs.size(), 1u);
        EXPECT_EQ(tabs[0].docIndex, 10);
        // Tab texts start with "..", and a name of ten characters or fewer shows whole.
        EXPECT_EQ(tabs[0].text, QStringLiteral("..Untitled")) << "a short entry is shown whole";
        EXPECT_TRUE(tabs[0].current);
        // Group 2 is the last, so there is no next group.
        EXPECT_FALSE(set->nextGroup());

        // Going back shows group 1, documents 5 to 9; the current document is not in it.
        ASSERT_TRUE(set->previousGroup());
        tabs = set->OpenMutilFile();
        ASSERT_EQ(tabs.size(), 5u);
        EXPECT_EQ(tabs.front().docIndex, 5);
        EXPECT_EQ(tabs.back().docIndex, 9);
        EXPECT_FALSE(tabs.back().current);

        // A click on the third tab of the shown group.
        ASSERT_TRUE(set->LoadMutilFile(2));
        // A tab index counts within the shown group: 5 + 2 = 7.
        EXPECT_EQ(set->CurDocIndex(), 7);
        EXPECT_EQ(set->TabGroup(), 1);
        // Group 1 has tabs 0 to 4 only, so 5 is refused.
        EXPECT_FALSE(set->LoadMutilFile(5));
        // Switching away does not delete the previous document's working copy.
        EXPECT_TRUE(
            QFile::exists(QDir(m_dir.filePath(QStringLiteral("work"))).filePath(QStringLiteral("10.tmp"))));
    }

    TEST_F(DocumentSetTest, LongEntriesShowTheirLastTenCharacters)
    {
        // Opening a file adds it as a second tab.
        set->openPath(makeScore(QStringLiteral("a-rather-long-name.lfx"), { 0 }));
        const auto tabs = set->OpenMutilFile();
        ASSERT_EQ(tabs.size(), 2u);
        // Only the last ten characters of the path follow "..": "a-rather-long-name.lfx" shows as
        // "..g-name.lfx", and the tooltip holds the full path.
        EXPECT_EQ(tabs[1].text, QStringLiteral("..g-name.lfx"));
        EXPECT_EQ(tabs[1].tooltip, path(QStringLiteral("a-rather-long-name.lfx")));
    }

    TEST_F(DocumentSetTest, StateIsSavedAndRestoredWhenSwitching)
    {
        // Document 0 gets two pages, undo marks, a change and an allocated identity.
        addBox(set->current(), 3, 1, 0, 0, 10, 10);
        // The page list is rebuilt from the store; with a record on page 1 it lists pages 0 and 1.
        set->UpdatePageLst(0);
        ASSERT_TRUE(set->selectPage(1));
        // The undo fields are position, top, redoEnabled, undoEnabled, in that order; the saved
        // state below writes them as "3,5,True,False", followed by DocModified.
        set->undo = { 3, 5, true, false };
        set->DocModified = 1;
        const int id = set->current().allocateOnlyId();

        // Creating a document stores the old one's state without a page entry, then resets undo,
        // DocModified and the page list for the new one.
        ASSERT_TRUE(set->newDocument());
        EXPECT_EQ(set->lstOpenFileSign().value(0), QStringLiteral("3,5,True,False,1,"));
        EXPECT_EQ(set->undo.position, 0);
        EXPECT_EQ(set->DocModified, 0);
        EXPECT_EQ(set->pageListCount(), 1);
        EXPECT_EQ(set->current().CurPage, 0);

        // Tab clicks keep the page as well.
        ASSERT_TRUE(set->LoadMutilFile(0));
        // A tab click stores the page as well, so document 1's state ends with its page 0.
        EXPECT_EQ(set->lstOpenFileSign().value(1), QStringLiteral("0,0,False,False,0,0,"));
        EXPECT_EQ(set->undo.position, 3);
        EXPECT_EQ(set->undo.top, 5);
        EXPECT_TRUE(set->undo.redoEnabled);
        EXPECT_FALSE(set->undo.undoEnabled);
        EXPECT_EQ(set->DocModified, 1);
        EXPECT_EQ(set->current().nextOnlyId(), id) << "the identity counter travels with the document";
        EXPECT_EQ(set->pageListCount(), 2);
        // Left without a page, the selection stayed where the other document had it.
        EXPECT_EQ(set->current().CurPage, 0);

        ASSERT_TRUE(set->selectPage(1));
        ASSERT_TRUE(set->LoadMutilFile(1));
        // Now the state carries page 1, and switching back restores both the current page and the
        // list selection.
        EXPECT_EQ(set->lstOpenFileSign().value(0), QStringLiteral("3,5,True,False,1,1,"));
        ASSERT_TRUE(set->LoadMutilFile(0));
        EXPECT_EQ(set->current().CurPage, 1);
        EXPECT_EQ(set->pageSelection(), 1);

        // A saved page beyond the document's pages is clamped.
        set->HuanYuanCanShu(QStringLiteral("0,0,,False,0,9,"));
        EXPECT_EQ(set->pageSelection(), 1);
        EXPECT_TRUE(set->undo.redoEnabled) << "only \"False\" disables";
    }

    TEST_F(DocumentSetTest, ClosingAsksAndNeverClosesTheLastDocument)
    {
        // Even the last document asks about unsaved changes; answering No still closes nothing,
        // because at least one document must stay open.
        set->DocModified = 1;
        ui.answers = { Answer::No };
        EXPECT_FALSE(set->RemoveFileFromList());
        EXPECT_EQ(set->count(), 1);
        EXPECT_EQ(ui.questions.size(), 1);

        ASSERT_TRUE(set->newDocument());
        ASSERT_TRUE(set->newDocument());
        // The middle one of three documents becomes current, so closing it leaves documents on
        // both sides.
        ASSERT_TRUE(set->LoadMutilFile2(1));
        set->DocModified = 1;
        ui.answers = { Answer::Cancel };
        // Cancel at the question keeps everything open.
        EXPECT_FALSE(set->RemoveFileFromList());
        EXPECT_EQ(set->count(), 3);

        // Yes, but the save dialog is cancelled: the changes are not thrown away.
        ui.answers = { Answer::Yes };
        // Yes saves first, and since no save dialog answer is queued the save fails and the
        // document stays open.
        EXPECT_FALSE(set->RemoveFileFromList());
        EXPECT_EQ(set->count(), 3);

        ui.answers = { Answer::No };
        // No closes without saving; the later document ("2.tmp") moves down into index 1 and
        // becomes current.
        ASSERT_TRUE(set->RemoveFileFromList());
        EXPECT_EQ(set->count(), 2);
        EXPECT_EQ(set->CurDocIndex(), 1);
        EXPECT_EQ(set->lstOpenFileTmp().value(1).section(u'/', -1), QStringLiteral("2.tmp"));
        EXPECT_EQ(set->DocModified, 0) << "the document that became current has its own state";

        // DocModified is 0 for this document, so it closes without a question; the first document
        // becomes current and, as the last one, cannot be closed.
        ASSERT_TRUE(set->RemoveFileFromList());
        EXPECT_EQ(set->CurDocIndex(), 0);
        EXPECT_FALSE(set->RemoveFileFromList());
    }

    TEST_F(DocumentSetTest, CloseAllLeavesOneFreshUntitledDocument)
    {
        ASSERT_TRUE(set->newDocument());
        set->undo = { 2, 2, false, true };
        // None of the documents is modified, so all close without questions and one new untitled
        // document replaces them.
        ASSERT_TRUE(set->ClearFileList());
        EXPECT_EQ(set->count(), 1);
        EXPECT_EQ(set->CurDocIndex(), 0);
        EXPECT_EQ(set->lstOpenFile(), QStringList { QStringLiteral("Untitled") });
        EXPECT_EQ(set->lstOpenFileSign(), QStringList { QStringLiteral("0,0,False,False,0,") });
        // Document numbers keep counting: 0 and 1 were used, so the fresh document's working copy
        // is "2.tmp".
        EXPECT_EQ(set->lstOpenFileTmp().value(0).section(u'/', -1), QStringLiteral("2.tmp"));
        EXPECT_EQ(set->undo.position, 0);
        // After closing all, fonts are checked again on the next load.
        EXPECT_TRUE(set->CheckFontsOnLoad);
    }

    TEST_F(DocumentSetTest, NewDocumentsAlignLyricsAndOpenedOnesKeepTheirChoice)
    {
        // Lyric alignment is on for a document made by newDocument.
        EXPECT_TRUE(set->current().settings().wsAutoAlign);
        // A stored document with alignment off keeps it off.
        const QString off = makeScore(QStringLiteral("off.lfx"), { 0 }, QStringLiteral("Off"));
        {
            Document doc(m_dir.path(), 90, empty());
            ASSERT_TRUE(doc.openFile(off).ok);
            // The setting lives in the header's "sign" field, so it must be written back there and
            // updated before saving, or the file would keep alignment on.
            doc.settings().wsAutoAlign = false;
            clsDB& db = doc.tempdata();
            ASSERT_TRUE(db.select(Selection::header()));
            db.setField(QStringLiteral("sign"), doc.settings().signText());
            ASSERT_TRUE(db.Update());
            ASSERT_TRUE(doc.save(off).ok);
        }
        // Opening takes the stored setting instead of the default for new documents.
        ASSERT_TRUE(set->openPath(off));
        EXPECT_FALSE(set->current().settings().wsAutoAlign);
    }

    TEST_F(DocumentSetTest, ClosedDocumentsLeaveNoWorkingCopyBehind)
    {
        ASSERT_TRUE(set->newDocument());
        ASSERT_TRUE(set->newDocument());
        // One working copy per open document, all present before any close.
        const QStringList copies = set->lstOpenFileTmp();
        ASSERT_EQ(copies.size(), 3);
        for (const QString& c : copies)
            ASSERT_TRUE(QFile::exists(c));

        // Closing one document removes its copy only.
        ASSERT_TRUE(set->RemoveFileFromList());
        // The current (last) document closes, so only its copy "2.tmp" goes.
        EXPECT_FALSE(QFile::exists(copies[2]));
        EXPECT_TRUE(QFile::exists(copies[0]));
        EXPECT_TRUE(QFile::exists(copies[1]));

        // Closing all removes every copy but the fresh document's.
        ASSERT_TRUE(set->ClearFileList());
        EXPECT_FALSE(QFile::exists(copies[0]));
        EXPECT_FALSE(QFile::exists(copies[1]));
        const QString fresh = set->lstOpenFileTmp().value(0);
        EXPECT_TRUE(QFile::exists(fresh));

        // A clean end leaves the work folder empty.
        set->endSession();
        EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("work"))).entryList(QDir::Files), QStringList());
    }

    TEST_F(DocumentSetTest, SaveAsAppendsTheChosenTypeAndAsksBeforeReplacing)
    {
        // Untitled documents go through Save As; the proposed name is the title without the
        // characters a file name cannot hold.
        set->current().tempdata().select(Selection::header());
        // The first line of the title holds every character a file name cannot take; they are
        // dropped from the proposed name, and the second line is not used.
        set->current().tempdata().setField(
            QStringLiteral("name"), QStringLiteral("a/b:c*?\"<>|d\r\nsub\r\n"));
        set->current().tempdata().Update();
        set->DocModified = 1;
        // Filter 1 is the document type, so the chosen "song" becomes "song.lfx".
        ui.saves = { { path(QStringLiteral("song")), 1 } };
        ASSERT_TRUE(set->save());
        ASSERT_EQ(ui.saveRequests.size(), 1u);
        EXPECT_EQ(ui.saveRequests[0].proposedName, QStringLiteral("abcd"));
        EXPECT_EQ(ui.saveRequests[0].filterIndex, 1);
        const QString saved = path(QStringLiteral("song.lfx"));
        EXPECT_TRUE(QFile::exists(saved));
        EXPECT_EQ(set->curFileName(), saved);
        EXPECT_EQ(set->lstOpenFile().value(0), saved);
        EXPECT_EQ(set->DocModified, 0);
        // After a save the caption shows the file path in place of "Not saved".
        EXPECT_EQ(set->statuchg(), saved + QStringLiteral(" - Tunola"));

        // Saved under an ".lfx" name, the next Save writes in place without a dialog.
        set->DocModified = 1;
        // The document now has an ".lfx" name, so Save writes in place and asks no name.
        ASSERT_TRUE(set->save());
        EXPECT_EQ(ui.saveRequests.size(), 1u);
        EXPECT_EQ(set->DocModified, 0);

        // An existing file is replaced only after Yes.
        set->DocModified = 1;
        // Choosing the file already on disk asks with the "Msg_OverwriteFiles" text followed by
        // the path; No cancels, and the document stays modified.
        ui.saves = { { saved, 1 } };
        ui.answers = { Answer::No };
        EXPECT_FALSE(set->saveAs());
        EXPECT_EQ(ui.questions.value(0), QStringLiteral("Replace ") + saved);
        EXPECT_EQ(set->DocModified, 1);

        // Picture types go to the exporter with their extension.
        QString exported;
        // The exporter receives the type and the full path with the added extension.
        set->hooks.exportPage = [&](Document&, const QString& type, const QString& p) {
            exported = type + u' ' + p;
            return true;
        };
        // Filter 5 is PNG, so "page" becomes "page.png"; exporting a picture does not change the
        // document's file name.
        ui.saves = { { path(QStringLiteral("page")), 5 } };
        EXPECT_TRUE(set->saveAs());
        EXPECT_EQ(exported, QStringLiteral("PNG ") + path(QStringLiteral("page.png")));
        EXPECT_EQ(set->curFileName(), saved);

        // A typed picture extension under the document filter makes a picture, not "x.jpg.lfx".
        ui.saves = { { path(QStringLiteral("x.jpg")), 1 } };
        EXPECT_TRUE(set->saveAs());
        EXPECT_EQ(exported, QStringLiteral("JPG ") + path(QStringLiteral("x.jpg")));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.jpg.lfx"))));
        EXPECT_EQ(set->curFileName(), saved);
    }

    TEST(SaveAsTarget, KeepsTheTypedNameAndTakesTheTypeFromAnOfferedExtension)
    {
        // Each case gives what the user typed, the type of the chosen filter, and the path and
        // type expected back.
        struct Case {
            const char* typed;
            const char* filterType;
            const char* path;
            const char* type;
        };
        const Case cases[] = {
            { "/d/song", "LFX", "/d/song.lfx", "LFX" },
            { "/d/Song.LFX", "LFX", "/d/Song.LFX", "LFX" }, // the user's case stays
            { "/d/x.jpg", "LFX", "/d/x.jpg", "JPG" }, // typed type wins over the filter
            { "/d/x.JPEG", "PNG", "/d/x.JPEG", "JPG" },
            { "/d/hymn.pdf", "LFX", "/d/hymn.pdf", "PDF" },
            { "/d/page", "SVG", "/d/page.svg", "SVG" },
            { "/d/my.song", "LFX", "/d/my.song.lfx", "LFX" }, // not an offered type: a name part
            { "/d/v1.2/page", "PNG", "/d/v1.2/page.png", "PNG" }, // a dot in the folder is not a type
            { "/d/notes.txt", "LFX", "/d/notes.txt.lfx", "LFX" },
        };
        // Each failing case is labelled with the typed name.
        for (const Case& c : cases) {
            const SaveAsTarget t = saveAsTarget(QString::fromUtf8(c.typed), QString::fromUtf8(c.filterType));
            EXPECT_EQ(t.path, QString::fromUtf8(c.path)) << c.typed;
            EXPECT_EQ(t.type, QString::fromUtf8(c.type)) << c.typed;
        }
    }

    TEST_F(DocumentSetTest, OpeningConvertsAndOldFilesAreNeverOverwritten)
    {
        // An ".lfm" score with records on pages 0 and 2.
        const QString lfm = makeScore(QStringLiteral("old.lfm"), { 0, 2 }, QStringLiteral("Old"));
        // The file's bytes before opening, to prove afterwards that nothing wrote to it.
        const QByteArray before = [&] {
            QFile f(lfm);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        ui.opens = { lfm };
        ASSERT_TRUE(set->openDocument());
        EXPECT_EQ(set->count(), 2);
        EXPECT_EQ(set->CurDocIndex(), 1);
        EXPECT_EQ(set->current().title(), QStringLiteral("Old"));
        // Pages are listed up to the highest used, so pages 0, 1 and 2 give three entries.
        EXPECT_EQ(set->pageListCount(), 3);
        // Opening a file runs the font check once.
        EXPECT_EQ(fontChecks, 1);
        EXPECT_EQ(set->curFileName(), lfm);

        set->DocModified = 1;
        EXPECT_FALSE(set->save()) << "no dialog answer: nothing saved";
        // An ".lfm" document is not saved in place: Save goes to the dialog for a new name, and
        // with that dialog cancelled the old file keeps its bytes.
        EXPECT_EQ(ui.saveRequests.size(), 1u) << "an .lfm document asks for a new name";
        QFile f(lfm);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);

        // A missing file only shows "Err_FileNotExist"; no tab is added.
        EXPECT_FALSE(set->openPath(path(QStringLiteral("missing.lfx"))));
        EXPECT_EQ(ui.messages.value(0), QStringLiteral("Err_FileNotExist"));
        EXPECT_EQ(set->count(), 2);
    }

    // A refused file is not opened at all: kept as an empty tab under its own name, the next Save
    // wrote an empty score over it.
    TEST_F(DocumentSetTest, RefusedDocumentsAreNotOpened)
    {
        const QString title = set->current().title();
        // Two unusable version texts written into the header, then a file that is not a database
        // at all; each must be refused the same way.
        for (const char* ver : std::initializer_list<const char*> { "6.3;", "abc;", nullptr }) {
            SCOPED_TRACE(ver ? ver : "not a database");
            // The file name uses the current count, so each pass writes a file of its own.
            const QString name = makeScore(QStringLiteral("new%1.lfx").arg(set->count()), { 0, 1 });
            if (ver) {
                // The version is changed with SQLite directly, below the document layer that would
                // otherwise write its own.
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(name.toUtf8().constData(), &db), SQLITE_OK);
                const QByteArray sql = QByteArray("UPDATE header SET ver = '") + ver + "'";
                ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(db);
            } else {
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("any text at all");
            }
            const QByteArray before = [&] {
                QFile f(name);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            // The number of files in the work folder before the attempt, to show the refused open
            // leaves none.
            const int files = QDir(m_dir.filePath(QStringLiteral("work"))).entryList(QDir::Files).size();

            ui.messages.clear();
            EXPECT_FALSE(set->openPath(name));
            EXPECT_EQ(ui.messages, QStringList { QStringLiteral("Err_FileVerTooNew") });
            EXPECT_EQ(set->count(), 1);
            EXPECT_FALSE(set->lstOpenFile().contains(name));
            EXPECT_EQ(set->CurDocIndex(), 0);
            EXPECT_EQ(set->current().title(), title) << "the document shown before stays current";
            EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("work"))).entryList(QDir::Files).size(), files)
                << "no working copy left behind";

            // Save with no dialog answer: the refused file must keep its bytes.
            set->DocModified = 1;
            EXPECT_FALSE(set->save()) << "no dialog answer: nothing saved";
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
    }

    TEST_F(DocumentSetTest, QuittingAsksOnlyForAModifiedDocument)
    {
        // An unmodified document quits without any question.
        EXPECT_TRUE(set->queryClose());
        EXPECT_TRUE(ui.questions.isEmpty());
        set->DocModified = 1;
        // Three quit attempts use one answer each: Cancel keeps running, No quits, and Yes saves
        // with no save dialog answer queued.
        ui.answers = { Answer::Cancel, Answer::No, Answer::Yes };
        EXPECT_FALSE(set->queryClose());
        EXPECT_TRUE(set->queryClose());
        EXPECT_FALSE(set->queryClose()) << "Yes with the save dialog cancelled keeps running";
    }

    TEST_F(DocumentSetTest, PagesAreListedUpToTheHighestInUse)
    {
        // Records on pages 0 and 5 only; the pages between are listed too.
        ASSERT_TRUE(set->openPath(makeScore(QStringLiteral("gap.lfx"), { 0, 5 })));
        EXPECT_EQ(set->pageListCount(), 6);
        const QStringList captions = set->pageCaptions();
        ASSERT_EQ(captions.size(), 6);
        // Captions fill "[VAL]" of "Page [VAL]" with the page number counted from 1.
        EXPECT_EQ(captions.first(), QStringLiteral("Page 1"));
        EXPECT_EQ(captions.last(), QStringLiteral("Page 6"));

        drawn.clear();
        ASSERT_TRUE(set->selectPage(5));
        EXPECT_EQ(set->current().CurPage, 5);
        // Selecting a page draws that page and no other.
        EXPECT_EQ(drawn, std::vector<int> { 5 });
        // The editor refuses to let go: the page stays.
        set->hooks.finishEdit = [] { return false; };
        EXPECT_FALSE(set->selectPage(2));
        EXPECT_EQ(set->current().CurPage, 5);
    }

    TEST_F(DocumentSetTest, AddingBeforeTheFirstPageMovesEverythingDown)
    {
        Document& d = set->current();
        // The box's handle, used below to find its record again.
        const int bh = addBox(d, 3, 0, 0, 0, 10, 10);
        int snapshots = 0;
        // Counts undo snapshots, so the test can show one is taken before the insert.
        set->hooks.takeUndoSnapshot = [&](Document&) { ++snapshots; };
        // Adding before page 0 inserts an empty page 0 and shifts every record one page down; the
        // new empty page becomes current.
        ASSERT_TRUE(set->addPage(false));
        EXPECT_EQ(snapshots, 1);
        EXPECT_EQ(set->DocModified, 1);
        EXPECT_EQ(d.CurPage, 0);
        EXPECT_EQ(set->pageSelection(), 0);
        EXPECT_EQ(set->pageListCount(), 2);
        ASSERT_EQ(d.moveto(bh), 1);
        // The record that sat on page 0 is now on page 1.
        EXPECT_EQ(d.tempdata().fieldInt(QStringLiteral("p")), 1);
        EXPECT_EQ(d.pageCount(), 2);
    }

    TEST_F(DocumentSetTest, AnAddedEmptyPageIsSavedAndCanBeDeleted)
    {
        Document& d = set->current();
        addBox(d, 3, 0, 0, 0, 10, 10, QStringLiteral("first"));
        set->UpdatePageLst(0);
        // Adding after page 0 makes an empty page 1 with no records.
        ASSERT_TRUE(set->addPage(true));
        EXPECT_EQ(set->pageListCount(), 2);
        // The store itself counts the new page, so it is still there after a save and reopen.
        EXPECT_EQ(d.pageCount(), 2) << "the empty page is held by the store, not only by the list";

        // Saved and opened again, the score still has two pages.
        const QString file = path(QStringLiteral("two pages.lfx"));
        ASSERT_TRUE(d.save(file).ok);
        Document reopened(m_dir.path(), 951, empty());
        ASSERT_TRUE(reopened.openFile(file).ok);
        EXPECT_EQ(reopened.pageCount(), 2);

        // The empty page goes without a question, from either side.
        ASSERT_TRUE(set->delPage());
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_EQ(set->pageListCount(), 1);
        EXPECT_EQ(d.pageCount(), 1);
        // A new empty page is added before page 0, leaving the page with a record at 1.
        ASSERT_TRUE(set->addPage(false));
        EXPECT_EQ(d.CurPage, 0);
        ui.answers = { Answer::Yes };
        // Page 1 holds "first"; deleting it asks, and Yes is queued, so it goes and the empty page
        // remains.
        set->selectPage(1);
        ASSERT_TRUE(set->delPage()) << "the first page may go while the empty one stays";
        EXPECT_EQ(set->pageListCount(), 1);
    }

    TEST_F(DocumentSetTest, AddingAfterImportsTheTemplateOntoTheNewPage)
    {
        // A template of one record (template texts place their records from page 1 on).
        Document t(m_dir.path(), 950, empty());
        ASSERT_TRUE(t.createNew().ok);
        // Template texts place records from page 1 on, so this record is put on page 1.
        addBox(t, 0, 1, 500, 600, 900, 800, QStringLiteral("page head"));
        const QString templ = DBtoTXT(t);

        Document& d = set->current();
        addBox(d, 3, 0, 0, 0, 10, 10, QStringLiteral("first"));
        addBox(d, 3, 1, 0, 0, 10, 10, QStringLiteral("second"));
        ASSERT_TRUE(d.tempdata().select(Selection::templates()));
        // The template text is stored in the document's templates record, where addPage reads it.
        d.tempdata().setField(QStringLiteral("templatedata"), templ);
        ASSERT_TRUE(d.tempdata().Update());
        set->UpdatePageLst(0);

        // Adding after page 0 inserts a new page 1 carrying the template's record, and "second"
        // moves from page 1 to page 2.
        ASSERT_TRUE(set->addPage(true));
        EXPECT_EQ(d.CurPage, 1);
        EXPECT_EQ(set->pageSelection(), 1);
        EXPECT_EQ(set->pageListCount(), 3);
        ASSERT_TRUE(d.tempdata().select(Selection::page(1)));
        ASSERT_EQ(d.tempdata().RecordCount(), 1);
        EXPECT_EQ(d.tempdata().fieldText(QStringLiteral("datap")), QStringLiteral("page head"));
        ASSERT_TRUE(d.tempdata().select(Selection::page(2)));
        EXPECT_EQ(d.tempdata().fieldText(QStringLiteral("datap")), QStringLiteral("second"));

        // Deleting it brings the old second page back. It holds the template's record, so the
        // user is asked first: No keeps it.
        ui.answers = { Answer::No, Answer::Yes };
        // The new page holds a record, so deleting it asks; No keeps page and record.
        EXPECT_FALSE(set->delPage());
        EXPECT_EQ(set->pageListCount(), 3);
        ASSERT_TRUE(d.tempdata().select(Selection::page(1)));
        EXPECT_EQ(d.tempdata().fieldText(QStringLiteral("datap")), QStringLiteral("page head"));
        // Yes deletes it and "second" returns to page 1; each of the two attempts asked once.
        ASSERT_TRUE(set->delPage());
        EXPECT_EQ(ui.questions.size(), 2);
        EXPECT_EQ(set->pageListCount(), 2);
        ASSERT_TRUE(d.tempdata().select(Selection::page(1)));
        EXPECT_EQ(d.tempdata().fieldText(QStringLiteral("datap")), QStringLiteral("second"));
    }

    TEST_F(DocumentSetTest, LoadingFromASnapshotReplacesTheWorkingCopy)
    {
        Document& d = set->current();
        const QString snapshot = path(QStringLiteral("before.udo"));
        // The fresh document's working copy, taken before any record exists, serves as a snapshot
        // file.
        ASSERT_TRUE(QFile::copy(d.workingCopy(), snapshot));
        // A record on page 2 makes the list three pages long.
        addBox(d, 3, 2, 0, 0, 10, 10);
        set->UpdatePageLst(0);
        EXPECT_EQ(set->pageListCount(), 3);
        int counted = 0;
        // The bar count hook runs once for each load from a snapshot.
        set->hooks.countBars = [&](Document&) {
            ++counted;
            return true;
        };
        set->DocModified = 1;
        // Loading the snapshot replaces the working copy, so the record on page 2 and the extra
        // pages are gone and the document counts as unmodified.
        ASSERT_TRUE(set->loaddata(snapshot));
        EXPECT_EQ(set->pageListCount(), 1);
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(set->DocModified, 0);
        EXPECT_EQ(fontChecks, 0) << "only opened files have their fonts checked";
        ASSERT_TRUE(d.tempdata().select(Selection::allRecords()));
        EXPECT_EQ(d.tempdata().RecordCount(), 0);
    }

    TEST_F(DocumentSetTest, TheOnlyPageCannotBeDeleted)
    {
        // One record on page 0, the only page.
        addBox(set->current(), 3, 0, 0, 0, 10, 10);
        // Deleting the only page shows "Err_PageRemoveError" and keeps its record.
        EXPECT_FALSE(set->delPage());
        EXPECT_EQ(ui.messages, QStringList { QStringLiteral("Err_PageRemoveError") });
        ASSERT_TRUE(set->current().tempdata().select(Selection::allRecords()));
        EXPECT_EQ(set->current().tempdata().RecordCount(), 1);
    }

} // namespace
} // namespace tunola::test
