#include "shell/cli/Cli.h"
#include "shell/core/ScoreService.h"
#include "shell/core/StartRequest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrlQuery>

using namespace tunola;

namespace {

QUrl service(const char* address) { return parseServiceAddress(QString::fromUtf8(address)).url; }

TEST(ScoreService, TheAddressSettingTakesOnlyWebAddresses)
{
    struct Case {
        const char* typed;
        const char* url; // empty: no service
        bool refused;
    };
    const Case cases[] = {
        { "", "", false },
        { "   ", "", false },
        { "https://scores.example.org", "https://scores.example.org/", false },
        { "HTTP://Scores.Example.org:8080/jp", "http://scores.example.org:8080/jp/", false },
        { "scores.example.org/jp/", "http://scores.example.org/jp/", false },
        { "ftp://scores.example.org/", "", true },
        { "file:///home/u/scores", "", true },
        { "/home/u/scores", "", true },
        { "https://user:secret@scores.example.org/", "", true },
        { "https://scores.example.org/?session=1", "", true },
        { "http://", "", true },
    };
    for (const Case& c : cases) {
        const ServiceAddress a = parseServiceAddress(QString::fromUtf8(c.typed));
        EXPECT_EQ(a.url.toString(), QString::fromUtf8(c.url)) << c.typed;
        EXPECT_EQ(!a.errorKey.isEmpty(), c.refused) << c.typed;
    }
}

TEST(ScoreService, TheAddressIsKeptInTheConfigurationFolder)
{
    QTemporaryDir dir;
    EXPECT_EQ(loadServiceAddress(dir.path()), QString()) << "empty until the user gives one";
    ASSERT_TRUE(saveServiceAddress(dir.path(), QStringLiteral(" https://scores.example.org/jp ")));
    EXPECT_EQ(loadServiceAddress(dir.path()), QStringLiteral("https://scores.example.org/jp"));
    // A file changed by hand to something refused reads as no service.
    ASSERT_TRUE(saveServiceAddress(dir.path(), QStringLiteral("file:///etc")));
    EXPECT_EQ(loadServiceAddress(dir.path()), QString());
}

TEST(ScoreService, LinksBecomeDownloadsOnTheServiceOnly)
{
    const QUrl jp = service("http://scores.example.org/jp/");
    struct Case {
        const char* link; // the text after "FSLFM://"
        const char* download; // empty: refused
        const char* errorKey;
    };
    const Case cases[] = {
        { "LFshow.asp?id=12", "http://scores.example.org/jp/LFshow.asp?id=12&Ver=V&UsrName=", "" },
        { "http://scores.example.org/jp/lfshow.ASP?id=3",
            "http://scores.example.org/jp/lfshow.ASP?id=3&Ver=V&UsrName=", "" },
        { "http://SCORES.example.org:80/LFshow.asp",
            "http://scores.example.org:80/LFshow.asp?Ver=V&UsrName=", "" },
        // A version the link brings along is replaced, and a user name or fragment does not travel.
        { "http://me:pw@scores.example.org/LFshow.asp?Ver=9#top",
            "http://scores.example.org/LFshow.asp?Ver=V&UsrName=", "" },
        // Another scheme is another port, and so another site.
        { "https://scores.example.org/LFshow.asp", "", "Err_LinkOtherHost" },
        { "http://other.example.org/jp/LFshow.asp", "", "Err_LinkOtherHost" },
        { "//other.example.org/LFshow.asp", "", "Err_LinkOtherHost" },
        { "http://scores.example.org:8080/LFshow.asp", "", "Err_LinkOtherHost" },
        { "http://scores.example.org.evil.test/LFshow.asp", "", "Err_LinkOtherHost" },
        { "file:///etc/LFshow.asp", "", "Err_LinkNotWeb" },
        { "ftp://scores.example.org/LFshow.asp", "", "Err_LinkNotWeb" },
        { "javascript:alert(1)//LFshow.asp", "", "Err_LinkNotWeb" },
        { "", "", "Err_LinkNotWeb" },
        { "LFUI.asp?skin=2", "", "Err_LinkNotScore" },
        { "lflist2.asp?q=LFshow.asp", "", "Err_LinkNotScore" },
    };
    for (const Case& c : cases) {
        const LinkRequest r = scoreLinkRequest(jp, QString::fromUtf8(c.link), QStringLiteral("V"));
        EXPECT_EQ(r.download.toString(), QString::fromUtf8(c.download)) << c.link;
        EXPECT_EQ(r.errorKey, QString::fromUtf8(c.errorKey)) << c.link;
    }
    EXPECT_EQ(scoreLinkRequest(QUrl(), QStringLiteral("LFshow.asp"), QStringLiteral("V")).errorKey,
        QStringLiteral("Err_NoService"));
}

TEST(ScoreService, OnlyScoreTextsCountAsScores)
{
    struct Case {
        QByteArray reply;
        bool score;
    };
    const Case cases[] = {
        { "NAME(Song)=JIEPAI(31)=DIAO(0)=", true }, { "\xEF\xBB\xBFNAME(Song)=JIEPAI(31)=", true },
        { "NAME(Song)=DIAO(0)=", false }, // no time signature: the service's own pages look like this
        { "<html><body>JIEPAI(31)=</body></html>", false }, { "", false },
        { QByteArray("NAME(Song)=JIEPAI(31)=\0", 23), false },
        { "NAME(\xC3\x28)=JIEPAI(31)=", false }, // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(isScoreReply(c.reply), c.score) << c.reply.toStdString();
}

TEST(ScoreService, TheUploadFormCarriesTheTitleLineCreditsAndText)
{
    const QString text
        = QStringLiteral("NAME(%E6%B0%91%E6%AD%8C\r\nSecond line)=JIEPAI(31)=COPYRIGHT(A & B=1%)=X(1)=");
    EXPECT_EQ(scoreTextHeader(text, QStringLiteral("NAME")), QStringLiteral("民歌\r\nSecond line"));
    EXPECT_EQ(scoreTextHeader(text, QStringLiteral("COPYRIGHT")), QStringLiteral("A & B=1%"));
    EXPECT_EQ(scoreTextHeader(text, QStringLiteral("SPEED")), QString());

    const QByteArray form
        = uploadForm(QStringLiteral("民歌\r\nSecond line"), QStringLiteral("A & B=1%"), text);
    const QUrlQuery query(QString::fromLatin1(form));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("GP_Title"), QUrl::FullyDecoded), QStringLiteral("民歌"));
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("GP_copyright"), QUrl::FullyDecoded), QStringLiteral("A & B=1%"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("GP_data"), QUrl::FullyDecoded), text);
}

