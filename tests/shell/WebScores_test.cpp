// Scores from web links, the score list and the upload, against a real HTTP server on this machine
// (tests/shell/local_score_service.py, started once for the whole program).

#include "GuiTestSupport_fixture.h"

#include "shell/core/ScoreService.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/ServiceClient.h"
#include "shell/gui/WebScoreCommands.h"
#include "store/ClsDB.h"
#include "store/ScoreText.h"
#include "store/Selection.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrlQuery>
#include <memory>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Runs the local Python score service as a child process for as long as this object lives. The
// script gets the request log's path as its argument and prints its port as its first line. Any
// failure leaves a reason in m_why instead of throwing, so the tests can skip.
class LocalService {
public:
    LocalService()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            m_why = "python3 is not installed: no local web server to test against";
            return;
        }
        m_log = m_dir.filePath(QStringLiteral("requests.log"));
        m_server.start(python, { tunola::test::sourcePath(u"/tests/shell/local_score_service.py"), m_log });
        // Allows 5 s for the process to start and 10 s for its first line of output.
        if (!m_server.waitForStarted(5000) || !m_server.waitForReadyRead(10000)) {
            m_why = "the local web server did not start";
            return;
        }
        // toInt gives 0 for anything that is not a number, and the check below catches that.
        m_port = m_server.readLine().trimmed().toInt();
        if (m_port <= 0)
            m_why = "the local web server did not say its port";
    }
    ~LocalService()
    {
        // The server is killed and then given up to 2 s to finish, so no child process outlives
        // the suite.
        m_server.kill();
        m_server.waitForFinished(2000);
    }

    const char* unavailable() const { return m_why; }
    // The port is always the server's; only the host name can change, which lets a link name the
    // same server under another host.
    QString address(const char* host = "127.0.0.1") const
    {
        return QStringLiteral("http://%1:%2/").arg(QString::fromLatin1(host)).arg(m_port);
    }
    // Reads the whole log again on each call. It is empty until the server has written the file.
    QByteArray requests() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_log;
    int m_port = 0;
    // Null means the server is usable; otherwise it holds the reason given to GTEST_SKIP.
    const char* m_why = nullptr;
};

class WebScoresTest : public ::testing::Test {
protected:
    // One server serves the whole suite. Proxies from the environment are switched off before any
    // request, so local addresses are reached directly.
    static void SetUpTestSuite()
    {
        ensureApplication();
        // Requests to this machine never go through a proxy from the environment.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        s_service = new LocalService;
    }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }
    void SetUp() override
    {
        // Each test is skipped with the stored reason when the server is unavailable.
        if (s_service->unavailable())
            GTEST_SKIP() << s_service->unavailable();
    }

    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return o;
    }

    // A window whose service is the local server; its limits are small so that the refusals show fast.
    std::unique_ptr<MainWindow> window(bool withService = true)
    {
        // The address is saved into the config folder before the window is built, and a window
        // built later reads it back, as the last test shows.
        if (withService)
            saveServiceAddress(folders.paths.configFolder, s_service->address());
        auto w = std::make_unique<MainWindow>(folders.paths, lang, options());
        // The limits are 64 × 1024 = 65536 and 1500. The big, flood and slow links below depend on
        // them being this small.
        w->webScores()->client().setLimits(64 * 1024, 1500);
        return w;
    }

    // Runs `start` and waits until the download or upload it began has ended.
    bool finishes(MainWindow& w, const std::function<void()>& start)
    {
        // Stays -1 until finished fires, then holds 1 or 0. The connection is removed before
        // returning because the lambda refers to this local.
        int result = -1;
        auto c = QObject::connect(
            w.webScores(), &WebScoreCommands::finished, [&result](bool ok) { result = ok ? 1 : 0; });
        start();
        // Gives up after 8 s and counts that as a failure.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 8000)) << "no end";
        QObject::disconnect(c);
        return result == 1;
    }

    // Returns the last message shown, or an empty string when there is none.
    QString message() const { return ui.messages.isEmpty() ? QString() : ui.messages.last(); }

    static LocalService* s_service;
    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

