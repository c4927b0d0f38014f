/*
 * Exercises the language support through the public functions of Language.h and Traditional.h.
 * This covers splitting list items, picking a table from a key prefix, looking texts up with the
 * key itself as fallback, and decoding and loading language files. It also covers choosing fonts,
 * listing and choosing installed language folders, the simplified-to-traditional conversion, and
 * filling a chosen copy with keys added later. Texts are either built in memory with loadFromText
 * or written into a temporary folder laid out like a program folder.
 */
#include "shell/core/Language.h"
#include "shell/core/Traditional.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace tunola;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, so nested paths such as lang/English/language.ini can be
    // written into an empty temporary folder. A failing ASSERT here returns only from this helper,
    // not from the test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, so a missing file differs from any
    // expected contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LanguageListInput, SplitsItemsLikeListInput)
{
    struct Case {
        const char* input;
        QStringList items;
    };
    // Blanks around unquoted items are trimmed, and "\r\n", "\n" and "\r" each end an item. Text
    // after a closing quote is dropped up to the next comma, and an unclosed quote stops at the
    // line end. A quote mid-item is kept as written, empty input gives no items, and two CRLFs
    // give two empty items.
    const Case cases[] = {
        { "a,b", { "a", "b" } },
        { "  a  ,\tb\t", { "a", "b" } },
        { "a\r\nb\nc\rd", { "a", "b", "c", "d" } },
        { "\"x, y\",z", { "x, y", "z" } },
        { "  \"Msg_A=one, two\"  \r\nnext", { "Msg_A=one, two", "next" } },
        { "\"quoted\" ignored tail,z", { "quoted", "z" } },
        { "\"  kept blanks  \"", { "  kept blanks  " } },
        { "\"unclosed, quote\nnext", { "unclosed, quote", "next" } },
        { "mid\"quote,z", { "mid\"quote", "z" } },
        { "a,,b", { "a", "", "b" } },
        { "", {} },
        { "\r\n\r\n", { "", "" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(readListItems(QString::fromUtf8(c.input)), c.items) << c.input;
}

TEST(LanguageTables, PrefixChoosesTableCaseSensitively)
{
    // Only the exact-case prefix followed by "_" selects a table; "msg_X" and "Msg" fall into
    // Other.
    EXPECT_EQ(langTableOf(u"Err_X"), LangTable::Err);
    EXPECT_EQ(langTableOf(u"Msg_X"), LangTable::Msg);
    EXPECT_EQ(langTableOf(u"Tip_X"), LangTable::Tip);
    EXPECT_EQ(langTableOf(u"Cfg_X"), LangTable::Cfg);
    EXPECT_EQ(langTableOf(u"msg_X"), LangTable::Other);
    EXPECT_EQ(langTableOf(u"Msg"), LangTable::Other);
    EXPECT_EQ(langTableOf(u"Open(&O)..."), LangTable::Other);
}

class LanguageLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Besides plain items, the text holds a duplicate key, an empty value, a quoted item with
        // a comma and an unquoted comma. It also has a blank line and ", ," to check that empty
        // items are tolerated while loading.
        lang.loadFromText(QStringLiteral("Msg_A=first\r\n"
                                         "Msg_AB=second\r\n"
                                         "XMsg_A=other table\r\n"
                                         "Msg_Only=message\r\n"
                                         "Tip_X=Hello, world\r\n"
                                         "\"Msg_Q=one, two\"\r\n"
                                         "msg_low=lower case prefix\r\n"
                                         "Eq=a=b\r\n"
                                         "Dup=one\r\n"
                                         "Dup=two\r\n"
                                         "Msg_Empty=\r\n"
                                         "Open(&O)...=&Open...\r\n"
                                         "\r\n"
                                         ", ,\r\n"));
    }
    Language lang;
};

TEST_F(LanguageLookup, FindsTextsAndGivesBackUnknownKeys)
{
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        { "", "" },
        { "Msg_A", "first" }, // a key that is a prefix of another finds its own item
        { "Msg_AB", "second" },
        { "XMsg_A", "other table" },
        { "Tip_X", "Hello" }, // an unquoted comma ends the item
        { "world", "world" }, // ... and what followed it is an item of its own, without "="
        { "Msg_Q", "one, two" }, // a quoted item keeps its comma
        { "msg_low", "lower case prefix" },
        { "Msg_low", "Msg_low" },
        { "Eq", "a=b" }, // the first "=" after the key ends the key
        { "Dup", "one" }, // the first definition wins
        { "Msg_Empty", "" },
        { "Open(&O)...", "&Open..." },
        { "Missing", "Missing" },
        { "Msg_", "Msg_" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lang.GetLangText(QString::fromUtf8(c.key)), QString::fromUtf8(c.text)) << c.key;
}

TEST_F(LanguageLookup, KeyIsOnlySearchedInTheTableOfItsPrefix)
{
    // "Msg_Only" is defined; the same name under the error prefix must not find the message item, and
    // the item must not leak into the table of keys without a prefix.
    EXPECT_EQ(lang.GetLangText(u"Err_Only"), u"Err_Only");
    EXPECT_EQ(lang.GetLangText(u"Only"), u"Only");
    EXPECT_TRUE(lang.hasKey(u"Msg_Only"));
    EXPECT_FALSE(lang.hasKey(u"Err_Only"));

    Language errorsOnly;
    // A text with no error items at all must still fall back to the key.
    errorsOnly.loadFromText(u"Msg_Fail=a message");
    EXPECT_EQ(errorsOnly.GetLangText(u"Err_Fail"), u"Err_Fail");
}

TEST_F(LanguageLookup, HasKeyCountsEmptyAndSelfNamedTexts)
{
    // An empty text counts as defined, and so does a duplicated key.
    EXPECT_TRUE(lang.hasKey(u"Msg_Empty"));
    EXPECT_TRUE(lang.hasKey("Dup"));
    EXPECT_FALSE(lang.hasKey(u"Msg"));
    // GetLangText("") returns "", yet the empty key is not reported as defined.
    EXPECT_FALSE(lang.hasKey(u""));
}

TEST_F(LanguageLookup, ClearingOrReloadingDropsEveryText)
{
    lang.clear();
    EXPECT_TRUE(lang.isEmpty());
    EXPECT_EQ(lang.GetLangText(u"Msg_A"), u"Msg_A");

    // Loading replaces the texts instead of merging, so Msg_AB from the fixture is gone.
    lang.loadFromText(u"Other=x");
    EXPECT_EQ(lang.GetLangText(u"Other"), u"x");
    EXPECT_EQ(lang.GetLangText(u"Msg_AB"), u"Msg_AB");
}

TEST(LanguageFile, LoadsFromProgramFolderAndFallsBackToKeys)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Language lang;
    lang.loadFromText(u"Msg_Tips=stale");
    // A failed load also drops the texts loaded before, which is why Msg_Tips falls back to its
    // key.
    EXPECT_FALSE(lang.LoadLanguage(folder.path()));
    EXPECT_EQ(lang.GetLangText(u"Msg_Tips"), u"Msg_Tips");

    // UTF-8 with a byte-order mark and CRLF line ends, and SysLang naming the Big5 variant that
    // isChineseBig5 reports.
    writeFile(languageFilePath(folder.path()),
        "\xEF\xBB\xBFMsg_Tips=\xE6\x8F\x90\xE7\xA4\xBA\r\nSysLang=Chinese(Big5)\r\n");
    EXPECT_TRUE(lang.LoadLanguage(folder.path()));
    EXPECT_EQ(lang.GetLangText(u"Msg_Tips"), QStringLiteral("提示"));
    EXPECT_TRUE(lang.isChineseBig5());
}

