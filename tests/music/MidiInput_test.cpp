#include "music/MidiInput.h"

#include <gtest/gtest.h>

using namespace tunola;

TEST(MidiInput, OnlyNoteOnsInTheWritableRangeWriteNotes)
{
    struct Case {
        int status, d1, d2, code;
    } cases[] = {
        { 0x90, 60, 100, 60 },
        { 0x9F, 36, 1, 36 },
        { 0x93, 95, 64, 95 },
        { 0x90, 60, 0, -1 }, // a note-on of velocity 0 ends a note
        { 0x80, 60, 64, -1 },
        { 0xB0, 64, 127, -1 }, // note-off, sustain pedal
        { 0x90, 35, 100, -1 },
        { 0x90, 96, 100, -1 },
        { 0x90, 127, 100, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(midiKeyboardCode(c.status, c.d1, c.d2), c.code) << c.status << " " << c.d1;
}

TEST(MidiInput, NoSequencerIsAnEmptyListNotACrash)
{
    std::unique_ptr<MidiInput> in = makeSystemMidiInput();
    const QStringList ports = in->ports();
    if (ports.isEmpty()) {
        // The machine has no MIDI input (or no ALSA sequencer): opening fails cleanly.
        EXPECT_FALSE(in->open(0, [](int, int, int) {}));
        EXPECT_FALSE(in->isOpen());
        in->close();
        GTEST_SKIP() << "no MIDI input device here: " << in->error().toStdString();
    }
    EXPECT_TRUE(in->open(0, [](int, int, int) {}));
    in->close();
    EXPECT_FALSE(in->isOpen());
}
