// The font list file, installing the program's fonts, the usable-font list
// and the document font check.

#include "fonts_fixture.h"
#include "shell/core/FontFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Each test gets its own temporary folder, removed with the fixture.
class FontFileTest : public GuiTest {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    static QString readAll(const QString& file)
    {
        QFile f(file);
        // A missing or unreadable file reads as an empty string, so the comparison fails instead
        // of the test stopping.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        // ASSERT in a void helper only leaves the helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A private program Fonts folder holding a copy of one generated font.
    QString fontsFolderWith(const QString& fileName, const QByteArray& listText)
    {
        const QString folder = path("Fonts");
        QDir().mkpath(folder);
        // Only this copy and the listText written as info.ini are visible to installs from this
        // folder.
        EXPECT_TRUE(QFile::copy(
            programFontsDir() + QLatin1Char('/') + fileName, folder + QLatin1Char('/') + fileName));
        write(folder + QStringLiteral("/info.ini"), listText);
        return folder;
    }

    static Record record(const QString& font, float y, bool note, int16_t layer)
    {
        Record r;
        r.fn = font;
        r.y = y;
        r.note = note;
        r.t = layer;
        // A non-empty draw list lets tests see whether the check clears it for a redraw.
        r.draw = QStringLiteral("DL<p>0<p>0<p>1<p>1<p>0<p>1\r\n");
        return r;
    }
};

} // namespace

TEST_F(FontFileTest, MissingListFileIsCreatedWithTheSixDefaultLines)
{
    const QString list = path("Fonts/info.ini");
    fontfile ff;
    // Loading a list that does not exist succeeds: the Fonts folder and the file are created with
    // the six default lines.
    ASSERT_TRUE(ff.loadPathFonts(list));
    EXPECT_EQ(readAll(list),
        "LFMFont=LFMFont.ttf\r\nLFNF_Arial=LFNF_Arial.ttf\r\nLFss=LFss.ttf\r\n"
        "LFSS2=LFSS_2.ttf\r\nLFSS3=LFSS_3.ttf\r\nLFss_A=LFss_A.ttf\r\n");
    ASSERT_EQ(ff.lines().size(), 6);
    EXPECT_EQ(ff.lines()[3].name, "LFSS2");
    EXPECT_EQ(ff.lines()[3].file, "LFSS_2.ttf");
}

TEST_F(FontFileTest, ExistingListIsReadAsItIsAndSavedBack)
{
    const QString list = path("info.ini");
    // Blank lines, whitespace-only lines and mixed line ends are dropped on reading; saving writes
    // the two kept lines with CRLF.
    write(list, "\r\nLFMFont=A.ttf\n\nLFWX=B.ttf\r\n   \r\n");
    fontfile ff;
    ASSERT_TRUE(ff.loadPathFonts(list));
    ASSERT_EQ(ff.lines().size(), 2);
    EXPECT_EQ(ff.getPathByName("LFWX"), "B.ttf");
    const QString copy = path("copy.ini");
    ASSERT_TRUE(ff.savePathFonts(copy));
    EXPECT_EQ(readAll(copy), "LFMFont=A.ttf\r\nLFWX=B.ttf\r\n");
}

TEST_F(FontFileTest, LookupTakesTheLastLineWhoseNameBeginsWithTheGivenName)
{
    fontfile ff;
    // Lookup ignores case and matches by prefix, with the last match winning. "LFM" finds
    // LFMFont.ttf, while "LFMFontX" is longer than every name and finds nothing.
    ff.setText(
        QStringLiteral("LFMFont=LFMFont.ttf\r\nLFss=LFss.ttf\r\nLFSS2=LFSS_2.ttf\r\nLFss_A=LFss_A.ttf\r\n"));
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        { "LFss", "LFss_A.ttf" }, // "LFss" begins "LFSS2" and "LFss_A" too: the last wins
        { "lfss_a", "LFss_A.ttf" },
        { "LFSS2", "LFSS_2.ttf" },
        { "LFM", "LFMFont.ttf" },
        { "LFMFontX", "" },
        { "Arial", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ff.getPathByName(c.name), c.file) << c.name;
    // Installing looks for the exact name first, so "LFss" gets its own file.
    EXPECT_EQ(ff.fileForFont("lfss"), "LFss.ttf");
    // With no exact name, fileForFont falls back to the prefix lookup.
    EXPECT_EQ(ff.fileForFont("LFM"), "LFMFont.ttf");
}

