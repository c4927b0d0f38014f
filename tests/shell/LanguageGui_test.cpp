/*
 * Tests the language-driven widgets without a main window. It covers the message window's HTML
 * escaping, Big5 conversion, check box and link handling, and the captions, tooltips, fonts and
 * skin picture set by ApplyLanguageToForm. It also covers the remembered main captions and the
 * language chooser. A global gtest environment owns the one QApplication, and the helpers build a
 * Language from inline text and write files under temporary program folders.
 */
#include "shell/core/Language.h"
#include "shell/gui/FrmShowMsg.h"
#include "shell/gui/LanguageForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <memory>

using namespace tunola;

// Lets gtest print QString values in failure messages. It is declared in Qt's namespace so that
// argument-dependent lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// One application for the whole program, created before the first test and destroyed before main
// returns (a static QApplication would outlive the Qt state it needs).
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static so that argc and argv outlive the application that refers to them.
        static int argc = 1;
        static char name[] = "LanguageGui_test";
        static char* argv[] = { name, nullptr };
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Registering from a namespace-scope initialiser hands the environment to gtest, which runs its
// SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const qtEnvironment
    = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Builds a Language from key=value lines given inline.
Language languageOf(const char* text)
{
    Language lang;
    lang.loadFromText(QString::fromUtf8(text));
    return lang;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, so nested paths such as lang/English/language.ini can be
    // written. A file that will not open records a failure and writes nothing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class LanguageGui : public ::testing::Test { };

TEST_F(LanguageGui, MessageBodyIsEscapedExceptLineAndEmphasisTags)
{
    struct Case {
        const char* body;
        const char* shown;
    };
    // Line breaks of either form become <br>, and the tags b, I, p and br pass through as written.
    // Every other tag, any tag with attributes and every ampersand is escaped. For example, <b
    // onclick=x> becomes &lt;b onclick=x&gt; even though a plain <b> passes.
    const Case cases[] = {
        { "a\r\nb\nc", "a<br>b<br>c" },
        { "Fonts: OLD<br>replaced", "Fonts: OLD<br>replaced" },
        { "<b>bold</b> <I>it</I> <p>para</p> <br/>", "<b>bold</b> <I>it</I> <p>para</p> <br/>" },
        { "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;" },
        { "<a href=\"http://x\">link</a>", "&lt;a href=&quot;http://x&quot;&gt;link&lt;/a&gt;" },
        { "<img src=x>", "&lt;img src=x&gt;" },
        { "<b onclick=x>", "&lt;b onclick=x&gt;" },
        { "C:\\a & b.lfx", "C:\\a &amp; b.lfx" },
    };
    // Each body is wrapped in the same style block and a one-cell table.
    const QString head
        = QStringLiteral("<style>TD {FONT-SIZE: 9pt; LINE-HEIGHT: 18px}</style><table><tr><td>");
    const QString tail = QStringLiteral("</td></tr></table>");
    for (const Case& c : cases)
        EXPECT_EQ(FrmShowMsg::messageHtml(QString::fromUtf8(c.body), false),
            head + QString::fromUtf8(c.shown) + tail)
            << c.body;
}

TEST_F(LanguageGui, MessageWindowShowsTraditionalCharactersForBig5)
{
    // A Big5 language shows the simplified text in traditional characters and takes the OK caption
    // from its own file. With GB, the same text is left as given.
    const Language big5 = languageOf("SysLang=Chinese(Big5)\nOK=確定");
    FrmShowMsg window(big5);
    window.setMessage(QStringLiteral("提示"), QStringLiteral("乐谱已修改"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("提示"));
    EXPECT_TRUE(window.bodyHtml().contains(QStringLiteral("樂譜已修改")));
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("OK"))->text(), QStringLiteral("確定"));

    const Language gb = languageOf("SysLang=Chinese(GB)");
    FrmShowMsg plain(gb);
    plain.setMessage(QString(), QStringLiteral("乐谱已修改"));
    EXPECT_TRUE(plain.bodyHtml().contains(QStringLiteral("乐谱已修改")));
}

TEST_F(LanguageGui, CheckBoxIsOfferedOnlyWhenAskedAndOkHandsItBack)
{
    const Language lang = languageOf("OK=Fine");
    FrmShowMsg window(lang);
    // The check box exists from construction but starts unchecked and disabled until setCheckBox
    // offers it.
    auto* check = window.findChild<QCheckBox*>(QStringLiteral("check"));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(check->isEnabled());

    window.setMessage(QStringLiteral("Caption"), QStringLiteral("Body"));
    window.setCheckBox(true, QStringLiteral("Convert the texts"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->text(), u"Convert the texts");

    window.show();
    // Clicked near its left edge, on the box itself, to untick it. After OK, the window's
    // isChecked reports the unticked state.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    EXPECT_FALSE(check->isChecked());
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("OK"));
    EXPECT_EQ(ok->text(), u"Fine");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isChecked());
}

