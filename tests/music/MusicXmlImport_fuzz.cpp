// Fuzz target: any bytes through the MusicXML reader; an odd first byte sends the rest through the
// zip container first, as a ".mxl" file would go.
#include "music/MusicXmlImport.h"
#include "music/MxlModule.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString error;
    if (data[0] & 1) {
        const auto xml = tunola::unpackMxl(bytes, error);
        if (xml)
            (void)tunola::readMusicXml(*xml, error);
    } else {
        (void)tunola::readMusicXml(bytes, error);
    }
    return 0;
}