TEST_F(FontFileTest, InstallRegistersTheProgramCopyWhenTheSystemLacksTheFont)
{
    const QString folder = fontsFolderWith("LFNum.ttf", "LFNum=LFNum.ttf\r\n");
    fontfile ff;
    ASSERT_TRUE(ff.loadPathFonts(folder + "/info.ini"));
    // An empty font name installs nothing.
    EXPECT_FALSE(ff.installFont(folder, QString(), QString()));
    EXPECT_FALSE(isFontInstalled("LFNum"));
    // With no system copy given, the program's copy is registered and then found under any case.
    EXPECT_TRUE(ff.installFont(folder, "LFNum", QString()));
    EXPECT_TRUE(isFontInstalled("lfnum"));
    // A font the list does not know stays missing.
    EXPECT_FALSE(ff.installFont(folder, "NoSuchFont", QString()));
}

TEST_F(FontFileTest, InstallLeavesANewerOrEqualSystemCopyAlone)
{
    const QString folder = fontsFolderWith("LFSS_3.ttf", "LFSS3=LFSS_3.ttf\r\n");
    const QString systemCopy = path("system-LFSS_3.ttf");
    ASSERT_TRUE(QFile::copy(folder + "/LFSS_3.ttf", systemCopy));
    QFile sys(systemCopy);
    // setFileTime needs an open file, hence the open and close around each change.
    ASSERT_TRUE(sys.open(QIODevice::ReadWrite));
    const QDateTime ours = QFileInfo(folder + "/LFSS_3.ttf").lastModified();
    // The system copy is made 60 seconds newer than ours, so install declines; the second pass
    // makes it 60 seconds older.
    ASSERT_TRUE(sys.setFileTime(ours.addSecs(60), QFileDevice::FileModificationTime));
    sys.close();
    fontfile ff;
    ASSERT_TRUE(ff.loadPathFonts(folder + "/info.ini"));
    EXPECT_FALSE(ff.installFont(folder, "LFSS3", systemCopy));
    EXPECT_FALSE(isFontInstalled("LFSS3"));
    // An older system copy is replaced by ours.
    ASSERT_TRUE(sys.open(QIODevice::ReadWrite));
    ASSERT_TRUE(sys.setFileTime(ours.addSecs(-60), QFileDevice::FileModificationTime));
    sys.close();
    EXPECT_TRUE(ff.installFont(folder, "LFSS3", systemCopy));
}

TEST_F(FontFileTest, SystemListHoldsOnlyFilesOfInstalledNames)
{
    const QString folder = path("sysfonts");
    QDir().mkpath(folder + "/sub");
    ASSERT_TRUE(QFile::copy(programFontsDir() + "/LFNum.ttf", folder + "/LFNum.ttf"));
    ASSERT_TRUE(QFile::copy(programFontsDir() + "/LFWX.ttf", folder + "/sub/LFWX.ttf"));
    // LFWX, not among the installed names, is left out although its file is present, and the
    // broken file adds nothing.
    write(folder + "/broken.ttf", "not a font");
    fontfile sys;
    // Installed names come in one string, each between bars, matched without case: "lfnum" picks
    // up the LFNum file.
    sys.loadSysFonts("|Arial|lfnum|", { folder });
    ASSERT_EQ(sys.lines().size(), 1);
    EXPECT_EQ(sys.lines()[0].name, "LFNum");
    EXPECT_EQ(QFileInfo(sys.getPathByName("LFNum")).fileName(), "LFNum.ttf");
    EXPECT_TRUE(sys.getPathByName("LFWX").isEmpty());
}

TEST_F(FontFileTest, PortableStartUpInstallsEveryProgramFontFromTheList)
{
    // A system font folder that does not exist means every listed font is installed, returned
    // exactly as programFontNames lists them.
    const QStringList installed = installProgramFonts(programFontsDir(), { path("empty") });
    EXPECT_EQ(installed, programFontNames());
    for (const QString& name : programFontNames())
        EXPECT_TRUE(isFontInstalled(name)) << qPrintable(name);
}

TEST_F(FontFileTest, ProgramFontsRegisterFromTheirFolderAndAreUsable)
{
    const QStringList added = registerProgramFonts(programFontsDir());
    for (const QString& fam :
        { "LFMFont", "LFNum", "LFWX", "LFNF_Arial", "LFSS2", "LFSS3", "LFss", "LFss_A" })
        EXPECT_TRUE(added.contains(fam)) << qPrintable(fam);
    const UsableFonts usable = usableFonts();
    EXPECT_TRUE(usable.all.contains("LFMFont"));
    EXPECT_TRUE(usable.all.contains("LFss_A"));
    // Of all the program families, only LFNF_Arial counts as a notation text font.
    EXPECT_EQ(usable.notationText, QStringList { "LFNF_Arial" });
    EXPECT_FALSE(canDrawFont("NoSuchFontAnywhere"));
    // The interface font scripts/setup installs for Chinese and Latin text.
    EXPECT_TRUE(canDrawFont("WenQuanYi Micro Hei"));
}

