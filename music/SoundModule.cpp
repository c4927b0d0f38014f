/*
 * Loads the sound module on demand and turns its exported C factories into objects. resolve() goes
 * through load() and looks up a symbol, and each create method casts it to its factory type and
 * calls it with kInterfaceVersion. When loading, lookup or the version check fails, the makers of
 * Sequencer and MidiInput return do-nothing objects that carry the reason, so those callers never
 * get null. Only createFluidSequencer returns null.
 */
#include "music/SoundModule.h"

#include <QDir>

namespace tunola {

namespace {

    using CreateFluid = FluidSequencer* (*)(int version, const FluidSequencerOptions* options);
    using CreateMidiInput = MidiInput* (*)(int version);

    // What plays when the sound module cannot be loaded: nothing, and it says so the way a sequencer
    // without a sound device does.
    class NoSoundSequencer final : public Sequencer {
    public:
        // Keeps the reason so that every open() can report it; the other commands fail quietly and
        // the mode stays Closed.
        explicit NoSoundSequencer(QString why)
            : m_why(std::move(why))
        {
        }
        SequencerResult open(const QString&) override
        {
            return { false, QStringLiteral("no audio output: %1").arg(m_why) };
        }
        void close() override { }
        bool play() override { return false; }
        bool pause() override { return false; }
        bool stop() override { return false; }
        bool seek(int64_t) override { return false; }
        SequencerMode mode() override { return SequencerMode::Closed; }
        int64_t positionMs() override { return 0; }
        int64_t lengthMs() const override { return 0; }

    private:
        QString m_why;
    };

    class NoMidiInput final : public MidiInput {
    public:
        explicit NoMidiInput(QString why)
            : m_why(std::move(why))
        {
        }
        QStringList ports() override { return {}; }
        bool open(int, Receive) override { return false; }
        void close() override { }
        bool isOpen() const override { return false; }
        QString error() const override { return m_why; }

    private:
        QString m_why;
    };

} // namespace

// QLibrary gets the name without a suffix, so it tries the platform's library file names; nothing
// is loaded until load().
SoundModule::SoundModule(const QString& folder)
    : m_library(QDir(folder).filePath(QStringLiteral("tunola-sound")))
{
}

bool SoundModule::load()
{
    if (m_loaded)
        return true;
    // A failed load is not remembered, so the next call tries the file again.
    if (!m_library.load()) {
        m_error = QStringLiteral("the sound module cannot be loaded (%1)").arg(m_library.errorString());
        return false;
    }
    m_loaded = true;
    m_error.clear();
    return true;
}

QFunctionPointer SoundModule::resolve(const char* name) { return load() ? m_library.resolve(name) : nullptr; }

std::unique_ptr<FluidSequencer> SoundModule::createFluidSequencer(const FluidSequencerOptions& options)
{
    // When resolve() failed because the module would not load, m_error already holds that reason
    // and is kept; only a loaded module without the symbol gets the message below.
    const auto create = reinterpret_cast<CreateFluid>(resolve("tunolaCreateFluidSequencer"));
    if (!create) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the sound module has no synthesizer");
        return nullptr;
    }
    // The factory returns null when the version differs, so that case reads as a module from
    // another build.
    std::unique_ptr<FluidSequencer> made(create(kInterfaceVersion, &options));
    if (!made)
        m_error = QStringLiteral("the sound module belongs to another version of the program");
    return made;
}

std::unique_ptr<Sequencer> SoundModule::createSequencer(const FluidSequencerOptions& options)
{
    if (std::unique_ptr<FluidSequencer> fluid = createFluidSequencer(options))
        return fluid;
    return std::make_unique<NoSoundSequencer>(m_error);
}

std::unique_ptr<MidiInput> SoundModule::createMidiInput()
{
    const auto create = reinterpret_cast<CreateMidiInput>(resolve("tunolaCreateMidiInput"));
    if (!create) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the sound module has no MIDI input");
        return std::make_unique<NoMidiInput>(m_error);
    }
    std::unique_ptr<MidiInput> made(create(kInterfaceVersion));
    // This message reaches only the returned NoMidiInput; m_error is left as it was.
    if (!made)
        return std::make_unique<NoMidiInput>(
            QStringLiteral("the sound module belongs to another version of the program"));
    return made;
}

} // namespace tunola
