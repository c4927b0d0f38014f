#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tunola {

// A MIDI input device of the system (the MIDI keyboard). Messages arrive on the driver's own
// thread: the receiver must hand them to the interface thread before touching anything.
class MidiInput {
public:
    using Receive = std::function<void(int status, int data1, int data2)>;

    virtual ~MidiInput() = default;
    // The input ports the system has now; empty when it has none or no MIDI service at all.
    virtual QStringList ports() = 0;
    // Opens a port and starts delivering its messages to `receive`. False (with error()) when it
    // cannot be opened; the input stays closed.
    virtual bool open(int port, Receive receive) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Why the last open or port listing failed, for the status line and logs.
    virtual QString error() const = 0;
};

// The system's MIDI input (ALSA sequencer). Never throws: without a sequencer it lists no ports.
std::unique_ptr<MidiInput> makeSystemMidiInput();

// The note code a MIDI keyboard message writes, or -1: a note-on with velocity above 0 on any
// channel, for the keys 36..95 that note text can hold.
int midiKeyboardCode(int status, int data1, int data2);

} // namespace tunola