TEST(LanguageFile, DecodesUtf8AndOlderChineseFiles)
{
    // The byte-order mark is removed, plain UTF-8 is accepted without one, and UTF-16LE with its
    // mark decodes to the same text.
    EXPECT_EQ(decodeLanguageFile("\xEF\xBB\xBF"
                                 "a=b"),
        u"a=b");
    EXPECT_EQ(decodeLanguageFile("Msg_A=\xE4\xB8\xAD"), QStringLiteral("Msg_A=中"));
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    EXPECT_EQ(decodeLanguageFile(utf16.encode(QStringLiteral("Msg_A=中"))), QStringLiteral("Msg_A=中"));

    QStringEncoder gbk("GB18030");
    // The GB18030 case runs only where Qt can encode it; otherwise the rest of the test is
    // skipped.
    if (!gbk.isValid())
        GTEST_SKIP() << "this Qt build has no GB18030 codec";
    const QByteArray bytes = gbk.encode(QStringLiteral("Msg_Tips=提示"));
    EXPECT_EQ(decodeLanguageFile(bytes), QStringLiteral("Msg_Tips=提示"));
}

TEST(LanguageFonts, NamedFontOnlyWhenInstalledAsAWholeName)
{
    const QString installed = installedFontList({ QStringLiteral("Arial"), QStringLiteral("SimSun") });
    // Names are wrapped in "|" so that a search can match whole names only.
    EXPECT_EQ(installed, u"|Arial|SimSun|");
    struct Case {
        const char* text;
        const char* chosen;
    };
    // Names match regardless of case and are returned as written. "Sim" is not a whole name, and a
    // text containing "|" could span two names, so both are refused.
    const Case cases[] = {
        { "SimSun", "SimSun" },
        { "simsun", "simsun" },
        { "Sim", "Fallback" },
        { "Arial|SimSun", "Fallback" },
        { "", "Fallback" },
        { "Missing Font", "Fallback" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseLanguageFont(QString::fromUtf8(c.text), installed, QStringLiteral("Fallback")),
            QString::fromUtf8(c.chosen))
            << c.text;
}

class InstalledLanguages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Besides two language folders, the layout has a folder without language.ini, a plain
        // file, a language.ini outside lang and a current language file reading "SysLang=Before".
        // That last file shows whether a refused choice copied anything.
        ASSERT_TRUE(folder.isValid());
        program = folder.path();
        writeFile(program + "/lang/English/language.ini", "SysLang=English");
        writeFile(program + "/lang/" + QStringLiteral("简体中文") + "/language.ini", "SysLang=Chinese(GB)");
        writeFile(program + "/lang/" + QStringLiteral("简体中文") + "/name.gif", "GIF89a");
        writeFile(program + "/lang/Empty/readme.txt", "no language here");
        writeFile(program + "/lang/NotAFolder", "x");
        writeFile(program + "/outside/language.ini", "SysLang=Outside");
        writeFile(languageFilePath(program), "SysLang=Before");
    }
    QTemporaryDir folder;
    QString program;
};

