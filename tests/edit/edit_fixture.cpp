/*
 * Test support for the edit tests. A global gtest environment makes one QApplication before any
 * test runs. loadProgramFonts registers the built fonts at most once. EditDocument builds a fresh
 * empty document in a temporary folder along with its editing context, and its helpers work on the
 * document's temporary store directly: each one selects with a Selection, checks isEOF, then
 * reads, updates or counts records.
 */
#include "edit_fixture.h"

#include "store/EmptyDocument.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <gtest/gtest.h>

namespace tunola::test {

namespace {
    // Text measuring needs the GUI side of Qt (offscreen in tests), the text box tests need widgets:
    // one application for every test program here, made before any test runs.
    class GuiEnvironment : public ::testing::Environment {
    public:
        void SetUp() override
        {
            // The application is made only when none exists yet, so a program that already has one
            // keeps it.
            if (!QCoreApplication::instance()) {
                // argc and argv are static because QApplication keeps using them for its whole
                // life.
                static int argc = 1;
                static char name[] = "edit_test";
                static char* argv[] = { name, nullptr };
                m_app = std::make_unique<QApplication>(argc, argv);
            }
        }
        void TearDown() override { m_app.reset(); }

    private:
        std::unique_ptr<QApplication> m_app;
    };
    // Registering at namespace scope hands the environment to gtest before the tests run; gtest
    // takes ownership and deletes it.
    [[maybe_unused]] ::testing::Environment* const kGui
        = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace

bool loadProgramFonts()
{
    // The static lambda runs once per program, so later calls return the first answer even if
    // fonts were added since.
    static const bool loaded = [] {
        const QDir fonts(tunola::test::binPath(u"/Fonts"));
        for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        // Success means only that the notation family is now known, whatever else failed to
        // register.
        return QFontDatabase::families().contains(QStringLiteral("LFMFont"));
    }();
    return loaded;
}

EditDocument::EditDocument()
{
    const QString empty = m_dir.filePath(QStringLiteral("data.dat"));
    const StoreResult made = writeEmptyDocument(empty);
    // EXPECT lets construction go on; a failure is reported, but the document may then be
    // unusable.
    EXPECT_TRUE(made.ok) << made.message.toStdString();
    m_doc = std::make_unique<Document>(m_dir.path(), 0, empty);
    const StoreResult created = m_doc->createNew();
    EXPECT_TRUE(created.ok) << created.message.toStdString();
    m_doc->loaddata();
    // The context is made last, from the folder and the number UndoRing::documentNumber gives for
    // the loaded document.
    m_ctx = std::make_unique<EditContext>(m_dir.path(), UndoRing::documentNumber(*m_doc));
    m_ctx->setSystemFont(QStringLiteral("DejaVu Sans"));
}

int EditDocument::add(
    int t, float x, float y, float w, float h, const QString& datap, int angle, const QString& bak)
{
    Record r;
    r.t = static_cast<int16_t>(t);
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.fn = QStringLiteral("DejaVu Sans");
    r.fs = 11;
    r.datap = datap;
    r.exp = QStringLiteral("0,");
    r.angle = angle;
    r.bak = bak;
    r.note = t == LayerNote;
    // addRecord needs the store at the insert cursor; if positioning fails, 0 is returned in place
    // of a record number.
    if (!m_doc->tempdata().select(Selection::insertCursor()))
        return 0;
    return m_doc->tempdata().addRecord(r);
}

Record EditDocument::record(int bh)
{
    clsDB& db = m_doc->tempdata();
    // An unknown bh or a failed select yields a default Record, so draw() then returns an empty
    // string.
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return {};
    return db.current();
}

// Goes through Document::moveto rather than the store and counts only a result of 1 as found.
bool EditDocument::exists(int bh) { return m_doc->moveto(bh) == 1; }

QString EditDocument::draw(int bh) { return record(bh).draw; }

void EditDocument::setDraw(int bh, const QString& draw)
{
    clsDB& db = m_doc->tempdata();
    // A missing record is left alone silently; setField changes the current row and Update writes
    // it.
    if (db.select(Selection::byBh(bh)) && !db.isEOF()) {
        db.setField(QStringLiteral("draw"), draw);
        db.Update();
    }
}

int EditDocument::countLayer(int t)
{
    clsDB& db = m_doc->tempdata();
    int n = 0;
    // Records whose bak is "BC" are skipped: three records of layer t on page 0, one with bak
    // "BC", count 2. A failed select counts 0.
    if (db.select(Selection::layerOnPage(t, 0)))
        for (; !db.isEOF(); db.MoveNext())
            n += db.fieldText(QStringLiteral("bak")) == QLatin1String("BC") ? 0 : 1;
    return n;
}

} // namespace tunola::test
