/*
 * Creates the system MIDI input through a sound module rooted at the application directory, and
 * filters keyboard messages into note codes.
 */
#include "music/MidiInput.h"

#include "music/SoundModule.h"

#include <QCoreApplication>

namespace tunola {

std::unique_ptr<MidiInput> makeSystemMidiInput()
{
    return SoundModule(QCoreApplication::applicationDirPath()).createMidiInput();
}

int midiKeyboardCode(int status, int data1, int data2)
{
    // A note-on with velocity 0 counts as a note-off, so it writes nothing.
    if ((status & 0xF0) != 0x90 || data2 <= 0)
        return -1;
    return data1 >= 36 && data1 <= 95 ? data1 : -1;
}

} // namespace tunola
