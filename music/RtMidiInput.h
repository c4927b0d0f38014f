#pragma once

#include "music/MidiInput.h"

namespace tunola {

// The system's MIDI input made inside the sound module; null when out of memory.
MidiInput* newRtMidiInput();

} // namespace tunola