TEST_F(FontFileTest, DocumentCheckReplacesMissingFontsAndListsEachOnce)
{
    registerProgramFonts(programFontsDir());
    // The y values are out of order on purpose, since the check meets records by top edge,
    // starting at 500. The lower-case name still counts only once.
    QList<Record> records = {
        record("NoSuchLyricFont", 3000, false, LayerWord),
        record("LFMFont", 1000, true, LayerNote),
        record("NoSuchNoteFont", 2000, true, LayerNote),
        record("nosuchlyricfont", 4000, false, LayerWord),
        record("NoSuchLyricFont", 500, false, LayerWord),
        record("WenQuanYi Micro Hei", 100, false, LayerTitle),
    };
    FontCheckOptions options;
    options.programFontsDir = path("Fonts");
    options.interfaceFont = "WenQuanYi Micro Hei";
    QStringList statusCalls;
    // Status is shown, then hidden, with one call each around the check.
    options.status = [&](bool show) { statusCalls << (show ? "show" : "hide"); };
    QList<int> saved;
    // The save callback receives each changed record, identified here by y. The record at 1000
    // (LFMFont, installed) and the one at 100 (the interface font) are not saved.
    const FontCheckResult result = CheckFonts(records, options, [&](const Record& r) {
        saved << int(r.y);
        return true;
    });

    // Met in the order of the top edge; a name is listed once whatever its case.
    EXPECT_EQ(result.missing, (QStringList { "NoSuchLyricFont", "NoSuchNoteFont" }));
    EXPECT_EQ(result.missingText(), "NoSuchLyricFont,NoSuchNoteFont,");
    EXPECT_EQ(statusCalls, (QStringList { "show", "hide" }));
    EXPECT_EQ(records[0].fn, "WenQuanYi Micro Hei");
    EXPECT_EQ(records[3].fn, "WenQuanYi Micro Hei");
    EXPECT_EQ(records[4].fn, "WenQuanYi Micro Hei");
    // A missing note font falls back to LFMFont, while word records take the interface font.
    EXPECT_EQ(records[2].fn, "LFMFont");
    EXPECT_EQ(records[1].fn, "LFMFont");
    EXPECT_TRUE(records[0].draw.isEmpty()); // drawn again in its new font
    EXPECT_FALSE(records[1].draw.isEmpty());
    EXPECT_EQ(saved, (QList<int> { 500, 2000, 3000, 4000 }));
    // The list file was created before anything was installed from it.
    EXPECT_TRUE(QFileInfo::exists(path("Fonts/info.ini")));
    // OLD takes the missing list with its trailing comma, and NEW becomes an empty string here.
    EXPECT_EQ(fontReplaceMessage("Fonts OLD are replaced by NEW.", result),
        "Fonts NoSuchLyricFont,NoSuchNoteFont, are replaced by .");
}

TEST_F(FontFileTest, DocumentCheckInstallsAProgramFontInsteadOfReplacingIt)
{
    const QString folder = fontsFolderWith("LFNum.ttf", "LFNum=LFNum.ttf\r\n");
    // LFNum is in the private list, so it is installed instead of replaced; Gone is in neither, so
    // only Gone is missing.
    QList<Record> records = { record("LFNum", 100, false, LayerMore), record("Gone", 200, false, LayerMore) };
    FontCheckOptions options;
    options.programFontsDir = folder;
    options.interfaceFont = "WenQuanYi Micro Hei";
    const FontCheckResult result = CheckFonts(records, options);
    EXPECT_EQ(result.missing, QStringList { "Gone" });
    EXPECT_EQ(records[0].fn, "LFNum");
    EXPECT_EQ(records[1].fn, "WenQuanYi Micro Hei");
    EXPECT_TRUE(isFontInstalled("LFNum"));
}

TEST_F(FontFileTest, AFailingSaveEndsTheCheck)
{
    QList<Record> records = { record("Gone1", 100, false, LayerMore), record("Gone2", 200, true, LayerNote) };
    FontCheckOptions options;
    options.interfaceFont = "Sys";
    // Stubbing isInstalled and install keeps the check away from the real font database.
    options.isInstalled = [](const QString&) { return false; };
    options.install = [](const QString&) { return false; };
    int saves = 0;
    const FontCheckResult result = CheckFonts(records, options, [&](const Record&) {
        ++saves;
        return false;
    });
    // The first save returns false and the check stops: Gone1 is already replaced and Gone2 keeps
    // its name, yet both count as missing.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(result.missing.size(), 2);
    EXPECT_EQ(records[0].fn, "Sys");
    EXPECT_EQ(records[1].fn, "Gone2");
}