TEST_F(InstalledLanguages, ListsFoldersWithALanguageFile)
{
    const QList<InstalledLanguage> languages = installedLanguages(program);
    // Only folders under lang that hold language.ini are listed. The picture is filled only where
    // name.gif exists.
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages[0].name, u"English");
    EXPECT_TRUE(languages[0].picture.isEmpty());
    EXPECT_EQ(languages[1].name, QStringLiteral("简体中文"));
    EXPECT_TRUE(languages[1].picture.endsWith(u"name.gif"));
}

TEST_F(InstalledLanguages, ChoosingCopiesTheLanguageFile)
{
    // Choosing overwrites the current file byte for byte, and a later choice replaces it again.
    ASSERT_TRUE(chooseLanguageFolder(program, QStringLiteral("简体中文")));
    EXPECT_EQ(readFile(languageFilePath(program)), "SysLang=Chinese(GB)");
    Language lang;
    ASSERT_TRUE(lang.LoadLanguage(program));
    EXPECT_EQ(lang.GetLangText(u"SysLang"), u"Chinese(GB)");

    ASSERT_TRUE(chooseLanguageFolder(program, QStringLiteral("English")));
    EXPECT_EQ(readFile(languageFilePath(program)), "SysLang=English");
}

TEST_F(InstalledLanguages, RefusesNamesThatAreNotListedFolders)
{
    // Empty names, folders without a file, plain files, escapes with "..", nested paths, absolute
    // paths and wrong case are all refused. The current file must stay unchanged after each
    // attempt.
    for (const char* name : { "", "Empty", "NotAFolder", "../outside", "English/../../outside",
             "lang/English", "/tmp", "english" }) {
        EXPECT_FALSE(chooseLanguageFolder(program, QString::fromUtf8(name))) << name;
        EXPECT_EQ(readFile(languageFilePath(program)), "SysLang=Before") << name;
    }
}