// The static pointer stays null until SetUpTestSuite creates the server.
LocalService* WebScoresTest::s_service = nullptr;

TEST_F(WebScoresTest, ALinkAtStartOpensTheScoreAsANewUntitledDocument)
{
    auto w = window();
    // The service answers a link given at start. The logged request shows the query extended with
    // Ver and an empty UsrName.
    ASSERT_TRUE(finishes(*w, [&] { w->startup(QStringLiteral("FSLFM://LFshow.asp?id=7")); }));
    EXPECT_TRUE(ui.messages.isEmpty()) << message().toStdString();
    // The start's empty document gave way to the score.
    DocumentSet& docs = w->documents();
    ASSERT_EQ(docs.count(), 1);
    // The only open document is the untitled one, not a file path.
    EXPECT_EQ(docs.lstOpenFile().value(0), docs.untitled());
    const QString text = DBtoTXT(docs.current());
    EXPECT_TRUE(text.startsWith(QStringLiteral("NAME(%E6%B0%91%E6%AD%8C)="))) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DATAP(Web Song)="))) << text.toStdString();
    // It lives only in its working copy, inside the work folder, and closing it asks to save.
    EXPECT_TRUE(docs.current().workingCopy().startsWith(folders.paths.workFolder));
    // DocModified is 1, so closing the score asks whether to save.
    EXPECT_EQ(docs.DocModified, 1);
    // Each log entry is the method and path with query, then a newline, so an exact line can be
    // matched.
    EXPECT_TRUE(s_service->requests().contains("GET /LFshow.asp?id=7&Ver=" TUNOLA_VERSION "&UsrName=\n"))
        << s_service->requests().toStdString();

    // A second start's link, through a redirect that stays on the service, adds another one.
    w->show();
    // The redirect ends at id=2 on the same server, which the log must show.
    ASSERT_TRUE(finishes(*w, [&] { w->receiveCommandLine(QStringLiteral("FSLFM://moved/LFshow.asp")); }));
    EXPECT_EQ(docs.count(), 2);
    EXPECT_TRUE(s_service->requests().contains("GET /LFshow.asp?id=2\n"));

    // A reply that carries a page template also becomes the new score's template.
    ASSERT_TRUE(finishes(*w, [&] { w->receiveCommandLine(QStringLiteral("FSLFM://template/LFshow.asp")); }));
    ASSERT_EQ(docs.count(), 3);
    // The page template sits in the working data and is read through the templates selection.
    clsDB& db = docs.current().tempdata();
    ASSERT_TRUE(db.select(Selection::templates()) && !db.isEOF());
    EXPECT_TRUE(db.fieldText(QStringLiteral("templatedata")).endsWith(QStringLiteral("DATAP(TEMPLATE)=")));
}

