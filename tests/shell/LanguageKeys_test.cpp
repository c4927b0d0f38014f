// Checks the shipped language files against the keys the program uses: the keys written in the
// sources (the ways of writing a key are listed in shell/core/Language.h) and the list lang/keys.txt.

#include "shell/core/Language.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <map>

using namespace tunola;

// Declared inside Qt's namespace, where QString lives, so gtest finds this printer by
// argument-dependent lookup. Failed comparisons then show the text in quotes instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Read once when the program starts. Every path in this file is built from it, and a key use's
// location strips its length plus one for the slash, so "/root/edit/a.cpp" becomes "edit/a.cpp".
const QString sourceDir = tunola::test::sourcePath();

// Goes through the same decoder as the language files. A file that cannot be opened gives an empty
// string, so a missing source yields no keys instead of an error.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? decodeLanguageFile(file.readAll()) : QString();
}

// line is the line on which the token starts. For a raw string it is the line of its prefix, even
// when the literal spans several lines.
struct Token {
    enum Kind { Identifier, String, Punct } kind;
    QString text;
    int line;
};

// Splits C++ source into identifiers, string literals and punctuation, dropping comments, character
// literals and numbers, so that keys in comments are not counted and "//" inside a string is not
// taken for a comment.
QList<Token> tokenize(const QString& source)
{
    QList<Token> tokens;
    // Counting starts at 1, and only newlines advance it, including those inside block comments
    // and raw strings. Reported lines therefore match the lines an editor shows.
    int line = 1;
    const qsizetype n = source.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? source[k] : QChar(); };
    while (i < n) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c == u'/' && at(i + 1) == u'/') {
            // Stops at the newline without consuming it, so the newline branch still counts that
            // line.
            while (i < n && source[i] != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            i += 2;
            while (i < n && !(source[i] == u'*' && at(i + 1) == u'/')) {
                if (source[i] == u'\n')
                    ++line;
                ++i;
            }
            i += 2;
        } else if (c == u'"' || c == u'\'') {
            // Character literals take this path too, so that '"' is not read as the start of a
            // string. Only double-quoted text becomes a token.
            ++i;
            QString text;
            while (i < n && source[i] != c && source[i] != u'\n') {
                // An escape keeps just the escaped character: "a\"b" gives a"b and "\n" gives n. A
                // string is also cut at a line end, so an unterminated literal cannot swallow the
                // rest of the file.
                if (source[i] == u'\\' && i + 1 < n) {
                    text += source[i + 1];
                    i += 2;
                } else {
                    text += source[i++];
                }
            }
            // Skips the closing quote.
            ++i;
            if (c == u'"')
                tokens.append({ Token::String, text, line });
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (source[i].isLetterOrNumber() || source[i] == u'_'))
                ++i;
            const QString word = source.mid(start, i - start);
            // Leaves i on the quote, so the next pass reads the literal itself; u"Utf16" thus
            // yields the string Utf16 with no identifier before it.
            if (at(i) == u'"' && (word == u"u" || word == u"u8" || word == u"L" || word == u"U"))
                continue; // a prefix of the string literal that follows
            if (at(i) == u'"'
                && (word == u"R" || word == u"uR" || word == u"u8R" || word == u"LR" || word == u"UR")) {
                // Raw string R"delim( ... )delim"
                const qsizetype open = source.indexOf(u'(', i + 1);
                // For R"x(abc)x", open is the index of "(", delimiter becomes )x" and the token
                // text is abc. If the closing delimiter is never found, the scan jumps to the end
                // without adding a token.
                const QString delimiter = u')' + source.mid(i + 1, open - i - 1) + u'"';
                const qsizetype close = open < 0 ? -1 : source.indexOf(delimiter, open);
                const qsizetype end = close < 0 ? n : close + delimiter.size();
                if (close >= 0)
                    tokens.append({ Token::String, source.mid(open + 1, close - open - 1), line });
                // Counts the newlines of the whole literal so that tokens after a multi-line raw
                // string keep correct lines.
                line += source.mid(i, end - i).count(u'\n');
                i = end;
                continue;
            }
            // Every other word, keywords included, becomes an identifier; keysInSource decides
            // which of them matter.
            tokens.append({ Token::Identifier, word, line });
        } else if (c.isDigit()) {
            // Digit separators, suffixes and decimal points are consumed with the number, so the
            // quote in 1'000 does not open a character literal.
            while (i < n && (source[i].isLetterOrNumber() || source[i] == u'.' || source[i] == u'\''))
                ++i;
        } else if (c.isSpace()) {
            ++i;
        } else {
            // Each punctuation character is its own token, so "->" becomes "-" and ">" and "::"
            // becomes two ":" tokens.
            tokens.append({ Token::Punct, QString(c), line });
            ++i;
        }
    }
    return tokens;
}

