#pragma once

#include <QString>
#include <cmath>
#include <cstdint>
#include <optional>

// Number conventions shared by the stored settings, the score text and the draw lists.
namespace tunola {

// Whole-number conversion everywhere in the program: nearest whole number, halves to the even
// neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Values outside the 32-bit range are clamped.
inline int32_t roundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    double r = std::nearbyint(v); // default rounding mode is to-nearest-even
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

// A single-precision value as stored text: decimal notation with '.', up to seven significant
// digits, no trailing zeros, "-" for negatives ("16839.9", "0.1", "-3000"). Negative zero is "0".
QString formatReal(float v);

// A double-precision value (font sizes, settings written as reals) with up to fifteen significant
// digits, same conventions as formatReal.
QString formatNumber(double v);

// Reads a decimal number as written by formatReal/formatNumber or typed by a user: optional sign,
// digits, optional '.' fraction, optional exponent; surrounding spaces allowed. Empty or anything
// else gives nullopt.
std::optional<double> parseNumber(const QString& text);

// parseNumber taken to a whole number (round half to even); nullopt when not a number or out of
// the 32-bit range.
std::optional<int32_t> parseWhole(const QString& text);

} // namespace tunola
