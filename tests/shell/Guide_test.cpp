// The user guide: the same pages in both languages, every picture they show present, and the help
// window that shows them from the program folder in the interface's language.

#include "GuiTestSupport_fixture.h"
#include "shell/gui/GuideWindow.h"
#include "shell/gui/MainWindow.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Lists the guide's Markdown pages in one language folder under docs, sorted by name, so two
// languages can be compared as equal lists.
QStringList guidePages(const QString& language)
{
    return QDir(tunola::test::sourcePath(u"/docs/") + language).entryList({ QStringLiteral("*.md") }, QDir::Files, QDir::Name);
}

// Loads one language.ini from the source tree's lang folder. A missing file leaves the Language
// empty.
Language languageFile(const QString& folder)
{
    Language lang;
    QFile f(tunola::test::sourcePath(u"/lang/") + folder + QStringLiteral("/language.ini"));
    if (f.open(QIODevice::ReadOnly))
        lang.loadFromText(decodeLanguageFile(f.readAll()));
    return lang;
}

} // namespace

TEST(GuidePages, BothLanguagesHaveEveryPageAndEveryPicture)
{
    // Both pages must exist, and the zh folder must hold exactly the same names in the same order.
    const QStringList en = guidePages(QStringLiteral("en"));
    ASSERT_TRUE(en.contains(QStringLiteral("README.md")));
    ASSERT_TRUE(en.contains(QStringLiteral("codes.md")));
    EXPECT_EQ(en, guidePages(QStringLiteral("zh")));

    // picture captures the target of each Markdown image ![text](target). page captures each link
    // to a .md page whose name is lower-case letters, digits and hyphens, such as (codes.md). Each
    // target is checked relative to the page's own folder.
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    static const QRegularExpression page(QStringLiteral("\\]\\(([a-z0-9-]+\\.md)\\)"));
    for (const QString language : { QStringLiteral("en"), QStringLiteral("zh") }) {
        const QDir folder(tunola::test::sourcePath(u"/docs/") + language);
        for (const QString& name : guidePages(language)) {
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto it = picture.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                EXPECT_TRUE(QFile::exists(folder.filePath(target))) << (language + u'/' + name + QStringLiteral(": ") + target).toStdString();
            }
            for (auto it = page.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                EXPECT_TRUE(QFile::exists(folder.filePath(target))) << (language + u'/' + name + QStringLiteral(": ") + target).toStdString();
            }
        }
    }
}

TEST(GuideWindowTest, ShowsTheGuideInTheInterfaceLanguageWithContentsAndSearch)
{
    ensureApplication();
    struct Case {
        const char* languageFolder;
        const char* guideFolder;
        const char* searchFor;
    };
    // Both languages search for the same text, so the term must appear in both guides.
    for (const Case& c : { Case { "English", "en", "Ctrl + Enter" }, Case { "简体中文", "zh", "Ctrl + Enter" } }) {
        const Language lang = languageFile(QString::fromUtf8(c.languageFolder));
        GuideWindow guide(lang, programFolder());
        // The window reads from the program folder's guide/<code> folder, not from the source
        // docs.
        EXPECT_TRUE(guide.folder().endsWith(QStringLiteral("/guide/") + QLatin1String(c.guideFolder)));
        EXPECT_EQ(guide.currentPage(), QStringLiteral("README.md"));
        EXPECT_FALSE(guide.currentText().isEmpty());
        // The contents are the index's pages; each opens.
        EXPECT_TRUE(guide.pages().contains(QStringLiteral("codes.md")));
        for (const QString& p : guide.pages())
            EXPECT_TRUE(guide.showPage(p)) << p.toStdString();
        // An unknown page name is refused.
        EXPECT_FALSE(guide.showPage(QStringLiteral("no-such-page.md")));

        // The search must narrow the list to some but not all pages, keep the shown page among
        // them and show a page that contains the term. An empty search lists every page again.
        guide.search(QString::fromUtf8(c.searchFor));
        const QStringList found = guide.listedPages();
        EXPECT_FALSE(found.isEmpty());
        EXPECT_LT(found.size(), guide.pages().size());
        EXPECT_TRUE(found.contains(guide.currentPage()));
        EXPECT_TRUE(guide.currentText().contains(QString::fromUtf8(c.searchFor)));
        guide.search(QString());
        EXPECT_EQ(guide.listedPages(), guide.pages());
    }
}

TEST(GuideWindowTest, HelpMenuOpensTheGuideAndTheCodeReference)
{
    ensureApplication();
    UserFolders folders;
    ScriptedUi ui;
    MainWindowOptions o;
    o.ui = &ui;
    o.showStartWindow = false;
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, o);
    w.startup(QString());

    // The CodeReference action opens the guide as a child of the window at codes.md. The UserGuide
    // action carries the platform's help shortcut.
    w.action(QStringLiteral("CodeReference"))->trigger();
    auto* guide = w.findChild<GuideWindow*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->currentPage(), QStringLiteral("codes.md"));
    EXPECT_EQ(w.action(QStringLiteral("UserGuide"))->shortcut(), QKeySequence(QKeySequence::HelpContents));
}