// Keys written in one source file, with the line each was found on.
// `windowCode` also reads the helpers with which the windows look keys up (text, menu, makeAction):
// their names are too common to mean a key elsewhere (the renderers draw glyphs with a text()).
std::map<QString, int> keysInSource(const QString& source, bool windowCode = false)
{
    // All three helpers take the key as their first argument.
    static const std::map<QString, int> windowHelpers { { QStringLiteral("text"), 0 },
        { QStringLiteral("menu"), 0 }, { QStringLiteral("makeAction"), 0 } };
    // Any string literal with one of these prefixes counts, wherever it stands. "Msg_" alone does
    // not, since at least one character must follow the underscore.
    static const QRegularExpression prefixed(QStringLiteral("^(Err|Msg|Tip|Cfg|Cap)_[A-Za-z0-9_]+$"));
    // The calls that take a key, and which argument (from 0) is the key.
    static const std::map<QString, int> lookups { { QStringLiteral("GetLangText"), 0 },
        { QStringLiteral("langKey"), 0 }, { QStringLiteral("lang"), 0 },
        { QStringLiteral("setCaptionKey"), 1 }, { QStringLiteral("setTipKey"), 1 } };
    // Only one level of wrapping is looked through: a wrapper directly around the key's literal.
    static const QSet<QString> wrappers { QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),
        QStringLiteral("QLatin1StringView"), QStringLiteral("QString"), QStringLiteral("QStringView"),
        QStringLiteral("QAnyStringView"), QStringLiteral("QByteArrayLiteral") };
    // emplace does not overwrite, so a key used twice keeps the line of its first use. The map is
    // sorted by key, which the self-test relies on when comparing lists.
    std::map<QString, int> keys;
    const QList<Token> tokens = tokenize(source);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == Token::String && prefixed.match(token.text).hasMatch())
            keys.emplace(token.text, token.line);
        if (token.kind != Token::Identifier)
            continue;
        auto lookup = lookups.find(token.text);
        if (lookup == lookups.end() && windowCode) {
            // Only a call of the window's own helper, not a member of some other object.
            const bool member = i > 0 && (tokens[i - 1].text == u"." || tokens[i - 1].text == u">");
            lookup = member ? windowHelpers.end() : windowHelpers.find(token.text);
            if (lookup == windowHelpers.end())
                continue;
        } else if (lookup == lookups.end()) {
            continue;
        }
        qsizetype k = i + 1;
        // A lookup name must be followed directly by "(". In lang.GetLangText("Plain") the "lang"
        // is followed by "." and is skipped, while GetLangText itself is matched.
        if (k >= tokens.size() || tokens[k].text != u"(")
            continue;
        ++k;
        // Skip the arguments before the key, minding nested parentheses.
        for (int argument = 0, depth = 0; argument < lookup->second && k < tokens.size(); ++k) {
            const QString& t = tokens[k].text;
            if (tokens[k].kind != Token::Punct)
                continue;
            if (t == u"(")
                ++depth;
            else if (t == u")" && --depth < 0)
                break;
            else if (t == u"," && depth == 0)
                ++argument;
        }
        // Jumps over the wrapper name and its "(" to reach the literal.
        if (k + 1 < tokens.size() && tokens[k].kind == Token::Identifier && wrappers.contains(tokens[k].text)
            && tokens[k + 1].text == u"(")
            k += 2;
        // An identifier argument, as in GetLangText(name), or an empty literal records nothing.
        if (k < tokens.size() && tokens[k].kind == Token::String && !tokens[k].text.isEmpty())
            keys.emplace(tokens[k].text, tokens[k].line);
    }
    return keys;
}

