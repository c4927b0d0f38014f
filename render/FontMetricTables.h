#pragma once

#include <array>

// Per-size metrics of the program's notation font, in pixels, indexed by the whole font size 1..60
// (entries 0 and 61 are empty). A: the vertical metric (the size scale of every pixel setting is
// A[size] / A[16]; marks above a note start A[size] below the top of its text box). B: the depth
// below that top where underlines and marks below a note start. C: the width of a digit, the unit
// of note widths.
namespace tunola {

inline constexpr int kMetricMinSize = 1;
inline constexpr int kMetricMaxSize = 60;

inline constexpr std::array<double, 62> kMetricA = { 0, //
    4, 6, 8, 10, 14, 11, 12.6, 15.4, 17, 19, //
    20.8, 22.2, 24, 25.9, 27.8, 30.4, 32.3, 33.8, 35.8, 37.2, //
    39.7, 41.6, 43.3, 45, 46.8, 48.5, 50.3, 52.2, 54.8, 56.5, //
    58, 60, 61.5, 63.6, 66, 67.8, 69.5, 71, 73, 76.5, //
    78, 80, 82, 83.5, 86, 87.7, 89.4, 91.2, 93, 94.5, //
    96.6, 98.4, 100.7, 102.3, 104.3, 106, 108, 110.3, 112.6, 114, //
    0 };

inline constexpr std::array<double, 62> kMetricB = { 0, //
    4, 6, 8, 10, 14, 18, 20, 23, 25, 28, //
    30, 32, 35, 38, 40, 43, 45, 48, 50, 53, //
    55, 58, 60, 63, 65, 68, 70, 73, 75, 78, //
    80, 83, 86, 88, 90, 93, 96, 98, 101, 104, //
    107, 109, 112, 114, 117, 119, 122, 125, 127, 129, //
    132, 134, 137, 139, 142, 144, 147, 150, 152, 155, //
    0 };

inline constexpr std::array<double, 62> kMetricC = { 0, //
    1, 1, 1, 1, 1, 3, 4, 5, 5, 5, //
    6, 6.5, 7, 8, 8.5, 9, 9.5, 10, 10, 11, //
    12, 12, 13, 13, 14, 14, 15, 15, 16, 16, //
    17, 18, 18, 18, 19, 20, 20, 21, 21, 22, //
    23, 23, 23, 24, 25, 25, 26, 26, 27, 28, //
    28, 28, 29, 30, 30, 31, 31, 32, 32, 33, //
    0 };

// Staff-font glyph offsets in twips: every note glyph of the staff font is shifted right by dx at
// the few sizes where its outlines sit off the grid. Vertically the staff renderer places each
// glyph by the font's own baseline, which puts the head on the staff at every size.
inline constexpr std::array<int, 62> kStaffGlyphDx = [] {
    std::array<int, 62> t {};
    t[15] = 6;
    t[16] = 8;
    t[17] = 15;
    return t;
}();

// Sizes outside 1..60 have no table entry; they take the nearest size, so text still draws at a
// sensible scale.
constexpr int metricIndex(int size)
{
    return size < kMetricMinSize ? kMetricMinSize : (size > kMetricMaxSize ? kMetricMaxSize : size);
}
constexpr double metricA(int size) { return kMetricA[metricIndex(size)]; }
constexpr double metricB(int size) { return kMetricB[metricIndex(size)]; }
constexpr double metricC(int size) { return kMetricC[metricIndex(size)]; }
constexpr int staffGlyphDx(int size) { return size >= 0 && size < 62 ? kStaffGlyphDx[size] : 0; }

static_assert(kMetricA[16] == 30.4 && kMetricB[60] == 155 && kMetricC[35] == 19);

} // namespace tunola
