/*
 * Provides the shared pieces of the store tests. A global gtest environment creates one
 * QGuiApplication before any test runs. TempDocument writes an empty document into its temporary
 * folder and opens a Document created from it. addBox inserts a record with a fixed font, size and
 * expression.
 */
#include "store_fixture.h"

#include "store/EmptyDocument.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace tunola::test {

namespace {
    // Text measuring needs the GUI side of Qt (offscreen in tests).
    class GuiEnvironment : public ::testing::Environment {
    public:
        void SetUp() override
        {
            // An application is made only if none exists yet. TearDown resets only the one made
            // here.
            if (!QCoreApplication::instance()) {
                // These are static because QGuiApplication keeps references to argc and argv for
                // as long as it lives.
                static int argc = 1;
                static char name[] = "store_test";
                static char* argv[] = { name, nullptr };
                m_app = std::make_unique<QGuiApplication>(argc, argv);
            }
        }

        // Ends the application while Qt's own globals still exist.
        void TearDown() override { m_app.reset(); }

    private:
        std::unique_ptr<QGuiApplication> m_app;
    };
    // Registration runs during static initialisation, before main, and gtest takes ownership of
    // the environment.
    [[maybe_unused]] ::testing::Environment* const kGui
        = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace

TempDocument::TempDocument()
{
    // The empty document must be on disk before the Document is constructed from it. Failures are
    // recorded with EXPECT, so construction goes on.
    const StoreResult made = writeEmptyDocument(emptyDocument());
    EXPECT_TRUE(made.ok) << made.message.toStdString();
    m_doc = std::make_unique<Document>(m_dir.path(), 0, emptyDocument());
    const StoreResult created = m_doc->createNew();
    EXPECT_TRUE(created.ok) << created.message.toStdString();
}

int addBox(Document& doc, int t, int p, float x, float y, float w, float h, const QString& datap)
{
    Record r;
    r.t = static_cast<int16_t>(t);
    r.p = static_cast<int16_t>(p);
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.fn = QStringLiteral("Sans");
    r.fs = 11;
    r.datap = datap;
    r.exp = QStringLiteral("0,");
    // If the insert cursor cannot be selected, 0 is returned and nothing is added.
    if (!doc.tempdata().select(Selection::insertCursor()))
        return 0;
    return doc.tempdata().addRecord(r);
}

} // namespace tunola::test