struct KeyUse {
    QString key;
    QString where;
};

QList<KeyUse> keysInProgramSources()
{
    QList<KeyUse> uses;
    // The walk is recursive, so sources in any subfolder of these folders are scanned.
    for (const char* folder : { "store", "render", "edit", "music", "output", "shell", "launcher" }) {
        QDirIterator it(sourceDir + u'/' + QLatin1String(folder),
            { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Only the window and edit code reads the generic helper names. Elsewhere, text( and
            // menu( are left alone.
            const bool windowCode = path.contains(u"/shell/gui/") || path.contains(u"/edit/");
            for (const auto& [key, line] : keysInSource(readText(path), windowCode))
                uses.append({ key, path.mid(sourceDir.size() + 1) + u':' + QString::number(line) });
        }
    }
    return uses;
}

QStringList listedKeys()
{
    QStringList keys;
    // Splitting on "\n" and trimming also removes a "\r" from CRLF lines. Blank lines and lines
    // starting with "#" are not keys.
    const QStringList lines = readText(sourceDir + QStringLiteral("/lang/keys.txt")).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            keys.append(line);
    }
    return keys;
}

struct ShippedLanguage {
    QString name;
    QString path;
    Language lang;
};

QList<ShippedLanguage> shippedLanguages()
{
    QList<ShippedLanguage> result;
    // The source tree's lang folder has the program folder's layout.
    for (const InstalledLanguage& installed : installedLanguages(sourceDir)) {
        ShippedLanguage shipped { installed.name, installed.file, {} };
        // Each file is loaded from its own text, not through LoadLanguage, so no program-folder
        // copy of a language file takes part.
        shipped.lang.loadFromText(readText(installed.file));
        result.append(std::move(shipped));
    }
    return result;
}

} // namespace

TEST(LanguageKeys, ScannerFindsTheDocumentedWaysOfWritingAKey)
{
    const QString source = QStringLiteral(R"cpp(
        // lang.GetLangText("InComment") and "Msg_InComment" are not code
        /* GetLangText("InBlock") */
        auto a = lang.GetLangText("Plain");
        auto b = lang.GetLangText(u"Utf16");
        auto c = lang.GetLangText(QStringLiteral("Wrapped(&W)..."));
        const char* d = langKey("Kept");
        auto e = QStringLiteral("Err_Anywhere");
        auto f = "FSLFM://"; auto g = lang.GetLangText("AfterSlashes");
        auto h = "not a key"; auto i = lang.GetLangText(name);
        setCaptionKey(findChild<QLabel*>(QStringLiteral("x"), Qt::FindDirectChildrenOnly), QStringLiteral("Caption"));
        setTipKey(button, u"Hint"); setCaptionKey(label, name);
        auto j = lang(QStringLiteral("Through a lookup function"));
    )cpp");
    std::map<QString, int> found = keysInSource(source);
    QStringList keys;
    for (const auto& [key, line] : found)
        keys.append(key);
    EXPECT_EQ(keys,
        QStringList({ "AfterSlashes", "Caption", "Err_Anywhere", "Hint", "Kept", "Plain",
            "Through a lookup function", "Utf16", "Wrapped(&W)..." }));
    EXPECT_EQ(found["Plain"], 4);

    const QString window = QStringLiteral(R"cpp(
        QMenu* m = menu("File(&F)"); auto* a = makeAction(QStringLiteral("Open(&O)..."), {});
        label->setText(text("Status")); painter.text("K"); item->text("x");
    )cpp");
    QStringList windowKeys;
    for (const auto& [key, line] : keysInSource(window, true))
        windowKeys.append(key);
    EXPECT_EQ(windowKeys, QStringList({ "File(&F)", "Open(&O)...", "Status" }));
    EXPECT_TRUE(keysInSource(window, false).empty());
}

