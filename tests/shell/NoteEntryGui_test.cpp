/*
 * Exercises note entry through the main window: the MIDI keyboard menu item and status line, the
 * note palette, the accidental and input-style actions, and the transposition panel. FakeMidiInput
 * replaces the device with a list of port names, and the window makes it through a factory in its
 * options. The factory stores the input's shared callback slot in the fixture, so a test can play
 * notes from another thread, as a device driver would. The status helper joins the text of every
 * label in the window, so tests can search the status line without knowing which label holds it.
 */
#include "GuiTestSupport_fixture.h"

#include "edit/widgets/NoteEntryPanel.h"
#include "edit/widgets/PitchPanel.h"
#include "shell/gui/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <thread>

using namespace tunola;
using namespace tunola::testing;

namespace {

// A MIDI input with the ports a test gives it; the test plays its notes from another thread.
class FakeMidiInput : public MidiInput {
public:
    explicit FakeMidiInput(QStringList ports)
        : m_ports(std::move(ports))
    {
    }
    QStringList ports() override { return m_ports; }
    // A port index beyond the list fails. Otherwise the window's callback is stored in the shared
    // slot that tests call to play notes.
    bool open(int port, Receive receive) override
    {
        if (port >= m_ports.size())
            return false;
        *received = std::move(receive);
        m_open = true;
        return true;
    }
    // Closing clears the shared slot, so the window's callback is held only while the port is
    // open.
    void close() override
    {
        m_open = false;
        *received = {};
    }
    bool isOpen() const override { return m_open; }
    QString error() const override { return {}; }

    // The slot is shared so the fixture keeps a handle on it after the window takes ownership of
    // the input through the factory's unique_ptr.
    std::shared_ptr<Receive> received = std::make_shared<Receive>();

private:
    QStringList m_ports;
    bool m_open = false;
};

class NoteEntryGui : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    MainWindowOptions options(QStringList ports)
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        // Each call builds a new fake with the given ports and repoints receive at its slot; the
        // window decides when, if ever, to call the factory.
        o.midiInput = [this, ports] {
            auto in = std::make_unique<FakeMidiInput>(ports);
            receive = in->received;
            return in;
        };
        return o;
    }

    QString status(MainWindow& w)
    {
        QString all;
        for (QLabel* l : w.findChildren<QLabel*>())
            all += l->text() + u'\n';
        return all;
    }

    UserFolders folders;
    ScriptedUi ui;
    std::shared_ptr<MidiInput::Receive> receive;
};

} // namespace

TEST_F(NoteEntryGui, MidiKeyboardNotesArriveOnTheWindowThread)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options({ QStringLiteral("Piano 1") }));
    w.startup(QString());
    QAction* item = w.action(QStringLiteral("MidiKB"));
    ASSERT_TRUE(item);
    w.refreshMidiKeyboardItem();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->text().contains(QStringLiteral("Piano 1")));
    item->trigger();
    ASSERT_TRUE(w.midiKeyboardOpen());
    EXPECT_TRUE(status(w).contains(QStringLiteral("MIDI keyboard on")));

    QSignalSpy entered(&w, &MainWindow::noteEntered);
    // The callback is copied out of the slot and called from a separate thread, standing in for a
    // device driver.
    std::thread driver([r = *receive] {
        r(0x90, 60, 100); // middle C
        r(0x90, 60, 0); // its end
        r(0xB0, 64, 127); // the pedal
        r(0x91, 20, 100); // below what notation holds
        r(0x92, 73, 90); // C sharp, high
    });
    driver.join();
    // QTRY_COMPARE keeps processing events until two notes arrive, which happens only if the calls
    // made on the driver thread reach the window's thread. Of the five messages, the release, the
    // pedal and the out-of-range key enter nothing.
    QTRY_COMPARE(entered.count(), 2);
    EXPECT_EQ(entered[0][0].value<NoteEntryAction>().pieces, QStringList { QStringLiteral("1") });
    EXPECT_EQ(entered[1][0].value<NoteEntryAction>().pieces, QStringList { QStringLiteral("<81") });

    item->trigger(); // the tick removed: closed
    EXPECT_FALSE(w.midiKeyboardOpen());
    EXPECT_TRUE(status(w).contains(QStringLiteral("No MIDI keyboard")));
}