TEST_F(LanguageGui, FollowingALinkClosesTheMessageWindow)
{
    const Language lang;
    FrmShowMsg window(lang);
    window.setMessage(QStringLiteral("Caption"), QStringLiteral("Body"));
    window.show();
    auto* body = window.findChild<QTextBrowser*>(QStringLiteral("body"));
    ASSERT_NE(body, nullptr);
    // The browser does not open links itself. A clicked anchor closes the window and leaves no
    // source loaded.
    EXPECT_FALSE(body->openLinks());
    Q_EMIT body->anchorClicked(QUrl(QStringLiteral("http://example.invalid/")));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(body->source(), QUrl());
}

TEST_F(LanguageGui, DialogCaptionsComeFromTheLanguageAndCanBeTranslatedAgain)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Properties"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Msg_Default"), &dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* bold = new QCheckBox(QStringLiteral("Bold"), &dialog);
    auto* unknown = new QRadioButton(QStringLiteral("NoSuchKey"), &dialog);
    auto* group = new QGroupBox(QStringLiteral("Spacing"), &dialog);
    auto* picture = new QLabel(&dialog);
    auto* menuBar = new QMenuBar(&dialog);
    QMenu* menu = menuBar->addMenu(QStringLiteral("Edit"));
    QAction* copy = menu->addAction(QStringLiteral("Copy"));
    menu->addSeparator();
    auto* coded = new QPushButton(&dialog);
    setCaptionKey(coded, QStringLiteral("Cancel"));
    auto* title = new QLabel(&dialog);
    title->setToolTip(QStringLiteral("Tip_RowTitle"));
    setTipKey(coded, QStringLiteral("Tip_Close"));
    // Each pointer is cast so that the braced list has one element type.
    for (QWidget* w : { static_cast<QWidget*>(label), static_cast<QWidget*>(ok), static_cast<QWidget*>(bold),
             static_cast<QWidget*>(unknown), static_cast<QWidget*>(group), static_cast<QWidget*>(picture),
             static_cast<QWidget*>(coded) })
        layout->addWidget(w);

    // The dialog's title and each caption or tooltip is used as a key. Keys that are found are
    // replaced, NoSuchKey stays as written and the empty picture label stays empty. Captions set
    // with setCaptionKey or setTipKey are looked up under those keys.
    const Language english = languageOf(
        "Properties=Score Properties\nMsg_Default=Default\nOK=OK\nBold=Bold\nSpacing=Space\nEdit=&Edit\n"
        "Copy=Copy\nCancel=Cancel\nEmptyText=\nTip_RowTitle=Title of the voice\nTip_Close=Close");
    ApplyLanguageToForm(&dialog, english, QStringLiteral("DejaVu Sans"), QString());
    EXPECT_EQ(dialog.windowTitle(), u"Score Properties");
    EXPECT_EQ(label->text(), u"Default");
    EXPECT_EQ(bold->text(), u"Bold");
    EXPECT_EQ(unknown->text(), u"NoSuchKey");
    EXPECT_EQ(group->title(), u"Space");
    EXPECT_EQ(menu->title(), u"&Edit");
    EXPECT_EQ(copy->text(), u"Copy");
    EXPECT_EQ(coded->text(), u"Cancel");
    EXPECT_TRUE(picture->text().isEmpty());
    EXPECT_EQ(label->font().family(), u"DejaVu Sans");
    EXPECT_EQ(ok->font().family(), u"DejaVu Sans");
    EXPECT_EQ(title->toolTip(), u"Title of the voice");
    EXPECT_EQ(coded->toolTip(), u"Close");

    const Language chinese = languageOf(
        "Properties=乐谱属性\nMsg_Default=默认\nOK=确定\nEdit=编辑(&E)\nCancel=取消\nTip_RowTitle=声部标题");
    // Applied a second time with other texts, the captions change again from their original keys:
    // the label now reads Default yet becomes 默认. Keys missing here, such as Bold and Tip_Close,
    // fall back to the key itself.
    ApplyLanguageToForm(&dialog, chinese, QString(), QString());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("乐谱属性"));
    EXPECT_EQ(label->text(), QStringLiteral("默认"));
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(bold->text(), u"Bold");
    EXPECT_EQ(menu->title(), QStringLiteral("编辑(&E)"));
    EXPECT_EQ(coded->text(), QStringLiteral("取消"));
    EXPECT_EQ(title->toolTip(), QStringLiteral("声部标题"));
    EXPECT_EQ(coded->toolTip(), u"Tip_Close");
    EXPECT_EQ(label->font().family(), u"DejaVu Sans"); // an empty interface font leaves fonts alone
}