TEST(LanguageKeys, TwoLanguagesAreShipped)
{
    QStringList names;
    for (const ShippedLanguage& shipped : shippedLanguages())
        names.append(shipped.name);
    // The names are the folder names that installedLanguages reports.
    EXPECT_TRUE(names.contains(u"English")) << names.join(u", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("简体中文"))) << names.join(u", ").toStdString();
}

TEST(LanguageKeys, EveryKeyUsedInTheSourcesIsDefined)
{
    // Scanned once and checked against each language separately. Each missing key is listed with
    // its source path and line.
    const QList<KeyUse> uses = keysInProgramSources();
    for (const ShippedLanguage& shipped : shippedLanguages()) {
        QStringList missing;
        for (const KeyUse& use : uses) {
            if (!shipped.lang.hasKey(use.key))
                missing.append(use.key + QStringLiteral("  (") + use.where + u')');
        }
        EXPECT_TRUE(missing.isEmpty()) << "add to " << shipped.path.toStdString() << ":\n  "
                                       << missing.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST(LanguageKeys, EveryListedKeyIsDefined)
{
    const QStringList keys = listedKeys();
    // readText gives an empty string on failure, so without this lower bound a missing or unread
    // keys.txt would pass with nothing to check.
    ASSERT_GT(keys.size(), 300);
    for (const ShippedLanguage& shipped : shippedLanguages()) {
        QStringList missing;
        for (const QString& key : keys) {
            if (!shipped.lang.hasKey(key))
                missing.append(key);
        }
        EXPECT_TRUE(missing.isEmpty()) << "add to " << shipped.path.toStdString() << ": "
                                       << missing.join(QStringLiteral(", ")).toStdString();
    }
}

TEST(LanguageKeys, FilesHoldOneWholeItemPerLineAndNoDuplicates)
{
    for (const ShippedLanguage& shipped : shippedLanguages()) {
        // Raw lines are numbered from 1 as an editor shows them. Blank lines are skipped. The key
        // is the text before the first "=", and a position of 0 (a line starting with "=") is
        // rejected along with no "=" at all.
        const QStringList lines = readText(shipped.path).split(QRegularExpression(QStringLiteral("\r?\n")));
        QSet<QString> seen;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const std::string where = shipped.name.toStdString() + " line " + std::to_string(i + 1);
            // An unquoted comma would silently cut the text; "#" would end it early.
            const QStringList items = readListItems(lines[i]);
            ASSERT_EQ(items.size(), 1) << where;
            const QString& item = items.first();
            const qsizetype equals = item.indexOf(u'=');
            ASSERT_GT(equals, 0) << where;
            EXPECT_FALSE(item.contains(u'#')) << where;
            const QString key = item.left(equals);
            // Duplicates are found per file and by key only, whatever their texts.
            EXPECT_FALSE(seen.contains(key)) << where << " defines " << key.toStdString() << " again";
            seen.insert(key);
        }
    }
}

TEST(LanguageKeys, LanguagesDefineTheSameKeys)
{
    const QList<ShippedLanguage> languages = shippedLanguages();
    ASSERT_FALSE(languages.isEmpty());
    // Keys are read from the raw items, not through Language, so keys of every table are gathered
    // together. Items with no "=" are ignored.
    auto keysOf = [](const QString& path) {
        QSet<QString> keys;
        for (const QString& item : readListItems(readText(path))) {
            if (item.contains(u'='))
                keys.insert(item.left(item.indexOf(u'=')));
        }
        return keys;
    };
    // The first listed language is the reference. Differences in either direction are sorted so
    // that the failure message is stable.
    const QSet<QString> reference = keysOf(languages.first().path);
    for (const ShippedLanguage& shipped : languages) {
        const QSet<QString> keys = keysOf(shipped.path);
        QStringList onlyHere = (keys - reference).values();
        QStringList missingHere = (reference - keys).values();
        onlyHere.sort();
        missingHere.sort();
        EXPECT_TRUE(onlyHere.isEmpty() && missingHere.isEmpty())
            << shipped.name.toStdString() << " has extra " << onlyHere.join(u", ").toStdString() << "; lacks "
            << missingHere.join(u", ").toStdString();
    }
}

TEST(LanguageKeys, TextsKeepThePlaceholdersTheCodeFillsIn)
{
    const std::map<QString, QStringList> placeholders {
        { QStringLiteral("Cap_PageNum"), { "[VAL]" } },
        { QStringLiteral("Cap_RulerTips"), { "[VAL]" } },
        { QStringLiteral("Msg_SavingFont"), { "[V]" } },
        { QStringLiteral("Msg_TrackCap"), { "[V]" } },
        { QStringLiteral("Msg_SpacingTxt"), { "[V1]", "[V2]" } },
        { QStringLiteral("Msg_MIDIOpenTxt"), { "[V1]", "[V2]", "[V3]" } },
        { QStringLiteral("Msg_InsTrackTxt"), { "[V1]", "[V2]", "[V3]" } },
        { QStringLiteral("Msg_PageNumTxt"), { "%page%" } },
        { QStringLiteral("BarNumText"), { "%BN%" } },
        { QStringLiteral("Msg_FontReplace"), { "OLD", "NEW" } },
    };
    for (const ShippedLanguage& shipped : shippedLanguages()) {
        for (const auto& [key, marks] : placeholders) {
            // An undefined key comes back as itself, and none of these keys contains its own
            // marks, so a missing key fails here too.
            const QString text = shipped.lang.GetLangText(key);
            for (const QString& mark : marks)
                EXPECT_TRUE(text.contains(mark)) << shipped.name.toStdString() << ' ' << key.toStdString();
        }
    }
}

TEST(LanguageKeys, ListTextsHaveTheEntriesTheirWindowsExpect)
{
    for (const ShippedLanguage& shipped : shippedLanguages()) {
        const std::string name = shipped.name.toStdString();
        // Counts are fields, so "a|b|c" gives 3; an empty field still counts.
        EXPECT_EQ(shipped.lang.GetLangText(u"Cap_OrdinateType").split(u'|').size(), 3) << name;
        EXPECT_EQ(shipped.lang.GetLangText(u"Cap_AbscissaType").split(u'|').size(), 3) << name;
        EXPECT_EQ(shipped.lang.GetLangText(u"Cap_RowMsg").split(u'|').size(), 5) << name;

        // Every paper is "name:width mm:height mm" with whole, positive sizes.
        const QStringList papers = shipped.lang.GetLangText(u"Cfg_Papers").split(u'|', Qt::SkipEmptyParts);
        EXPECT_GE(papers.size(), 3) << name;
        for (const QString& paper : papers) {
            const QStringList fields = paper.split(u':');
            ASSERT_GE(fields.size(), 3) << name << ' ' << paper.toStdString();
            // toInt gives 0 for anything but a plain integer, so "210.5" or "210 mm" fails as well
            // as a zero size.
            EXPECT_GT(fields[1].toInt(), 0) << paper.toStdString();
            EXPECT_GT(fields[2].toInt(), 0) << paper.toStdString();
        }
    }
}

TEST(LanguageKeys, StatusTextsStayDistinctWhenShortened)
{
    // The entry-state label shows only the first two characters of the octave text and the first of
    // the accidental text, so those must still tell the choices apart.
    for (const ShippedLanguage& shipped : shippedLanguages()) {
        QSet<QString> octaves;
        for (const char* key : { "DLowPitch", "LowPitch", "MidPitch", "HighPitch", "DHighPitch" })
            octaves.insert(shipped.lang.GetLangText(key).left(2));
        EXPECT_EQ(octaves.size(), 5) << shipped.name.toStdString();
        EXPECT_NE(shipped.lang.GetLangText(u"InsSemitone").left(1),
            shipped.lang.GetLangText(u"RdcSemitone").left(1))
            << shipped.name.toStdString();
    }
}
