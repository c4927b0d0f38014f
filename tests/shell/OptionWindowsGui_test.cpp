// The two windows of the Option menu that change how notes are written down: the least widths of
// short notes, and the shortcut keys of the note palette.

#include "GuiTestSupport_fixture.h"

#include "edit/ShortcutKeys.h"
#include "edit/widgets/FrmQKey.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/NoteWidthsDialog.h"
#include "edit/widgets/ShortcutKeysWindow.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tunola;
using namespace tunola::testing;

namespace {

class OptionWindowsGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ensureProgramFonts();
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        // A user who has run the program before: the four keys every table starts with are saved.
        ShortcutKeys saved;
        saved.resetAll();
        QDir().mkpath(QFileInfo(folders.paths.keysFile()).path());
        QFile keys(folders.paths.keysFile());
        EXPECT_TRUE(keys.open(QIODevice::WriteOnly));
        keys.write(saved.save());
        keys.close();
        w = openMainWindow(folders.paths, lang, o);
    }

    // Opens the note editor where the user clicks on the page.
    LFTextBox* openEditor(double x, double y)
    {
        w->layerList()->setCurrentRow(LayerNote);
        w->editing()->setMode(TextMode::Note);
        const double k = w->pageView()->zoom() / 15;
        QTest::mouseClick(
            w->pageView()->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(int(x * k), int(y * k)));
        LFTextBox* box = w->editing()->textBox();
        EXPECT_TRUE(box->isVisible());
        return box;
    }

    Record noteLine()
    {
        clsDB& db = w->documents().current().tempdata();
        if (db.select(Selection::layer(LayerNote)))
            for (; !db.isEOF(); db.MoveNext())
                if (db.fieldBool(QStringLiteral("note")))
                    return db.current();
        return {};
    }

    // Runs `inWindow` on the modal window of type W once the menu item has opened it.
    template <typename W> void whenOpened(std::function<void(W&)> inWindow, bool& seen)
    {
        QTimer::singleShot(0, w.get(), [inWindow = std::move(inWindow), &seen] {
            auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!window)
                return;
            seen = true;
            inWindow(*window);
        });
    }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
    std::unique_ptr<MainWindow> w;
};

// The distance from the first note drawn to the second, in twips.
double firstStep(const QString& draw)
{
    QList<double> xs;
    for (const QString& line : draw.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("DT<p>")))
            xs << line.split(QStringLiteral("<p>")).value(2).toDouble();
    return xs.size() >= 2 ? xs[1] - xs[0] : 0;
}

void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

void clickOk(QDialog& d)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("OK"))
            QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