// Making the MIDI input loads the sound module: a window that is only opened never makes it.
TEST_F(NoteEntryGui, TheMidiInputIsMadeWhenTheKeyboardIsFirstAskedAbout)
{
    Language lang = englishLanguage();
    MainWindowOptions o = options({ QStringLiteral("Piano 1") });
    int made = 0;
    // Wraps the fixture's factory to count how many inputs the window makes.
    o.midiInput = [&made, make = o.midiInput] {
        ++made;
        return make();
    };
    MainWindow w(folders.paths, lang, o);
    w.startup(QString());
    w.show();
    // Pending events run first, so any work queued during startup or show would already have made
    // an input.
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(status(w).contains(QStringLiteral("No MIDI keyboard")));
    w.refreshMidiKeyboardItem();
    w.setMidiKeyboard(true);
    w.refreshMidiKeyboardItem();
    // Two refreshes and an open still make only one input, which shows the first one is kept and
    // reused.
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(w.midiKeyboardOpen());
}

TEST_F(NoteEntryGui, NoMidiDeviceIsAClearStateInMenuAndStatusLine)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options({}));
    w.startup(QString());
    QAction* item = w.action(QStringLiteral("MidiKB"));
    ASSERT_TRUE(item);
    w.refreshMidiKeyboardItem();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(item->text().contains(QStringLiteral("No MIDI keyboard"))) << item->text().toStdString();
    EXPECT_TRUE(status(w).contains(QStringLiteral("No MIDI keyboard")));
    // With no ports, asking for the keyboard leaves it closed.
    w.setMidiKeyboard(true);
    EXPECT_FALSE(w.midiKeyboardOpen());
}

TEST_F(NoteEntryGui, PaletteAndOptionsChangeTheEntryStateShown)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options({}));
    w.startup(QString());
    NoteEntryPanel* panel = w.notePanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(status(w).contains(QStringLiteral("4 Note"))) << status(w).toStdString();
    QTest::mouseClick(panel->button(55), Qt::LeftButton); // eighths
    QTest::mouseClick(panel->button(58), Qt::LeftButton); // the low octave
    EXPECT_EQ(w.entryState().value, 4);
    EXPECT_EQ(w.entryState().octave, 47);
    EXPECT_TRUE(status(w).contains(QStringLiteral("8 Note | L (low octave) | ♯ sharps")))
        << status(w).toStdString();
    EXPECT_TRUE(panel->button(55)->isChecked());

    w.action(QStringLiteral("ReduceSemitone"))->trigger();
    EXPECT_TRUE(w.entryState().flats());
    // After the switch to flats, the action's text offers the way back to sharps.
    EXPECT_EQ(w.action(QStringLiteral("ReduceSemitone"))->text(), QStringLiteral("Write Sharps"));
    EXPECT_TRUE(status(w).contains(QStringLiteral("♭ flats")));

    // The input style steps through its three entries.
    w.action(QStringLiteral("IMSwitch"))->trigger();
    EXPECT_EQ(w.keyStyle(), KeyStyle::Keyboard);
    EXPECT_TRUE(status(w).contains(QStringLiteral("Piano keys")));
    // Two more steps complete the cycle of three entries and bring the style back to NumberKeys,
    // so that is where it started.
    w.action(QStringLiteral("IMSwitch"))->trigger();
    w.action(QStringLiteral("IMSwitch"))->trigger();
    EXPECT_EQ(w.keyStyle(), KeyStyle::NumberKeys);

    // A transposition amount that is not a number says so.
    w.pitchPanel()->amountBox()->setEditText(QStringLiteral("x"));
    QTest::mouseClick(w.pitchPanel()->upButton(), Qt::LeftButton);
    EXPECT_EQ(ui.messages, QStringList { QStringLiteral("Err_InputInvalid") });
}