TEST_F(LanguageGui, SkinPictureIsDrawnStretchedOverTheDialog)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    // A 1 x 1 red GIF.
    writeFile(program.path() + QStringLiteral("/skins/default/pic/formbg.gif"),
        QByteArray::fromHex(
            "47494638396101000100800000ff000000000021f90400000000002c00000000010001000002024401003b"));
    QDialog dialog;
    dialog.resize(60, 40);
    // Applied twice; the picture still covers the whole 60 × 40 dialog, checked at pixels (5, 5)
    // and (55, 35) near opposite corners.
    ApplyLanguageToForm(&dialog, Language(), QString(), program.path());
    ApplyLanguageToForm(&dialog, Language(), QString(), program.path());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(55, 35), QColor(Qt::red));

    QDialog plain;
    plain.resize(60, 40);
    // A program folder without the skin file leaves the background without the red picture.
    ApplyLanguageToForm(&plain, Language(), QString(), QDir::tempPath() + QStringLiteral("/no-such-program"));
    EXPECT_NE(plain.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(LanguageGui, MainCaptionsAreRememberedAndReappliedWithoutTouchingTabLabels)
{
    QWidget main;
    auto* layer = new QLabel(QStringLiteral("NotePart"), &main);
    auto* tab = new QLabel(QStringLiteral("DocTab"), &main);
    auto* note = new QRadioButton(QStringLiteral("Note"), &main);
    auto* menuBar = new QMenuBar(&main);
    QMenu* file = menuBar->addMenu(QStringLiteral("File(&F)"));
    QAction* open = file->addAction(QStringLiteral("Open(&O)..."));

    // The keys are the current captions of the labels, radio buttons, menus and actions, in
    // creation order, each followed by '#'.
    const QString remembered = RememberCaptionKeys(&main);
    EXPECT_EQ(remembered, u"NotePart#DocTab#Note#File(&F)#Open(&O)...#");

    tab->setText(QStringLiteral("Song.lfx")); // the tab now shows a document name
    auto* late = new QLabel(QStringLiteral("Late"), &main); // added after the keys were remembered

    const Language english = languageOf("NotePart=Notation\nDocTab=Tab caption\nNote= Note\nFile(&F)=&File\n"
                                        "Open(&O)...=&Open...\nLate=Late text");
    // Reapplying translates only the widgets whose keys were remembered. The tab named by the last
    // argument keeps its document name, and the label added later keeps its text. A leading space
    // in a value, as in ' Note', is kept.
    ReapplyMainCaptions(&main, english, QStringLiteral("DejaVu Sans"), QStringLiteral("DocTab"));
    EXPECT_EQ(layer->text(), u"Notation");
    EXPECT_EQ(note->text(), u" Note");
    EXPECT_EQ(file->title(), u"&File");
    EXPECT_EQ(open->text(), u"&Open...");
    EXPECT_EQ(tab->text(), u"Song.lfx");
    EXPECT_EQ(late->text(), u"Late");
    EXPECT_EQ(layer->font().family(), u"DejaVu Sans");

    const Language chinese = languageOf("NotePart=简谱\nOpen(&O)...=打开(&O)...");
    // Keys missing from this language fall back to the key itself.
    ReapplyMainCaptions(&main, chinese, QString(), QStringLiteral("DocTab"));
    EXPECT_EQ(layer->text(), QStringLiteral("简谱"));
    EXPECT_EQ(open->text(), QStringLiteral("打开(&O)..."));
    EXPECT_EQ(note->text(), u"Note"); // a missing key shows the key
    EXPECT_EQ(tab->text(), u"Song.lfx");
}

TEST_F(LanguageGui, ChoosingALanguageCopiesItsFileAndCloses)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    // Only folders that hold a language.ini are listed, here in name order, so Broken is left out.
    writeFile(program.path() + QStringLiteral("/lang/English/language.ini"), "SysLang=English");
    writeFile(program.path() + QStringLiteral("/lang/Deutsch/language.ini"), "SysLang=Deutsch");
    writeFile(program.path() + QStringLiteral("/lang/Broken/other.txt"), "x");

    const Language lang = languageOf("Language=&Language...");
    FrmLanguage window(lang, program.path());
    // The title is the Language text without its '&'.
    EXPECT_EQ(window.windowTitle(), u"Language...");
    QListWidget* list = window.list();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), u"Deutsch");
    EXPECT_EQ(list->item(1)->text(), u"English");

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect rect = list->visualItemRect(list->item(0));
    // A single click on an entry chooses it, accepts the dialog and closes the window.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(window.chosen(), u"Deutsch");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());

    Language loaded;
    // LoadLanguage on the program folder then reads the chosen language's text, which shows that
    // its file was copied to where the program reads it.
    ASSERT_TRUE(loaded.LoadLanguage(program.path()));
    EXPECT_EQ(loaded.GetLangText(u"SysLang"), u"Deutsch");
}
