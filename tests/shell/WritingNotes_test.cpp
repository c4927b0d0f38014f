#include "GuiTestSupport_fixture.h"

#include "edit/widgets/CaretSignLabel.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/NoteEntryPanel.h"
#include "edit/widgets/PitchPanel.h"
#include "edit/widgets/TransposeDialog.h"
#include "shell/core/FontFile.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/NoteEntryController.h"
#include "shell/gui/PageView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <thread>

using namespace tunola;
using namespace tunola::testing;

namespace {

// The note lines of the first page, top to bottom, bar counts left out.
QStringList noteLines(Document& doc)
{
    QStringList out;
    clsDB& db = doc.tempdata();
    if (db.select(Selection::layerOnPage(LayerNote, 0)))
        for (; !db.isEOF(); db.MoveNext())
            if (db.fieldText(QStringLiteral("bak")) != QLatin1String("BC"))
                out << db.fieldText(QStringLiteral("datap"));
    return out;
}

// A MIDI keyboard the test plays from another thread.
class PlayedMidiInput : public MidiInput {
public:
    QStringList ports() override { return { QStringLiteral("Keys") }; }
    bool open(int, Receive receive) override
    {
        *received = std::move(receive);
        return true;
    }
    void close() override { *received = {}; }
    bool isOpen() const override { return bool(*received); }
    QString error() const override { return {}; }
    std::shared_ptr<Receive> received = std::make_shared<Receive>();
};

class WritingNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ensureProgramFonts();
    }

    std::unique_ptr<MainWindow> openWindow()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        o.midiInput = [this] {
            auto in = std::make_unique<PlayedMidiInput>();
            midi = in->received;
            return in;
        };
        return openMainWindow(folders.paths, lang, o);
    }

    // Opens the editor on an empty place of the page (store twips).
    LFTextBox* openEditor(MainWindow& w, double x, double y)
    {
        const double k = w.pageView()->zoom() / 15;
        QTest::mouseClick(w.pageView()->surface(), Qt::LeftButton, {}, QPoint(int(x * k), int(y * k)));
        LFTextBox* box = w.editing()->textBox();
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->hasFocus());
        return box;
    }

    void clickRecord(MainWindow& w, double x, double y)
    {
        const double k = w.pageView()->zoom() / 15;
        QTest::mouseClick(w.pageView()->surface(), Qt::LeftButton, {}, QPoint(int(x * k), int(y * k)));
    }

    static void keys(QWidget* box, const QList<std::pair<int, Qt::KeyboardModifiers>>& presses)
    {
        for (const auto& [key, mods] : presses)
            QTest::keyClick(box, Qt::Key(key), mods);
    }

    // Answers the transposition window once it is open.
    void answerTransposition(int semitones, bool whole)
    {
        QTimer::singleShot(0, [semitones, whole] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<TransposeDialog*>(top);
                if (!d || !d->isVisible())
                    continue;
                d->amountBox()->setValue(semitones);
                (whole ? d->wholeButton() : d->selectedButton())->setChecked(true);
                d->accept();
            }
        });
    }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
    std::shared_ptr<MidiInput::Receive> midi;
};

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;

} // namespace

TEST_F(WritingNotes, AMelodyTypedStoredTransposedAndUndone)
{
    auto w = openWindow();
    Document& doc = w->documents().current();
    LFTextBox* box = openEditor(*w, 4000, 6000);

    // Quarters, a bar line, eighths, a high note, back to the middle, a dash, the closing bar line.
    keys(box,
        { { Qt::Key_1, none }, { Qt::Key_2, none }, { Qt::Key_3, none }, { Qt::Key_4, Qt::ControlModifier },
            { Qt::Key_Slash, none }, { Qt::Key_F2, none }, { Qt::Key_5, none }, { Qt::Key_6, none },
            { Qt::Key_F1, none }, { Qt::Key_R, none }, { Qt::Key_1, none }, { Qt::Key_E, none },
            { Qt::Key_Semicolon, none }, { Qt::Key_Slash, none } });
    EXPECT_EQ(box->text(), QStringLiteral("123<4/ z5z681:/ "));
    // The status line counts the bar under the caret against the time signature.
    QLabel* bar = w->noteEntry()->barLabel();
    box->setSelection(4, 0);
    QTest::keyClick(box, Qt::Key_Right); // the box's own key: the count follows the caret
    EXPECT_EQ(bar->text(), QStringLiteral("Bar: 4 beats of 4/4"));
    box->setSelection(int(box->units().items().size()) - 3, 0);
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(bar->text(), QStringLiteral("Bar: 3 beats of 4/4"));
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(w->noteEntry()->caretLabel()->text(), QStringLiteral(" "));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(w->noteEntry()->caretLabel()->text(), QStringLiteral("/")) << "the label follows the caret";
    EXPECT_EQ(w->entryState().octave, 59);
    EXPECT_EQ(w->entryState().value, 8);

    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(box->isVisible());
    ASSERT_EQ(noteLines(doc), QStringList { QStringLiteral("123<4/ z5z681:/") });

    // Selected on the page, up a whole tone from the pitch panel; then back with Undo.
    clickRecord(*w, 4300, 6150);
    ASSERT_EQ(w->editing()->context()->selection.count(), 1);
    // The amount typed into its box, as a user does: Ctrl+Z afterwards must still reach the score.
    w->pitchPanel()->amountBox()->setFocus();
    w->pitchPanel()->amountBox()->setEditText(QStringLiteral("2"));
    QTest::mouseClick(w->pitchPanel()->upButton(), Qt::LeftButton);
    EXPECT_EQ(noteLines(doc), QStringList { QStringLiteral("23<4<5/ z6z782:/") });
    EXPECT_TRUE(ui.messages.isEmpty());
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(noteLines(doc), QStringList { QStringLiteral("123<4/ z5z681:/") });

    // An octave down from the Edit menu, twice: the second would leave the range and is refused.
    clickRecord(*w, 4300, 6150);
    w->action(QStringLiteral("PitchDown12"))->trigger();
    EXPECT_EQ(noteLines(doc), QStringList { QStringLiteral("*1*2*3<*4/ v5v61:/") });
    w->action(QStringLiteral("PitchDown12"))->trigger();
    w->action(QStringLiteral("PitchDown12"))->trigger();
    EXPECT_EQ(ui.messages.value(0), QStringLiteral("Err_NoteOutOfRange"));
    EXPECT_EQ(noteLines(doc), QStringList { QStringLiteral("(1(2(3<(4/ m5m6*1:/") });
    EXPECT_EQ(w->entryState().octave, 59)
        << "moving lines on the page leaves the next typed note's octave alone";
}

