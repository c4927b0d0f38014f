#pragma once

#include <QString>

namespace tunola {

// The text with its simplified Chinese characters written in traditional characters (the forms used in
// Taiwan), character by character; every other character, and the length, stay as they are.
QString ToTraditional(const QString& text);

} // namespace tunola
