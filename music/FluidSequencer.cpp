/*
 * Plays or renders a MIDI file through FluidSynth behind the Sequencer interface. open() builds
 * the settings, the synthesizer, the SoundFont and either a file renderer or the first audio
 * driver that starts, and close() tears them down in reverse. A fluid player exists only while
 * playing or paused: play() from Stopped makes a fresh one starting at `startTick`, and stop()
 * drops it. `startTick`, `seekPending` and `seekFromTick` hold the position across pause, stop and
 * seek, and mode() turns a playback that ran past the file's last tick into Stopped.
 */
#include "music/FluidSequencer.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fluidsynth.h>

namespace tunola {

namespace {

    // Probing drivers that cannot open makes FluidSynth print one error each; the caller reports
    // the single outcome that matters ("no audio output") instead.
    class QuietFluidLog {
    public:
        // Saves the previous handler of each level while installing none, so those levels print
        // nothing while this object lives.
        QuietFluidLog()
        {
            for (int i = 0; i < 3; ++i)
                previous[i] = fluid_set_log_function(kLevels[i], nullptr, nullptr);
        }
        ~QuietFluidLog()
        {
            // Puts back the saved handlers when the probing scope ends.
            for (int i = 0; i < 3; ++i)
                fluid_set_log_function(kLevels[i], previous[i], nullptr);
        }