TEST_F(WebScoresTest, WhatIsNotAScoreFromTheServiceIsRefusedWithAMessage)
{
    auto w = window();
    w->startup(QString());
    w->show();
    const QString port = QString::number(QUrl(s_service->address()).port());
    struct Case {
        QString link;
        QString errorKey;
        bool fetched; // whether the server saw a request at all
    };
    // The first five links reach the server and fail on its answer. The last four are refused from
    // the link alone, before any request.
    const Case cases[] = {
        { QStringLiteral("big/LFshow.asp"), QStringLiteral("Err_ReplyTooLarge"), true },
        { QStringLiteral("flood/LFshow.asp"), QStringLiteral("Err_ReplyTooLarge"), true },
        { QStringLiteral("page/LFshow.asp"), QStringLiteral("Err_ReplyNotScore"), true },
        { QStringLiteral("away/LFshow.asp"), QStringLiteral("Err_RedirectOtherHost"), true },
        { QStringLiteral("slow/LFshow.asp"), QStringLiteral("Err_ServiceTimeout"), true },
        { QStringLiteral("http://localhost:%1/other/LFshow.asp").arg(port),
            QStringLiteral("Err_LinkOtherHost"), false },
        { QStringLiteral("ftp://127.0.0.1:%1/ftp/LFshow.asp").arg(port), QStringLiteral("Err_LinkNotWeb"),
            false },
        { QStringLiteral("file:///etc/LFshow.asp"), QStringLiteral("Err_LinkNotWeb"), false },
        { QStringLiteral("LFUI.asp?skin=1"), QStringLiteral("Err_LinkNotScore"), false },
    };
    for (const Case& c : cases) {
        // The log's size before and after each case shows whether a request was made.
        const qsizetype before = s_service->requests().size();
        ui.messages.clear();
        EXPECT_FALSE(finishes(*w, [&] { w->receiveCommandLine(QStringLiteral("FSLFM://") + c.link); }))
            << c.link.toStdString();
        // The message names the link when it comes from one.
        ASSERT_EQ(ui.messages.size(), 1) << c.link.toStdString();
        // The message is either the bare key, or the key's text followed by <br> when the link is
        // added.
        EXPECT_TRUE(message() == c.errorKey
            || message().startsWith(lang.GetLangText(c.errorKey) + QStringLiteral("<br>")))
            << c.link.toStdString() << ": " << message().toStdString();
        // After each failure, only the first document remains open.
        EXPECT_EQ(w->documents().count(), 1) << c.link.toStdString();
        EXPECT_EQ(s_service->requests().size() > before, c.fetched) << c.link.toStdString();
    }
    // The redirect's target was never asked for.
    EXPECT_FALSE(s_service->requests().contains("GET /LFshow.asp\n"));

    // A failure of the server itself says what the server answered.
    EXPECT_FALSE(finishes(*w, [&] { w->receiveCommandLine(QStringLiteral("FSLFM://gone/LFshow.asp")); }));
    EXPECT_TRUE(message().startsWith(lang.GetLangText(QStringLiteral("Err_ServiceFailed"))));
    EXPECT_TRUE(message().contains(QStringLiteral("HTTP 404"))) << message().toStdString();

    // A window closed while its download runs is not called back afterwards.
    UserFolders own;
    saveServiceAddress(own.paths.configFolder, s_service->address());
    auto closing = std::make_unique<MainWindow>(own.paths, lang, options());
    closing->startup(QString());
    closing->webScores()->openLink(QStringLiteral("slow/LFshow.asp"));
    QTest::qWait(100);
    // The window is destroyed mid-download; the following 100 ms of events must go by without its
    // callbacks running.
    closing.reset();
    QTest::qWait(100);
}

TEST_F(WebScoresTest, TheUploadPostsTheScoreTextAndTitleFields)
{
    auto w = window();
    w->startup(exampleScore("twinkle.txt"));
    // The expected text is taken before the upload, from the same document.
    const QString expected = DBtoTXT(w->documents().current());
    ASSERT_TRUE(finishes(*w, [&] { w->webScores()->upload(); }));
    EXPECT_EQ(message(), QStringLiteral("Msg_UploadDone"));
    ASSERT_EQ(ui.questions.size(), 1) << "the user is asked before the score leaves";
    EXPECT_TRUE(ui.questions[0].contains(s_service->address() + QStringLiteral("lfupload.asp")));

    const QByteArray log = s_service->requests();
    // The log writes the POST line and then its body on the next line.
    const qsizetype at = log.indexOf("POST /lfupload.asp\n");
    ASSERT_GE(at, 0) << log.toStdString();
    const QByteArray body = log.mid(at).split('\n').value(1);
    // The body is parsed as form data; FullyDecoded undoes the percent-encoding so it can be
    // compared with the plain text.
    const QUrlQuery form(QString::fromLatin1(body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("GP_data"), QUrl::FullyDecoded), expected);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("GP_Title"), QUrl::FullyDecoded),
        scoreTextHeader(expected, QStringLiteral("NAME")).section(u'\n', 0, 0).trimmed());
    // Even in its default encoded form, the title must not be empty.
    EXPECT_FALSE(form.queryItemValue(QStringLiteral("GP_Title")).isEmpty());
    EXPECT_TRUE(form.hasQueryItem(QStringLiteral("GP_copyright")));

    // Saying no sends nothing; a service that fails says so.
    ui.answers.push_back(Answer::No);
    EXPECT_FALSE(finishes(*w, [&] { w->webScores()->upload(); }));
    // The refused upload added no POST, so only the first one is in the log.
    EXPECT_EQ(s_service->requests().count("POST "), 1);
    // Under broken/ the server answers with HTTP 500, which the message must quote.
    ASSERT_TRUE(w->webScores()->setServiceAddress(s_service->address() + QStringLiteral("broken/")));
    EXPECT_FALSE(finishes(*w, [&] { w->webScores()->upload(); }));
    EXPECT_TRUE(message().startsWith(lang.GetLangText(QStringLiteral("Err_UploadFailed"))));
    EXPECT_TRUE(message().contains(QStringLiteral("HTTP 500"))) << message().toStdString();
}

