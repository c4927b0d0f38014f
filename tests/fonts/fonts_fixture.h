#pragma once

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace tunola::testing {

// The program folder's generated fonts and the inventory they were built from.
QString programFontsDir();
QString inventoryPath();

// One line of fonts/inventory.tsv.
struct InventoryEntry {
    QString family;
    char32_t code = 0;
    QString recipe;
};
QList<InventoryEntry> readInventory();

// Font file of each family, as the generator names them.
QString fontFileOf(const QString& family);

// A QGuiApplication for the font database (offscreen), made before the
// first test and ended after the last, before static destruction.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

class GuiTest : public ::testing::Test { };

} // namespace tunola::testing