TEST(StartRequest, ACommandLineIsAPathALinkOrRefused)
{
    using K = StartRequest::Kind;
    struct Case {
        QString line;
        K kind;
        QString value;
    };
    const Case cases[] = {
        { QString(), K::Nothing, QString() },
        { QStringLiteral("  "), K::Nothing, QString() },
        { QStringLiteral(" /home/u/歌曲 1.lfx "), K::Document, QStringLiteral("/home/u/歌曲 1.lfx") },
        { QStringLiteral("fslfm://LFshow.asp?id=1"), K::Link, QStringLiteral("LFshow.asp?id=1") },
        { QStringLiteral("FSLFM://"), K::Link, QString() },
        { QStringLiteral("/tmp/a.lfx\n/etc/passwd"), K::Refused, QString() },
        { QStringLiteral("FSLFM://LFshow.asp\r\nHost: x"), K::Refused, QString() },
        { QStringLiteral("/tmp/a") + QChar(0) + QStringLiteral(".lfx"), K::Refused, QString() },
        { QStringLiteral("/tmp/") + QString(kMaxStartRequestLength, u'a'), K::Refused, QString() },
    };
    for (const Case& c : cases) {
        const StartRequest r = readStartRequest(c.line);
        EXPECT_EQ(r.kind, c.kind) << c.line.left(40).toStdString();
        EXPECT_EQ(r.value, c.value) << c.line.left(40).toStdString();
    }
}

TEST(StartRequest, ALinkGoesToTheEditorNotToTheCommandLine)
{
    // `tunola` hands everything that is not an export over to the editor, links included.
    EXPECT_FALSE(
        cli::wantsCommandLine({ QStringLiteral("tunola"), QStringLiteral("FSLFM://LFshow.asp?id=1") }));
    EXPECT_TRUE(cli::wantsCommandLine({ QStringLiteral("tunola"), QStringLiteral("-o"),
        QStringLiteral("a.pdf"), QStringLiteral("b.txt") }));
}

} // namespace