TEST_F(WebScoresTest, WithoutAServiceTheCommandsSaySoUntilOneIsSet)
{
    // No address is saved, so the window starts without a service.
    auto w = window(false);
    // A link at start: the message, and the window still has its document.
    w->startup(QStringLiteral("FSLFM://LFshow.asp?id=1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, 2000));
    EXPECT_EQ(ui.messages, QStringList { QStringLiteral("Err_NoService") });
    EXPECT_EQ(w->documents().count(), 1);

    QAction* list = w->action(QStringLiteral("WebScoreList..."));
    QAction* upload = w->action(QStringLiteral("WebUpload..."));
    ASSERT_TRUE(list && upload);
    auto* bar = w->findChild<QToolBar*>(QStringLiteral("mainToolBar"));
    ASSERT_TRUE(bar->actions().contains(list) && bar->actions().contains(upload));
    // While there is no service, both actions are disabled and their tooltips give the reason.
    const QString reason = lang.GetLangText(QStringLiteral("Tip_NoService"));
    for (QAction* a : { list, upload }) {
        EXPECT_FALSE(a->isEnabled());
        EXPECT_TRUE(a->toolTip().contains(reason)) << a->toolTip().toStdString();
    }

    // The address window refuses what is not a web address and keeps the one given.
    int shown = 0;
    // The hook gets the address window while it is open. Invalid input must leave it open and show
    // the error label, and a valid address must accept it.
    w->webScores()->windowOpened = [&](QDialog& d) {
        ++shown;
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("ServiceAddress"));
        auto* error = d.findChild<QLabel*>(QStringLiteral("ServiceAddressError"));
        QPushButton* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        edit->setText(QStringLiteral("file:///home"));
        ok->click();
        EXPECT_EQ(d.result(), 0) << "still open";
        EXPECT_FALSE(error->isHidden());
        edit->setText(s_service->address());
        ok->click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    };
    // Triggering the setting runs the window once, and the hook fills it in.
    w->action(QStringLiteral("ServiceSetting..."))->trigger();
    EXPECT_EQ(shown, 1);
    for (QAction* a : { list, upload }) {
        EXPECT_TRUE(a->isEnabled());
        EXPECT_FALSE(a->toolTip().contains(reason)) << a->toolTip().toStdString();
    }
    QUrl opened;
    // The browser call is replaced, so the list's address is captured instead of opened.
    w->webScores()->openBrowser = [&](const QUrl& u) { opened = u; };
    list->trigger();
    EXPECT_EQ(opened, QUrl(s_service->address() + QStringLiteral("lflist2.asp")));

    // The next run reads the setting back.
    auto next = std::make_unique<MainWindow>(folders.paths, lang, options());
    EXPECT_TRUE(next->action(QStringLiteral("WebUpload..."))->isEnabled());
}

} // namespace