TEST_F(OptionWindowsGui, EighthNotesGetTheWidthTypedAndUndoNarrowsThemAgain)
{
    // Bars of eighths (F2) and quarters (F1), as a user types them: a line full enough that the
    // eighths stand closer than three digits.
    LFTextBox* box = openEditor(1500, 2000);
    for (int bar = 0; bar < 4; ++bar) {
        QTest::keyClick(box, Qt::Key_F2);
        QTest::keyClicks(box, QStringLiteral("12345671"));
        QTest::keyClick(box, Qt::Key_F1);
        QTest::keyClicks(box, QStringLiteral("5 6 /"));
    }
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    const Record before = noteLine();
    ASSERT_TRUE(before.datap.contains(u'z')) << before.datap.toStdString();
    ASSERT_FALSE(before.draw.isEmpty());
    w->documents().DocModified = 0;

    QAction* item = w->action(QStringLiteral("NoteSetup"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    bool seen = false;
    whenOpened<NoteWidthsDialog>(
        [](NoteWidthsDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Note Widths"));
            EXPECT_EQ(d.field(1)->text(), QStringLiteral("0"));
            // Out of range: the window says so and stays open on the field.
            retype(d.field(1), QStringLiteral("25"));
            clickOk(d);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(
                d.error()->text(), QStringLiteral("This value is not valid. Please check what you typed."));
            EXPECT_EQ(d.focusWidget(), d.field(1));
            retype(d.field(1), QStringLiteral("2.8"));
            clickOk(d);
            EXPECT_FALSE(d.isVisible());
        },
        seen);
    item->trigger();
    ASSERT_TRUE(seen);
    Document& doc = w->documents().current();
    EXPECT_EQ(doc.settings().note8Width, 3.0f);
    EXPECT_EQ(doc.settings().note4Width, 0.0f);
    EXPECT_GT(w->documents().DocModified, 0);
    const Record wider = noteLine();
    EXPECT_FALSE(wider.draw.isEmpty()) << "the page was drawn again";
    EXPECT_GT(firstStep(wider.draw), firstStep(before.draw) * 1.2)
        << firstStep(before.draw) << " " << firstStep(wider.draw);

    // Cancel keeps what the document has.
    seen = false;
    whenOpened<NoteWidthsDialog>(
        [](NoteWidthsDialog& d) {
            EXPECT_EQ(d.field(1)->text(), QStringLiteral("3"));
            retype(d.field(1), QStringLiteral("7"));
            d.reject();
        },
        seen);
    item->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(w->documents().current().settings().note8Width, 3.0f);

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->documents().current().settings().note8Width, 0.0f);
    EXPECT_EQ(noteLine().draw, before.draw);
}

TEST_F(OptionWindowsGui, ShortcutKeysAreListedChangedUsedAndKeptForTheNextRun)
{
    QAction* item = w->action(QStringLiteral("ShortcutKeys"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    const auto keysOfRow = [](ShortcutKeysWindow& s, int button) {
        s.choose(button);
        return s.list()->currentItem()->text(2);
    };
    bool seen = false;
    bool keyWindow = false;
    whenOpened<ShortcutKeysWindow>(
        [&](ShortcutKeysWindow& s) {
            EXPECT_EQ(
                s.list()->topLevelItemCount(), ShortcutKeys::kLastButton - ShortcutKeys::kFirstButton + 1);
            EXPECT_EQ(keysOfRow(s, 79), QStringLiteral("A"));
            QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("ResetCurSkey")), Qt::LeftButton);
            EXPECT_EQ(keysOfRow(s, 79), QString());
            QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("ResetAllSkeys")), Qt::LeftButton);
            EXPECT_EQ(keysOfRow(s, 79), QStringLiteral("A"));
            EXPECT_EQ(keysOfRow(s, 55), QString());
            EXPECT_EQ(s.list()->currentItem()->text(0), QStringLiteral("1/8"));

            // The eighth-note button gets J in the key window that a right click on it opens.
            whenOpened<FrmQKey>(
                [](FrmQKey& k) {
                    QTest::keyClick(k.findChild<QLineEdit*>(QStringLiteral("txtkey")), Qt::Key_J);
                    EXPECT_EQ(k.shown(), QStringLiteral("Shortcut key: J"));
                    k.accept();
                },
                keyWindow);
            QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("SKeySet")), Qt::LeftButton);
            EXPECT_EQ(keysOfRow(s, 55), QStringLiteral("J"));

            s.choose(79);
            QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("ResetCurSkey")), Qt::LeftButton);
            EXPECT_EQ(keysOfRow(s, 79), QString());
            clickOk(s);
        },
        seen);
    item->trigger();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(keyWindow);
    EXPECT_EQ(w->shortcutKeys().button('J'), 55);
    EXPECT_EQ(w->shortcutKeys().button('A'), -1);

    // J now chooses eighth notes while typing.
    LFTextBox* box = openEditor(1500, 2000);
    QTest::keyClick(box, Qt::Key_J);
    QTest::keyClicks(box, QStringLiteral("12"));
    EXPECT_EQ(w->entryState().value, 4);
    EXPECT_TRUE(box->text().contains(QStringLiteral("z1"))) << box->text().toStdString();
    QTest::keyClick(box, Qt::Key_Escape);

    // The end of the run writes them over the ones read at its start.
    ui.answers = { Answer::No };
    w->close();
    QFile file(folders.paths.keysFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ShortcutKeys next;
    ASSERT_TRUE(next.load(file.readAll()));
    EXPECT_EQ(next.button('J'), 55);
    EXPECT_EQ(next.button('A'), -1);
}
