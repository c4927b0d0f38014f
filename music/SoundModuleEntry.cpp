// The exported entry points of the sound module (see SoundModule.h). Built only into the module.

#include "music/FluidSequencer.h"
#include "music/RtMidiInput.h"
#include "music/SoundModule.h"

#include <new>

extern "C" Q_DECL_EXPORT tunola::FluidSequencer* tunolaCreateFluidSequencer(
    int version, const tunola::FluidSequencerOptions* options)
{
    if (version != tunola::SoundModule::kInterfaceVersion || !options)
        return nullptr;
    return new (std::nothrow) tunola::FluidSequencer(*options);
}

extern "C" Q_DECL_EXPORT tunola::MidiInput* tunolaCreateMidiInput(int version)
{
    if (version != tunola::SoundModule::kInterfaceVersion)
        return nullptr;
    return tunola::newRtMidiInput();
}
