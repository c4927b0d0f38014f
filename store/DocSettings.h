#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Per-document settings kept in the header fields `sign` (42 items, each followed by "|") and `ver`
// (format version and frame, each item followed by ";").
namespace tunola {

// Twips per millimetre: the unit of every stored position and the step of the page-size fields.
inline constexpr double kTwipsPerMm = 56.7;

struct DocSettings {
    // ---- items of `sign`, in item order; names follow the language keys of their controls ----
    bool wsAutoAlign = false; // 0  "W-SAutoAlign"
    int braceSpacing = 0; // 1  brace spacing (hidden field of the properties dialog)
    bool slurDrawn = false; // 2  slurs drawn (true) or as characters (false); no renderer reads it
    bool autoBraces = true; // 3  "AutoBraces", stored inverted ("0" = on)
    bool wordAutoWidth = false; // 4  "WordAutoWidth"
    bool locked = false; // 5  document locked: Edit, Insert and Option menus disabled
    bool allBarEquallySplit = false; // 6  "AllBarEquallySpilt"
    // item 7 is always written "1" and never read
    int ctlNoteSpa = 3; // 8  "CTLNoteSpa" (pixels)
    int ctlCtlSpa = 3; // 9  "CTLCTLSpa" (pixels)
    float ctlPointSpa = 1; // 10 "CTLPointSpa" (pixels): written as a real, read back whole
    int ppRadius = 30; // 11 "PPRadius" (percent)
    int ppSpa = 1; // 12 "PPSpa" (pixels)
    int ppNoteSpa = 3; // 13 "PPNoteSpa" (pixels)
    int legLine2Note1 = 4; // 14 "LegLine2Note1" (pixels)
    int legLine2Note2 = 10; // 15 "LegLine2Note2" (pixels)
    int lpNoteSpa = 2; // 16 "LPNoteSpa" (pixels)
    int graceX2Note = 0; // 17 "GraceX2Note" (pixels)
    int graceY2Note = 0; // 18 "GraceY2Note" (pixels)
    int ppType = 1; // 19 "PPType": non-zero = on (the dialog stores -1 or 0)
    float note4Width = 0; // 20 "Note4Width"
    float note8Width = 0; // 21 "Note8Width"
    float note16Width = 0; // 22 "Note16Width"
    float note32Width = 0; // 23 "Note32Width"
    int fllType = 1; // 24 "FLLType": non-zero = on
    float ctlLeftCt = 0.1f; // 25 "CTLLeftCt" (fraction; the dialog shows percent)
    float ctlRightCt = 0.1f; // 26 "CTLRightCt" (fraction)
    int bnShowInLineStart = 1; // 27 "BNShowInLineStart" 1/0
    QString barNumText = QStringLiteral("%BN%"); // 28 "BarNumText": "%BN%" stands for the number
    int bnShowInBars = 0; // 29 "BNShowInbars"
    int bnCountFrom = 1; // 30 "BNCountFrom"
    int bnStartFrom = 1; // 31 "BNStartFrom"
    QString bnHideTxt; // 32 "BNHideTXT": comma-separated bar numbers not shown
    bool showsBarCount = false; // 33 "ShowsBarCount"
    QString bnFontName; // 34 bar-number font; an empty item reads as the interface's system font
    int bnFontSize = 8; // 35 bar-number font size
    int barLineTop = 35; // 36 "BarLineTop" (percent)
    int barLineBottom = 80; // 37 "BarLineBottom" (percent)
    int barLineOne = 0; // 38 "BarLineOne": non-zero = on (the dialog stores -1 or 0)
    int firstPageNumber = 1; // 39 number of the first page
    bool half2Flat = true; // 40 "Half2Flat" ("True"/"False")
    int evenOddPage = 0; // 41 "EvenOddPage" 1/0

    // ---- items of `ver` ----
    QString version = QStringLiteral("6.2"); // 0 format version (read by the conversion)
    bool showFrame = true; // 1 "ShowFrame"
    float frameLeft = 0; // 2..5 frame edges in twips
    float frameTop = 0;
    float frameRight = 0;
    float frameBottom = 0;
    bool arc2Flat = true; // 6 "Arc2Flat": the only item read back on load
    float arc2FlatTxt = 900; // 7 "Arc2FlatTxt" threshold in twips (60 pixels)
    double chordSetting = 0.5; // 8 chord setting ("ChordNote...")

    // Frame margins in whole millimetres, derived from the frame on load, used by SaveOpt.
    int leftMarginMm = 0;
    int rightMarginMm = 0;

    static constexpr int kSignItems = 42;

    // Reads settings the way loading a document does: missing or empty `sign` items take the
    // defaults above, `ver` gives the version and "Arc2Flat"; the frame is reset from the page size
    // (resetFrame) and the margins derived from it. `systemFont` fills an empty bar-number font;
    // `twipsPerPixel` converts the 60-pixel "Arc2FlatTxt" default.
    static DocSettings fromHeader(const QString& sign, const QString& ver, float picw, float pich,
        const QString& systemFont = {}, double twipsPerPixel = 15);

    // Applies only the `sign` items (all 42, defaults for missing ones).
    void readSign(const QString& sign, const QString& systemFont = {});

    // The 42 `sign` items as SaveOpt writes them, each followed by "|".
    QString signText() const;

    // The `ver` items as SaveOpt writes them ("6.2;True;...;"), each followed by ";". Item 0 is
    // always the current format "6.2". SaveOpt calls applyMargins first.
    QString verText() const;

    // Frame reset done on every load: 10 % / 5 % / 90 % / 95 % of the page, whole twips;
    // "ShowFrame" on, threshold 60 pixels, chord setting 0.5; margins derived from the frame.
    void resetFrame(float picw, float pich, double twipsPerPixel = 15);

    // Recomputes the left and right frame edges from the millimetre margins (SaveOpt).
    void applyMargins(float picw);

    // Frame left edge and right margin in whole millimetres from the current frame.
    void deriveMargins(float picw);
};

// Splits a list whose items each end with `sep`, after appending `spare` further separators so that
// missing items read as empty (the readers' convention for `sign`, `ver` and `exp`).
QStringList splitItems(const QString& text, QChar sep, int spare);

// Item 0 of a `ver` text as a number (the format version); nullopt when it is not a number.
std::optional<double> verVersion(const QString& ver);

} // namespace tunola
