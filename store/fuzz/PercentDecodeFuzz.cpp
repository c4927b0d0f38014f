// Fuzz target: the percent decoder on any text, and encode/decode round trips.
#include "store/PercentCodec.h"

#include <cstdlib>

using namespace tunola;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input as UTF-16 code units (any sequence, unpaired surrogates included) ...
    const QString units(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    // The plain encoder round-trips every text free of "%" and "+", which it leaves alone.
    if (!units.contains(u'%') && !units.contains(u'+') && percentDecode(percentEncode(units)) != units)
        std::abort();
    if (percentDecode(percentEncodeSafe(units)) != units)
        std::abort();
    // ... and as text to decode.
    const QString text
        = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = percentDecode(text);
    if (decoded.size() > text.size())
        std::abort(); // decoding never lengthens a text
    return 0;
}
