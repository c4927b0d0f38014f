/*
 * Converts simplified Chinese characters to traditional ones, one UTF-16 unit at a time. It uses a
 * table of character pairs sorted by simplified code; the sort order is checked at compile time
 * and the table is searched by binary search.
 */
#include "shell/core/Traditional.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tunola {

namespace {

    struct CharPair {
        std::uint16_t simplified;
        std::uint16_t traditional;
    };

    constexpr CharPair traditionalTable[] = {
#include "shell/core/TraditionalTable.inc"
    };

    static_assert(std::is_sorted(std::begin(traditionalTable), std::end(traditionalTable),
        [](const CharPair& a, const CharPair& b) { return a.simplified < b.simplified; }));

} // namespace

QString ToTraditional(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const std::uint16_t code = c.unicode();
        // Every simplified form lies in the CJK Unified Ideographs block; skip the search elsewhere.
        if (code < 0x4E00 || code > 0x9FFF)
            continue;
        // lower_bound needs the table sorted by `simplified`, which the static_assert guarantees;
        // a code with no pair in the table keeps its character.
        const auto found = std::lower_bound(std::begin(traditionalTable), std::end(traditionalTable), code,
            [](const CharPair& pair, std::uint16_t value) { return pair.simplified < value; });
        if (found != std::end(traditionalTable) && found->simplified == code)
            c = QChar(found->traditional);
    }
    return result;
}

} // namespace tunola