TEST_F(WritingNotes, TheEditorsTextIsTransposedInPlace)
{
    auto w = openWindow();
    LFTextBox* box = openEditor(*w, 4000, 6000);
    keys(box, { { Qt::Key_1, none }, { Qt::Key_3, none }, { Qt::Key_5, none } });
    // Nothing selected in the editor: its whole line moves, and stays selected.
    w->pitchPanel()->amountBox()->setEditText(QStringLiteral("2"));
    QTest::mouseClick(w->pitchPanel()->upButton(), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("2<46"));
    EXPECT_EQ(box->selText(), QStringLiteral("2<46"));
    EXPECT_TRUE(box->hasFocus());
    // Only the selection moves, with the accidental of its first note; Ctrl+Z gives the editor's
    // text back before the document's.
    box->setSelection(2, 1); // the "4" of "<4"
    QTest::mouseClick(w->pitchPanel()->downButton(), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("236"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("2<46"));
}

TEST_F(WritingNotes, PaletteMidiKeyboardAndFreeInput)
{
    auto w = openWindow();
    LFTextBox* box = openEditor(*w, 4000, 6000);
    NoteEntryPanel* palette = w->notePanel();
    // Degree 1, an octave up, a dash, the bar line: the editor keeps the keyboard.
    for (int button : { 66, 78, 63, 76 })
        QTest::mouseClick(palette->button(button), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("81:/ "));
    EXPECT_TRUE(box->hasFocus());

    // Notes from the MIDI keyboard, played on another thread, land at the caret.
    w->setMidiKeyboard(true);
    ASSERT_TRUE(midi && *midi);
    std::thread player([r = *midi] {
        r(0x90, 67, 80);
        r(0x80, 67, 0);
        r(0x90, 70, 80); // B flat, written as the sharp of 6 by default
    });
    player.join();
    QTRY_COMPARE(box->text(), QStringLiteral("81:/ 5<6"));

    // "FreeInput" leaves every key to the editor, with the input method on again.
    EXPECT_FALSE(box->testAttribute(Qt::WA_InputMethodEnabled));
    w->setKeyStyle(KeyStyle::FreeInput);
    EXPECT_TRUE(box->testAttribute(Qt::WA_InputMethodEnabled));
    QTest::keyClick(box, Qt::Key_Slash);
    EXPECT_EQ(box->text(), QStringLiteral("81:/ 5<6/"));
}

TEST_F(WritingNotes, TheWholeScoreIsTransposedFromTheEditMenuWithUndo)
{
    auto w = openWindow();
    Document& doc = w->documents().current();
    LFTextBox* box = openEditor(*w, 4000, 6000);
    keys(box, { { Qt::Key_1, none }, { Qt::Key_2, none } });
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    box = openEditor(*w, 4000, 9000);
    keys(box, { { Qt::Key_5, none }, { Qt::Key_7, none } });
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(noteLines(doc), (QStringList { QStringLiteral("12"), QStringLiteral("57") }));

    answerTransposition(-3, true);
    w->action(QStringLiteral("Transpose..."))->trigger();
    EXPECT_EQ(noteLines(doc), (QStringList { QStringLiteral("*6*7"), QStringLiteral("3<5") }));
    w->action(QStringLiteral("Undo(&Z)"))->trigger();
    EXPECT_EQ(noteLines(doc), (QStringList { QStringLiteral("12"), QStringLiteral("57") }));
}