    private:
        static constexpr int kLevels[3] = { FLUID_ERR, FLUID_WARN, FLUID_INFO };
        fluid_log_function_t previous[3] {};
    };

} // namespace

QString defaultSoundFontPath()
{
    // The first of the two files that exists wins; when neither does, the first path is returned
    // so the load error names it.
    for (const char* p : { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2" }) {
        const QString path = QString::fromLatin1(p);
        if (QFileInfo::exists(path))
            return path;
    }
    return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

FluidSequencer::FluidSequencer(FluidSequencerOptions options)
    : opt(std::move(options))
{
}

FluidSequencer::~FluidSequencer() { close(); }

SequencerResult FluidSequencer::open(const QString& midiPath)
{
    // Reopening releases everything from the previous file first.
    close();
    QFile file(midiPath);
    if (!file.open(QIODevice::ReadOnly))
        return { false, QStringLiteral("cannot open %1").arg(midiPath) };
    const std::optional<MidiTiming> t = readMidiTiming(file.readAll());
    if (!t)
        return { false, QStringLiteral("not a MIDI file: %1").arg(midiPath) };
    timing = *t;
    path = midiPath;

    settings = new_fluid_settings();
    const bool rendering = !opt.renderFile.isEmpty();
    fluid_settings_setnum(settings, "synth.gain", opt.gain);
    if (rendering) {
        // Render by the sample clock: the player then advances exactly with the audio written.
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_settings_setstr(settings, "audio.file.name", opt.renderFile.toLocal8Bit().constData());
        fluid_settings_setstr(settings, "audio.file.type", "raw");
        fluid_settings_setstr(settings, "audio.file.format", "s16");
        fluid_settings_setstr(settings, "audio.file.endian", "little");
        fluid_settings_setnum(settings, "synth.sample-rate", kRenderRate);
    }
    // Entries without "=" or with an empty name are skipped; the value is converted to the type
    // the setting already has, so an integer setting given "=0" is set with setint(0).
    for (const QString& item : opt.settings) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QByteArray name = item.left(eq).trimmed().toUtf8();
        const QString value = item.mid(eq + 1).trimmed();
        switch (fluid_settings_get_type(settings, name.constData())) {
        case FLUID_INT_TYPE:
            fluid_settings_setint(settings, name.constData(), value.toInt());
            break;
        case FLUID_NUM_TYPE:
            fluid_settings_setnum(settings, name.constData(), value.toDouble());
            break;
        case FLUID_STR_TYPE:
            fluid_settings_setstr(settings, name.constData(), value.toUtf8().constData());
            break;
        default:
            break; // unknown names are ignored, as the synthesizer's own shell does
        }
    }
    synth = new_fluid_synth(settings);
    const QString soundFont = opt.soundFont.isEmpty() ? defaultSoundFontPath() : opt.soundFont;
    // A failed synthesizer, a missing SoundFont file or a failed load ends the open with
    // everything released, leaving the sequencer Closed.
    if (!synth || !QFileInfo(soundFont).isFile()
        || fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED) {
        close();
        return { false, QStringLiteral("cannot load SoundFont %1").arg(soundFont) };
    }

    if (rendering) {
        renderer = new_fluid_file_renderer(synth);
        if (!renderer) {
            close();
            return { false, QStringLiteral("cannot write %1").arg(opt.renderFile) };
        }
    } else {
        QuietFluidLog quiet;
        // Drivers are tried in the order given; a name the setting rejects is skipped, and the
        // first driver that starts is kept.
        for (const QString& name : opt.audioDrivers) {
            if (fluid_settings_setstr(settings, "audio.driver", name.toLatin1().constData()) != FLUID_OK)
                continue;
            driver = new_fluid_audio_driver(settings, synth);
            if (driver)
                break;
        }
        if (!driver) {
            close();
            return { false, QStringLiteral("no audio output") };
        }
    }
    state = SequencerMode::Stopped;
    startTick = 0;
    seekPending = false;
    return { true, {} };
}

void FluidSequencer::close()
{
    // The player goes before the synthesizer it feeds, and the settings go last, since the
    // synthesizer was made from them.
    dropPlayer();
    // The driver pulls audio from the synth on its own thread: it goes first.
    if (driver)
        delete_fluid_audio_driver(driver);
    driver = nullptr;
    if (renderer)
        delete_fluid_file_renderer(renderer);
    renderer = nullptr;
    if (synth)
        delete_fluid_synth(synth);
    synth = nullptr;
    if (settings)
        delete_fluid_settings(settings);
    settings = nullptr;
    state = SequencerMode::Closed;
    path.clear();
    timing = {};
}

bool FluidSequencer::startPlayer()
{
    // Each start from Stopped loads the file into a new player and jumps to `startTick`, which a
    // seek made while stopped may have set.
    player = new_fluid_player(synth);
    if (!player || fluid_player_add(player, QFile::encodeName(path).constData()) != FLUID_OK) {
        dropPlayer();
        return false;
    }
    if (startTick > 0)
        fluid_player_seek(player, int(startTick));
    return fluid_player_play(player) == FLUID_OK;
}

void FluidSequencer::dropPlayer()
{
    // The player is stopped before it is deleted; all_sounds_off then cuts notes still ringing on
    // every channel (-1).
    if (player) {
        fluid_player_stop(player);
        delete_fluid_player(player);
    }
    player = nullptr;
    if (synth)
        fluid_synth_all_sounds_off(synth, -1);
}

bool FluidSequencer::finished()
{
    if (state != SequencerMode::Playing || !player)
        return false;
    // The player's tick runs on past the last event for a while before it reports done.
    return fluid_player_get_status(player) == FLUID_PLAYER_DONE
        || (!seekPending && fluid_player_get_current_tick(player) >= timing.totalTicks);
}

bool FluidSequencer::play()
{
    // mode() is used rather than `state`, so a playback that has just ended is seen as Stopped and
    // restarts from the beginning.
    switch (mode()) {
    case SequencerMode::Closed:
        return false;
    case SequencerMode::Playing:
        return true;
    case SequencerMode::Paused:
        // Resumes the paused player, which pause() stopped without discarding it.
        if (fluid_player_play(player) != FLUID_OK)
            return false;
        break;
    case SequencerMode::Stopped:
        dropPlayer();
        if (!startPlayer())
            return false;
        break;
    }
    state = SequencerMode::Playing;
    return true;
}

bool FluidSequencer::pause()
{
    if (mode() != SequencerMode::Playing)
        return false;
    // A pending seek already left its target in `startTick`; otherwise the current tick is kept,
    // no later than the file's end, and positionMs reports it while paused.
    if (!seekPending)
        startTick = std::min<int64_t>(fluid_player_get_current_tick(player), timing.totalTicks);
    fluid_player_stop(player);
    // Releases any notes still held on every channel.
    fluid_synth_all_notes_off(synth, -1);
    state = SequencerMode::Paused;
    return true;
}

bool FluidSequencer::stop()
{
    if (state == SequencerMode::Closed)
        return false;
    dropPlayer();
    state = SequencerMode::Stopped;
    startTick = 0;
    seekPending = false;
    return true;
}

bool FluidSequencer::seek(int64_t ms)
{
    if (state == SequencerMode::Closed)
        return false;
    // The target in ticks, kept inside the file: a seek past the end lands on the last tick.
    const int64_t tick = std::clamp<int64_t>(timing.msToTicks(double(ms)), 0, timing.totalTicks);
    // While stopped there is no player; the target just waits in `startTick` for the next play.
    if (mode() == SequencerMode::Stopped) {
        startTick = tick;
        return true;
    }
    if (fluid_player_seek(player, int(tick)) != FLUID_OK)
        return false;
    startTick = tick;
    seekPending = true;
    // `seekFromTick` is the tick before the jump; positionMs keeps reporting the target until the
    // player's tick leaves this value.
    seekFromTick = fluid_player_get_current_tick(player);
    return true;
}

SequencerMode FluidSequencer::mode()
{
    // Reaching the end rewinds, so the next play starts from the beginning.
    if (finished()) {
        state = SequencerMode::Stopped;
        startTick = 0;
        seekPending = false;
    }
    return state;
}

int64_t FluidSequencer::positionMs()
{
    int64_t tick = startTick;
    if (mode() == SequencerMode::Playing) {
        const int64_t now = fluid_player_get_current_tick(player);
        // A seek takes effect at the player's next block; until then report where it goes.
        if (seekPending && now != seekFromTick)
            seekPending = false;
        if (!seekPending)
            tick = now;
    }
    // Rounded to the nearest millisecond: 1234.6 ms gives 1235.
    return int64_t(timing.ticksToMs(std::clamp<int64_t>(tick, 0, timing.totalTicks)) + 0.5);
}

// Closed reports 0, since close() resets the timing.
int64_t FluidSequencer::lengthMs() const { return state == SequencerMode::Closed ? 0 : timing.lengthMs(); }

bool FluidSequencer::render(int64_t ms)
{
    if (!renderer)
        return false;
    int period = 64;
    fluid_settings_getint(settings, "audio.period-size", &period);
    // Whole blocks, rounded up: 1000 ms at 44100 Hz is 44100 samples, which with 64-sample periods
    // is 690 blocks (44160 samples); the max keeps a zero period from dividing by zero.
    const int64_t blocks = (ms * kRenderRate / 1000 + period - 1) / std::max(period, 1);
    for (int64_t i = 0; i < blocks; ++i) {
        if (fluid_file_renderer_process_block(renderer) != FLUID_OK)
            return false;
    }
    return true;
}

} // namespace tunola
