// The code language of the user guide against the note text's own tables: a code the notation
// understands but the guide does not name would leave a user no way to look it up.

#include "render/NoteSyntax.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// Every character written between backticks on the page: the codes the guide shows.
QString codesOfGuidePage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QString codes;
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        codes += it.next().captured(1);
    return codes;
}

// The codes of the note text, from the tables the renderers, the MIDI conversion and the editing
// commands read. Characters the layout writes for itself are not typed and need no row.
QString everyCode()
{
    QString all = syntax::noteChars() + syntax::barLineChars();
    all += QStringLiteral("zxcvbnm,.89*(<>|;ZVTQRθXWqw!@#$ry\\P");
    return all;
}

} // namespace

TEST(CodeReference, EveryCodeHasARowInBothLanguages)
{
    for (const char* language : { "en", "zh" }) {
        const QString page = tunola::test::sourcePath(u"/docs/") + QLatin1String(language) + QStringLiteral("/codes.md");
        const QString shown = codesOfGuidePage(page);
        ASSERT_FALSE(shown.isEmpty()) << page.toStdString();
        QString missing;
        for (QChar c : everyCode()) {
            if (!shown.contains(c))
                missing += c;
        }
        EXPECT_TRUE(missing.isEmpty()) << language << " guide lacks the codes: " << missing.toStdString();
    }
}
