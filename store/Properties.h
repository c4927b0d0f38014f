#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The document properties: title, subtitle, style, time signature, key, speed, author lines and
// paper size, read from the header and the title block and written back, and the title block
// rebuilt from them. The properties window is a thin view over PropertiesForm.
namespace tunola {

class Document;

// The 17 key names in `diao` order.
const QStringList& keyNames();
// The four speed-note glyphs of the symbol font (the last two carry a trailing space).
const QStringList& speedGlyphs();
// Time-signature glyphs: numerators 1..12, denominators 2, 4, 8, 16.
inline const QString kNumeratorGlyphs = QStringLiteral("efghqjklmnop");
inline const QString kDenominatorGlyphs = QStringLiteral("abcd");
inline constexpr int kBraceSpacingMin = -5;
inline constexpr int kBraceSpacingMax = 4;

// Everything the window shows, as the boxes hold it.
struct PropertiesForm {
    QString title, subtitle, style;
    int speedGlyph = 1; // index into speedGlyphs()
    QString speedWords;
    int numerator = 1; // index: 0..11 for 1..12 (default 2)
    int denominator = 1; // index: 0..3 for 2, 4, 8, 16 (default 4)
    int key = 0; // index into keyNames()
    QString speed = QStringLiteral("120");
    QString author; // several lines, CR LF
    QStringList papers; // "Cfg_Papers" entries as written, then the custom entry last
    int paper = 0; // selected entry
    bool vertical = true; // "VerDir" / "HorDir"
    QString widthBox, heightBox; // millimetres; only the part before the first ':' counts
    bool apply2Title = true;
};

// The paper entries of a "Cfg_Papers" text ("name:width:height|..."): pieces with at least three
// ':'-separated fields, as written.
QStringList paperList(const QString& cfgPapers);
// The first entry whose width and height both equal the page's width or height (either
// orientation); -1 when none does.
int matchPaper(const QStringList& papers, int widthMm, int heightMm);
// The size boxes for a paper entry: in portrait width "f1:f3", height "f2:f4"; in landscape the
// other way round (missing fields empty).
std::pair<QString, QString> paperBoxes(const QString& entry, bool vertical);
// The millimetres a size box holds: the number before the first ':'; nullopt when not a number.
std::optional<double> boxMillimetres(const QString& box);

// Choosing a paper in the list (the last, custom entry changes nothing) and switching orientation.
void choosePaper(PropertiesForm& f, int index);
void setOrientation(PropertiesForm& f, bool vertical);

// The texts of the title-block items.
QString keyTimeText(int key, int numerator, int denominator); // "1=" key "   " glyphs
QString speedText(int glyph, const QString& speed);

// What a title-block key/time text or speed text reads back as; missing parts are nullopt.
struct KeyTime {
    std::optional<int> key, numerator, denominator;
};
KeyTime readKeyTime(const QString& text);
struct SpeedRead {
    int glyph = 3;
    std::optional<int> speed;
};
SpeedRead readSpeed(const QString& text);

// The time signature of a header `jiepai` as numerator and denominator indexes. Besides the
// documented numerator index x 10 + denominator index, the written digits themselves (34 for 3/4,
// 68 for 6/8) are read, as older score texts stored them; nullopt for anything else.
std::optional<std::pair<int, int>> readJiepai(int jiepai);

// A title block made of ordinary texts, as score texts and documents from elsewhere carry it: the
// records on the first page above the first notation line that show the header's title, the
// subtitle and style centred below it, a "1=" key and time text and the author lines. Empty when
// no such text shows the header's title. Rebuilding the title block replaces these records.
struct PlainTitleItem {
    int bh = 0;
    QString item; // "title", "subtitle", "style", "dpai", "copyright"
    QString text;
};
std::vector<PlainTitleItem> plainTitleBlock(Document& doc);

// Brace spacing (hidden box): stepping stays within -5..4; typed text outside gives nullopt.
int stepBraceSpacing(int value, int delta);
std::optional<int> braceSpacingFromText(const QString& text);

// Fills the form from the header and then from the title-block records. `lang` gives the texts of
// "Cfg_Papers" and "Msg_Customize".
PropertiesForm readProperties(Document& doc, const std::function<QString(const QString&)>& lang);

// Fonts and colour of the title block ("TitleFont", "SysFont", "StyleFont" resolved by the caller).
struct TitleFonts {
    QString title;
    QString interface;
    QString style;
    int32_t colour = 0;
};

struct PropertiesResult {
    bool ok = true;
    QString messageKey; // language key of the message to show when !ok
    static PropertiesResult failure(const QString& key) { return { false, key }; }
};

// OK: refuses a locked document, an empty title or empty author lines and values that are not
// numbers (nothing changes then); otherwise takes the undo snapshot, writes the header and page
// size (which resets the margins) and, when ticked, rebuilds the title block.
// With `opened` (the form as the window showed it), only what the user changed is written: the
// page size and margins stay unless the size changed, and an existing title block is updated in
// place (each changed text in its own record, font and place; the key and time changed inside
// their text; a tempo or tempo words set for the first time added on the line under the key and
// time) instead of being rebuilt.
PropertiesResult applyProperties(Document& doc, const PropertiesForm& f, const TitleFonts& fonts,
    const std::function<void()>& undoSnapshot, double twipsPerPixel = 15, const PropertiesForm* opened = nullptr);

// Updates the existing title block from `opened` to `f` (see applyProperties); false when the
// document has no title block to update.
bool updateTitleBlock(Document& doc, const PropertiesForm& f, const PropertiesForm& opened,
    const TitleFonts& fonts, double twipsPerPixel, const std::vector<PlainTitleItem>& plain);

// A plain key and time text ("1=C  4/4", "1=bE") with the key and the time replaced; a time is
// appended when the text had none.
QString replacePlainKeyTime(const QString& text, int key, int numerator, int denominator);

// Deletes the title-block records (tagged ones and the plain ones of plainTitleBlock) and adds them
// again from the form, placed from the margins.
bool rebuildTitleBlock(
    Document& doc, const PropertiesForm& f, const TitleFonts& fonts, double twipsPerPixel = 15);
// The same with the plain records found beforehand (the header may have changed since).
bool rebuildTitleBlock(Document& doc, const PropertiesForm& f, const TitleFonts& fonts, double twipsPerPixel,
    const std::vector<PlainTitleItem>& plain);

} // namespace tunola
