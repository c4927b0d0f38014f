#pragma once

// Interface language: every caption, tooltip and message of the program is written in the code as a
// language key, and the installed language file maps keys to the texts shown.
//
// How a key is written in code, so that the key check of the test suite can find it:
//   - passed straight to the lookup:      lang.GetLangText("Msg_Tips") or GetLangText(u"Msg_Tips")
//   - kept for later (a caption stored on a widget, a table of tooltips):  langKey("Open(&O)...")
//   - given to a widget:                  setCaptionKey(button, "OK"), setTipKey(button, "Tip_New")
//   - through a lookup function named lang:  lang("Msg_Customize")
//   - in window code (shell/gui, edit): the helpers text("Status"), menu("File(&F)"), makeAction("Copy")
//   - keys with one of the prefixes Err_, Msg_, Tip_, Cfg_, Cap_ are found in any string literal.
// A key written any other way (built from pieces, read from a file) is not checked; list such keys in
// lang/keys.txt so that the shipped languages are still checked for them.

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace tunola {

// Marks a string literal as a language key. It changes nothing at run time.
constexpr const char* langKey(const char* key) { return key; }

// The five key tables, chosen by the first four characters of a key (case-sensitive).
enum class LangTable { Err, Msg, Tip, Cfg, Other };
LangTable langTableOf(QStringView key);

// The items of a text read the way list input reads a file: an item ends at a comma or at the end of a
// line, leading and trailing blanks are dropped, and an item that starts with a double quote runs to the
// closing quote (so it may hold commas); whatever follows the closing quote up to the next comma or
// line end is discarded. Empty items are returned too.
QStringList readListItems(QStringView text);

// The text of a language file: UTF-8 (with or without a byte order mark), UTF-16 or UTF-32 with a byte
// order mark; a file without a mark that is not valid
// UTF-8 is taken as GB18030 (the code page older Chinese language files were saved in) when the Qt
// build can decode it, else as Latin-1.
QString decodeLanguageFile(const QByteArray& bytes);

class Language {
public:
    // Empties the tables and fills them from `language.ini` in the program folder. Returns false when
    // the file is missing or unreadable; every lookup then gives back its key.
    bool LoadLanguage(const QString& programFolder);

    // Empties the tables and fills them from the text of a language file.
    void loadFromText(QStringView text);

    void clear();
    bool isEmpty() const;

    // Adds the items of `other` whose keys this language lacks. A language the user chose is a copy
    // taken at that time; after an update it lacks the keys added since, which would show as bare
    // key names.
    void fillMissing(const Language& other);

    // The text of a key; an empty key gives an empty text, a key that is not in its table gives the key.
    QString GetLangText(QAnyStringView key) const;

    // Whether the language defines the key (its text may be empty or equal to the key).
    bool hasKey(QAnyStringView key) const;

    // The language's own name ("SysLang"); "Chinese(Big5)" asks for traditional characters in the
    // message window, the instrument names and the sign tooltips.
    bool isChineseBig5() const;

private:
    // Each table is "#" followed by its items, each item followed by "#".
    std::array<QString, 5> m_tables;
};

// Path of the active language file in a program folder.
QString languageFilePath(const QString& programFolder);

// The font a language names ("SysFont", "TitleFont", "StyleFont") when it is installed, else `fallback`.
// `installedFonts` is the list of installed family names, each enclosed in "|" ("|Arial|SimSun|").
// The name must match a whole entry (letter case ignored): a name that is only part of an installed
// family name does not count as installed.
QString chooseLanguageFont(const QString& text, const QString& installedFonts, const QString& fallback);

// "|a|b|c|" from a list of family names, the form chooseLanguageFont expects.
QString installedFontList(const QStringList& families);

// The three fonts a language names: for the interface ("SysFont"), for titles ("TitleFont") and for
// styles ("StyleFont"), each `fallback` when it is not installed.
struct InterfaceFonts {
    QString system;
    QString title;
    QString style;
};
InterfaceFonts chooseInterfaceFonts(
    const Language& lang, const QString& installedFonts, const QString& fallback);

// The fallback font after a change of language.
QString languageChangeFallbackFont();

// The fallback font at start-up: the system's message font when it is installed, else the fallback
// after a change of language.
QString startupFallbackFont(const QString& installedFonts);

// A language that can be chosen: a subfolder of `lang` in the program folder holding a language file.
struct InstalledLanguage {
    QString name; // the folder's name, which is the language's name
    QString file; // its language.ini
    QString picture; // name.gif in the folder, empty when there is none
};

// The installed languages, sorted by name.
QList<InstalledLanguage> installedLanguages(const QString& programFolder);

// Fills what a chosen copy of a language lacks from the installed file of the same language
// ("SysLang"), else from the program folder's default language file.
void fillFromInstalledLanguage(Language& chosen, const QString& programFolder);

// Makes the language `name` the active one by copying its language file over `language.ini` in the
// program folder. Only the name of an installed language is accepted (no path is built from anything
// else), so a name such as "../x" or "a/b" is refused. Returns false when nothing was copied.
bool chooseLanguageFolder(const QString& programFolder, const QString& name);

} // namespace tunola
