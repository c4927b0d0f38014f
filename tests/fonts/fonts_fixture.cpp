/*
 * Shared helpers for the font tests. A global environment makes one QGuiApplication before the
 * tests run. Paths lead to the built Fonts folder and to the inventory file in the source tree,
 * and readInventory turns that tab-separated file into entries.
 */
#include "fonts_fixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace tunola::testing {

namespace {
    ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}

void QtEnvironment::SetUp()
{
    // Skipped when an application already exists; argc and argv are static because Qt keeps using
    // them.
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "fonts_test";
        static char* argv[] = { name, nullptr };
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
}

QString programFontsDir() { return tunola::test::binPath(u"/Fonts"); }

QString inventoryPath() { return tunola::test::sourcePath(u"/fonts/inventory.tsv"); }

QList<InventoryEntry> readInventory()
{
    QList<InventoryEntry> out;
    QFile f(inventoryPath());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Empty lines and lines starting with # are skipped, as are lines with fewer than four tab
        // fields, although only three fields are read.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() < 4)
            continue;
        InventoryEntry e;
        e.family = parts[0];
        // A code is hex after "U+", so "U+E001" gives 0xE001; otherwise it is the field's first
        // character, and an empty field gives 0.
        e.code = parts[1].startsWith(QLatin1String("U+")) ? parts[1].mid(2).toUInt(nullptr, 16)
                                                          : parts[1].toUcs4().value(0);
        e.recipe = parts[2];
        out.append(e);
    }
    return out;
}

QString fontFileOf(const QString& family)
{
    // Only these two families map to file names with an underscore; every other family is its name
    // plus ".ttf".
    if (family == QLatin1String("LFSS2"))
        return QStringLiteral("LFSS_2.ttf");
    if (family == QLatin1String("LFSS3"))
        return QStringLiteral("LFSS_3.ttf");
    return family + QStringLiteral(".ttf");
}

} // namespace tunola::testing