TEST(TraditionalChinese, ConvertsCharacterByCharacterKeepingLength)
{
    struct Case {
        const char* simplified;
        const char* traditional;
    };
    const Case cases[] = {
        { "简体中文", "簡體中文" },
        { "打开MIDI输出设备失败！", "打開MIDI輸出設備失敗！" },
        { "创建EMF文件失败.你可能需要重新运行软件.", "創建EMF文件失敗.你可能需要重新運行軟件." },
        { "请填写0-2000之间的数", "請填寫0-2000之間的數" },
        { "乐谱已修改，是否保存？", "樂譜已修改，是否保存？" },
        { "Latin text, 123", "Latin text, 123" },
        { "", "" },
    };
    for (const Case& c : cases) {
        const QString input = QString::fromUtf8(c.simplified);
        const QString output = ToTraditional(input);
        EXPECT_EQ(output, QString::fromUtf8(c.traditional)) << c.simplified;
        // Conversion maps UTF-16 units one to one, so the length never changes.
        EXPECT_EQ(output.size(), input.size());
    }
    // Characters outside the basic multilingual plane pass through untouched.
    const QString wide = QStringLiteral("𠀀简");
    // A character stored as a surrogate pair is left as it is, while the character after it is
    // still converted.
    EXPECT_EQ(ToTraditional(wide), QStringLiteral("𠀀簡"));
}

TEST(LanguageFonts, InterfaceFontsFallBackOneByOne)
{
    Language lang;
    // SysFont is installed, TitleFont is not and StyleFont is empty; each of the three keys falls
    // back on its own.
    lang.loadFromText(u"SysFont=Arial\nTitleFont=Missing Title Font\nStyleFont=");
    const InterfaceFonts fonts
        = chooseInterfaceFonts(lang, QStringLiteral("|Arial|SimSun|"), QStringLiteral("Fallback"));
    EXPECT_EQ(fonts.system, u"Arial");
    EXPECT_EQ(fonts.title, u"Fallback");
    EXPECT_EQ(fonts.style, u"Fallback");

    // Without a language at all every key reads as itself, which is no installed font.
    const InterfaceFonts none
        = chooseInterfaceFonts(Language(), QStringLiteral("|Arial|"), QStringLiteral("F"));
    EXPECT_EQ(none.system, u"F");
    // With an empty font list, the startup fallback must equal the fallback used when changing
    // language.
    EXPECT_EQ(startupFallbackFont(QStringLiteral("|")), languageChangeFallbackFont());
}

// A copy of a language chosen under an older version lacks the keys added since: they come from the
// installed file of the same language, else from the default one; what the copy has stays.
TEST_F(InstalledLanguages, ChosenCopyGetsTheKeysAddedSince)
{
    // The installed Chinese file holds Msg_New and Tip_New, and the current file, used as the
    // default, holds Msg_Other. A copy whose SysLang is Chinese(GB) takes missing keys from the
    // installed file but not Msg_Other. A copy naming a language with no installed folder takes
    // Msg_Other from the default but not Msg_New.
    writeFile(program + "/lang/" + QStringLiteral("简体中文") + "/language.ini",
        QStringLiteral("SysLang=Chinese(GB)\r\nMsg_Old=新旧\r\nMsg_New=新\r\nTip_New=提示\r\n").toUtf8());
    writeFile(languageFilePath(program), "SysLang=English\r\nMsg_Other=default\r\n");
    struct Case {
        const char* copy;
        const char* key;
        QString text;
    };
    const Case cases[] = {
        { "SysLang=Chinese(GB)\r\nMsg_Old=kept\r\n", "Msg_Old", QStringLiteral("kept") },
        { "SysLang=Chinese(GB)\r\nMsg_Old=kept\r\n", "Msg_New", QStringLiteral("新") },
        { "SysLang=Chinese(GB)\r\nMsg_Old=kept\r\n", "Tip_New", QStringLiteral("提示") },
        { "SysLang=Chinese(GB)\r\nMsg_Old=kept\r\n", "Msg_Other", QStringLiteral("Msg_Other") },
        { "SysLang=Gone\r\n", "Msg_Other", QStringLiteral("default") },
        { "SysLang=Gone\r\n", "Msg_New", QStringLiteral("Msg_New") },
    };
    for (const Case& c : cases) {
        Language lang;
        lang.loadFromText(QString::fromUtf8(c.copy));
        fillFromInstalledLanguage(lang, program);
        EXPECT_EQ(lang.GetLangText(QString::fromUtf8(c.key)), c.text) << c.copy << c.key;
    }
}
