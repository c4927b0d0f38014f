// Arbitrary note text and `exp` through the time walk and the line renderer: nothing may crash,
// hang or read out of bounds. Input: an optional `exp` before the first zero byte, then the note
// text. The first byte chooses how the text is read: as UTF-8, or byte by byte through an alphabet
// of the notation's own characters (so the fuzzer reaches chords, tuplets and bar lines quickly).
// The second bit of the first byte puts the voices on the staff when no `exp` is given.

#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "render/TimeWalk.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

using namespace tunola;

namespace {

const QString& alphabet()
{
    static const QString a
        = QStringLiteral("1234567012345670:ol←↑→┌Σνzxcvbnm,.89*( ;DFpO<>|/{μ\"[]?€¡¢£¤TθVRZQXWiY"
                         "CEuUBNMq w!@#$ÀÁαtry`~\\Pe├┤┬┴┼═║╒╓╔dfgLs\r\n\r\n");
    return a;
}

QString decode(const uint8_t* data, size_t size, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString out;
    out.reserve(qsizetype(size));
    for (size_t i = 0; i < size; ++i)
        out += alphabet()[data[i] % alphabet().size()];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The application lives to the end of the process: destroying it during static destruction
    // crashes inside Qt, so it is deliberately never destroyed.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = { name, nullptr };
        auto a = std::make_unique<QGuiApplication>(argc, argv);
        const QString fonts = QString::fromLocal8Bit(qgetenv("TUNOLA_FONTS"));
        if (!fonts.isEmpty())
            QFontDatabase::addApplicationFont(fonts + QStringLiteral("/LFMFont.ttf"));
        return a.release();
    }();
    (void)app;
    if (size == 0)
        return 0;
    const bool utf8 = data[0] & 1;
    ++data;
    --size;
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.x = 1440;
    r.y = 1440;
    r.w = 1440 + 9000;
    r.h = 2000;
    r.fn = QStringLiteral("LFMFont");
    r.fs = 16;
    if (split < size) {
        r.exp = decode(data, split, true);
        r.datap = decode(data + split + 1, size - split - 1, utf8);
    } else {
        r.datap = decode(data, size, utf8);
        // Without an `exp` of its own, every other input draws its voices on the staff (the
        // second voice numbered), so the staff renderer is reached without guessing the field.
        if (data[-1] & 2)
            r.exp = QStringLiteral("0,,1,1.;2.,,10|0,,,WuXianPu|ShuJianPu|");
    }
    CellGrid g = walkNoteText(r.datap);
    (void)g;
    DrawContext dc;
    dc.startRecording();
    LineResult res = txttopic(dc, r, {});
    (void)res;
    dc.stopRecording();
    return 0;
}
