#pragma once

#include <QString>

// The percent-encoding of the score text: UTF-8 bytes of each UTF-16 code unit as "%XX" escapes.
// ASCII is left alone (not even "%", "+", space or line breaks are escaped); a surrogate pair becomes
// two three-byte groups.
namespace tunola {

// Encodes exactly as described above: every code unit >= 0x80 as two or three "%XX" groups with
// upper-case hex digits; everything below 0x80 unchanged.
QString percentEncode(const QString& text);

// Like percentEncode, but also escapes the three ASCII characters that would not survive a
// percent-decode or the piece syntax: "%" as "%25", "+" as "%2B", and ")" before "=" as "%29"
// (")=" ends a piece). percentDecode reads the result back exactly.
QString percentEncodeSafe(const QString& text);

// Decodes: "+" is a space; "%XX" with XX < 0x80 is that character; XX in 0x80..0xDF starts a
// two-group and XX >= 0xE0 a three-group character; other characters are copied. If any escape is
// malformed (not hex, a missing "%" in a group, or the text ends inside it) the whole input is
// returned unchanged.
QString percentDecode(const QString& text);

// For the fields the score text carries as raw text (font names, tags, `exp`, `sign`, `ver`): only
// what would break the piece syntax or the way back is escaped, "%" as "%25" and ")" before "=" as
// "%29"; everything else, "+" and non-ASCII included, stays as it is, so ordinary values read the
// same as before.
QString escapeRawValue(const QString& text);

// Reads escapeRawValue's output back: "%25" and "%29" (either hex case) become "%" and ")"; every
// other character, any other "%" included, is copied, so raw values from older texts are unchanged.
QString unescapeRawValue(const QString& text);

} // namespace tunola
