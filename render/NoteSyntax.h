#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The note text of a notation record: which characters it uses and what each one means. This is the
// single owner of the character sets; the time walk, the line renderer, the MIDI conversion and
// transposition all ask here instead of keeping their own lists.
namespace tunola::syntax {

// Characters the layout writes into cell texts. They lie in the private-use area, so they cannot be
// typed as notation; stripInternal() removes them from outside text before it is walked.
inline constexpr char16_t kLineEnd = 0xE000; // ends every voice during the walk
inline constexpr char16_t kCountedBar = 0xE001; // follows a bar line that counts a bar of its voice

// Single-byte codes of the text layer, as the Latin-1 code page shows them.
inline constexpr char16_t kRepeatStart3 = 0xA1; // ¡ repeat start, three dots
inline constexpr char16_t kRepeatEnd3 = 0xA2; // ¢ repeat end, three dots
inline constexpr char16_t kRepeatStart4 = 0xA3; // £ repeat start, four dots
inline constexpr char16_t kRepeatEnd4 = 0xA4; // ¤ repeat end, four dots
inline constexpr char16_t kSignOpen = 0xC0; // À signs drawn above the note
inline constexpr char16_t kSignClose = 0xC1; // Á
inline constexpr char16_t kBarRepeat = u'┌';
inline constexpr char16_t kWholeBarRest = u'ν';
inline constexpr char16_t kHiddenNote = u'Σ';
inline constexpr char16_t kSecondTuplet = u'θ';
inline constexpr char16_t kInvisibleBar = u'€';
inline constexpr char16_t kDashedBar = u'μ';
inline constexpr char16_t kChordGap = u'α';

// "12345670:ol←↑→┌Σν": every character that is one note event.
const QString& noteChars();
// Bar lines: the double quote, "?{/€[]μ" and the codes 161..164.
const QString& barLineChars();
// The set the line tools use to recognise notation around a selection.
const QString& notationChars();
// Box characters standing for the digits 0..9 of a custom tuplet ratio.
const QString& boxDigits();

bool isNoteChar(QChar c);
bool isBarLine(QChar c);
bool isAccidental(QChar c); // "<" sharp, ">" flat, "|" natural
bool isDigitNote(QChar c); // "1".."7"
// Duration characters "zxc", "vbn", "m,." (underline count and value of their own).
bool isDurationChar(QChar c);
// Octave-only marks "8", "9", "*", "(".
bool isOctaveMark(QChar c);
// Characters that take no time and no width in the numbered layout.
bool isSilentMark(QChar c);
// Box digit value 0..9, or -1.
int boxDigitValue(QChar c);

// Underlines a duration code draws: "z"/"B" 1, "x"/"N" 2, "c"/"M" 3 (also for the combined marks).
int underlineCount(QChar c);
// Octave dots of a mark: positive above ("8" 1, "9" 2), negative below ("*" and "vbn" -1, "(" and
// "m,." -2), 0 for anything else.
int octaveDots(QChar c);

// Bar line width in pixels (the room the layout reserves for it); 0 for the invisible bar line and
// any character that is not a bar line.
int barLineWidthPx(QChar c);

// Splits a combined duration-and-octave character. Returns the octave code (-1 "8", -2 "9", 1 "*",
// 2 "(", 0 none); appends the underline code ("z", "x", "c") to `group` when appendFlag is -1, and
// the octave code character always. `value` becomes the mark's value (4, 2, 1; 8 for the
// octave-only marks); characters outside the table leave it and the group unchanged.
int JSXGDYFenJie(QChar c, QString& group, double& value, int appendFlag);

// Whether `c` occurs in `set`; isyinfu2 gives its 1-based position, or 0.
bool isyinfu(QChar c, const QString& set);
int isyinfu2(QChar c, const QString& set);

// Removes the layout's internal characters from outside text.
QString stripInternal(const QString& text);

// Splits note text into its voices at CR LF (a lone LF also ends a line).
QStringList splitVoices(const QString& text);

// The `exp` field of a note record, split into its sub-fields with their defaults.
struct NoteExp {
    bool equalBars = false; // 0: "1" shares the line width equally among the bars
    bool counted = true; // 1: "0" keeps the record out of bar counting
    int bracketKind = 1; // 2: voice bracket form
    QStringList sectionLabels; // 3: one label per "r", in order
    QStringList fontSizes; // 4: per voice
    QStringList extraSpace; // 5: per voice, pixels below the voice
    QStringList titles; // 6: per voice line titles
    QStringList barOption; // 7: per voice, "1" = bar lines not joined to the voice above
    QStringList kinds; // 8: per voice, "" numbered, "WuXianPu" staff, "ShuJianPu" rotated
    QStringList clefs; // 9: per voice, the clef of a staff voice ("treble", "bass", ...; "" automatic)

    // Per-voice readers with the record's defaults.
    double fontSize(int voice, double recordSize) const;
    double extraSpacePx(int voice) const;
    QString title(int voice) const;
    bool barLineDetached(int voice) const;
    QString kind(int voice) const;
    QString clef(int voice) const;
    bool isStaff(int voice) const { return kind(voice) == QLatin1String("WuXianPu"); }
    bool isRotated(int voice) const { return kind(voice) == QLatin1String("ShuJianPu"); }
};

NoteExp parseNoteExp(const QString& exp);
// parseNoteExp(exp).counted without reading the other fields: the bar count asks it of every record.
bool barsCounted(QStringView exp);

} // namespace tunola::syntax
