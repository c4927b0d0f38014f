// The MIDI keyboard through RtMidi over the ALSA sequencer. Built only into the sound module: the
// program reaches it through makeSystemMidiInput().

#include "music/RtMidiInput.h"

#include <RtMidi.h>

#include <mutex>
#include <new>

namespace tunola {

namespace {

    // RtMidi reports every failure by exception; none of them may leave this class.
    class RtMidiInput : public MidiInput {
    public:
        ~RtMidiInput() override { close(); }

        QStringList ports() override
        {
            QStringList out;
            RtMidiIn* in = device();
            if (!in)
                return out;
            try {
                const unsigned n = in->getPortCount();
                for (unsigned i = 0; i < n; ++i)
                    out << QString::fromStdString(in->getPortName(i));
            } catch (const RtMidiError& e) {
                m_error = QString::fromStdString(e.getMessage());
            }
            return out;
        }

        bool open(int port, Receive receive) override
        {
            close();
            RtMidiIn* in = device();
            if (!in)
                return false;
            try {
                {
                    std::lock_guard lock(m_mutex);
                    m_receive = std::move(receive);
                }
                in->setCallback(&RtMidiInput::callback, this);
                // Only channel messages matter; system exclusive, timing and sensing are dropped.
                in->ignoreTypes(true, true, true);
                in->openPort(unsigned(port), "Tunola");
                m_open = true;
                return true;
            } catch (const RtMidiError& e) {
                m_error = QString::fromStdString(e.getMessage());
                close();
                return false;
            }
        }

        void close() override
        {
            if (!m_in)
                return;
            try {
                if (m_in->isPortOpen())
                    m_in->closePort();
                m_in->cancelCallback();
            } catch (const RtMidiError&) {
                // Closing what is already gone: nothing to undo.
            }
            std::lock_guard lock(m_mutex);
            m_receive = {};
            m_open = false;
        }

        bool isOpen() const override { return m_open; }
        QString error() const override { return m_error; }

    private:
        RtMidiIn* device()
        {
            if (m_in)
                return m_in.get();
            try {
                m_in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "Tunola");
            } catch (const RtMidiError& e) {
                // No ALSA sequencer on this machine (/dev/snd/seq missing): no MIDI input at all.
                m_error = QString::fromStdString(e.getMessage());
                return nullptr;
            }
            return m_in.get();
        }

        static void callback(double, std::vector<unsigned char>* message, void* self)
        {
            auto* me = static_cast<RtMidiInput*>(self);
            if (!message || message->empty())
                return;
            const int status = (*message)[0];
            const int d1 = message->size() > 1 ? (*message)[1] : 0;
            const int d2 = message->size() > 2 ? (*message)[2] : 0;
            std::lock_guard lock(me->m_mutex);
            if (me->m_receive)
                me->m_receive(status, d1, d2);
        }

        std::unique_ptr<RtMidiIn> m_in;
        std::mutex m_mutex;
        Receive m_receive;
        bool m_open = false;
        QString m_error;
    };

} // namespace

MidiInput* newRtMidiInput() { return new (std::nothrow) RtMidiInput(); }

} // namespace tunola
