/*
 * Converts between UTF-16 text and percent escapes of UTF-8 bytes. appendUnit encodes one code
 * unit on its own, and escapeAt reads one "%XX" group. The "safe" and "raw" variants escape only
 * the few ASCII characters that decoding or the ")=" piece ending would misread, always as
 * single-byte groups.
 */
#include "store/PercentCodec.h"

namespace tunola {

namespace {

    const char kHex[] = "0123456789ABCDEF";

    void appendByte(QString& out, unsigned b)
    {
        out += u'%';
        out += QChar(kHex[(b >> 4) & 0xF]);
        out += QChar(kHex[b & 0xF]);
    }

    // Each UTF-16 unit is encoded alone, so a surrogate lands in the three-byte branch. For
    // example, é (0xE9) gives 0xC0|3 and 0x80|0x29, which is "%C3%A9".
    void appendUnit(QString& out, char16_t c)
    {
        if (c < 0x80) {
            out += QChar(c);
        } else if (c < 0x800) {
            appendByte(out, 0xC0 | (c >> 6));
            appendByte(out, 0x80 | (c & 0x3F));
        } else {
            appendByte(out, 0xE0 | (c >> 12));
            appendByte(out, 0x80 | ((c >> 6) & 0x3F));
            appendByte(out, 0x80 | (c & 0x3F));
        }
    }

    int hexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        return -1;
    }

    // The byte of the escape "%XX" starting at `i`, or -1 when there is none there.
    int escapeAt(const QString& s, qsizetype i)
    {
        // All three characters i, i+1 and i+2 must exist, so an escape cut off by the end of the
        // text counts as none.
        if (i + 2 >= s.size())
            return -1;
        if (s[i] != u'%')
            return -1;
        const int hi = hexDigit(s[i + 1]);
        const int lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return -1;
        return hi * 16 + lo;
    }

} // namespace

QString percentEncode(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text)
        appendUnit(out, c.unicode());
    return out;
}

QString percentEncodeSafe(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // All three characters are below 0x80, so each becomes one group: "%25", "%2B" or "%29".
        if (c == u'%' || c == u'+' || (c == u')' && i + 1 < text.size() && text[i + 1] == u'='))
            appendByte(out, c);
        else
            appendUnit(out, c);
    }
    return out;
}

QString escapeRawValue(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%' || (c == u')' && i + 1 < text.size() && text[i + 1] == u'='))
            appendByte(out, c);
        else
            out += QChar(c);
    }
    return out;
}

QString unescapeRawValue(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = escapeAt(text, i);
        // Only "%25" and "%29" are turned back; any other valid escape such as "%41" is copied as
        // it stands. `i += 2` together with the loop's ++ steps over all three characters.
        if (b == '%' || b == ')') {
            out += QChar(static_cast<char16_t>(b));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString percentDecode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'+') {
            out += u' ';
            ++i;
        } else if (c == u'%') {
            const int b = escapeAt(text, i);
            // A single bad escape anywhere makes the whole input come back unchanged, including
            // the part already decoded.
            if (b < 0)
                return text;
            if (b < 0x80) {
                out += QChar(static_cast<char16_t>(b));
                i += 3;
            } else if (b < 0xE0) {
                const int d = escapeAt(text, i + 3);
                if (d < 0)
                    return text;
                out += QChar(static_cast<char16_t>(((b & 0x3F) << 6) | (d & 0x3F)));
                i += 6;
            } else {
                const int d = escapeAt(text, i + 3);
                // When the second group is missing, the third is not looked for.
                const int e = d < 0 ? -1 : escapeAt(text, i + 6);
                if (e < 0)
                    return text;
                out += QChar(static_cast<char16_t>(((b & 0x0F) << 12) | ((d & 0x3F) << 6) | (e & 0x3F)));
                i += 9;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace tunola
