// Feeds arbitrary bytes to the language file reader: decoding, list-input splitting and key lookup
// must never crash, and every key the file defines must be found again.

#include "shell/core/Language.h"
#include "shell/core/Traditional.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = tunola::decodeLanguageFile(bytes);
    const QStringList items = tunola::readListItems(text);
    tunola::Language lang;
    lang.loadFromText(text);
    for (const QString& item : items) {
        if (item.contains(u'\n') || item.contains(u'\r'))
            std::abort();
        const qsizetype equals = item.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = item.left(equals);
        if (!lang.hasKey(key))
            std::abort();
        lang.GetLangText(key);
    }
    if (tunola::ToTraditional(text).size() != text.size())
        std::abort();
    return 0;
}
