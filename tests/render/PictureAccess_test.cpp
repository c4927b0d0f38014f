// Which picture files a drawing may read: the program's picture folders and the document's own
// folder freely, anything else only with the user's consent, and never anything but a regular file
// of bounded size.
#include "render/DrawContext.h"
#include "render/MarksRender.h"
#include "render/PainterCanvas.h"
#include "render/PictureAccess.h"
#include "render/Primitives.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace tunola {
namespace {

    class PictureAccessTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(root.isValid());
            for (const char* sub : { "program/pic", "program/wmf/animals", "score/sub", "elsewhere" })
                ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(sub)));
            for (const char* file : { "program/pic/a.png", "program/wmf/animals/cat.png", "score/beside.png",
                     "score/sub/deeper.png", "elsewhere/private.png" })
                writePicture(path(file));
            QFile::link(path("elsewhere/private.png"), path("score/link.png"));
            ASSERT_EQ(::mkfifo(QFile::encodeName(path("elsewhere/fifo.png")).constData(), 0600), 0);
        }

        QString path(const char* name) const { return root.filePath(QLatin1String(name)); }

        static void writePicture(const QString& file)
        {
            QImage red(4, 4, QImage::Format_RGB32);
            red.fill(Qt::red);
            ASSERT_TRUE(red.save(file, "PNG"));
        }

        PictureAccess access(OutsidePictures outside) const
        {
            return PictureAccess(path("program"), path("score"), outside);
        }

        QTemporaryDir root;
    };

    TEST_F(PictureAccessTest, TrustsTheProgramFoldersAndTheDocumentsOwnFilesOnly)
    {
        using V = PictureAccess::Verdict;
        const struct {
            const char* file;
            V leaveOut; // the verdict while the user has not agreed (command line, exports)
            bool met; // named to the user as a picture from outside
        } cases[] = {
            { "program/pic/a.png", V::Draw, false },
            { "program/wmf/animals/cat.png", V::Draw, false },
            { "score/beside.png", V::Draw, false },
            // A subfolder of the score's folder is not the score's folder: a score kept in the home
            // folder must not open the whole home folder.
            { "score/sub/deeper.png", V::LeaveOut, true },
            // A link beside the score is judged by where it leads.
            { "score/link.png", V::LeaveOut, true },
            { "elsewhere/private.png", V::LeaveOut, true },
            { "elsewhere/fifo.png", V::LeaveOut, true },
            // Nothing to read, nothing to ask about.
            { "elsewhere/missing.png", V::LeaveOut, false },
        };
        for (const auto& c : cases) {
            const PictureAccess a = access(OutsidePictures::LeaveOut);
            EXPECT_EQ(a.verdict(path(c.file)), c.leaveOut) << c.file;
            EXPECT_EQ(a.outsideMet().contains(path(c.file)), c.met) << c.file;
            const V asked = c.met ? V::Placeholder : c.leaveOut;
            EXPECT_EQ(access(OutsidePictures::Placeholder).verdict(path(c.file)), asked) << c.file;
            const V agreed = c.met ? V::Draw : c.leaveOut;
            EXPECT_EQ(access(OutsidePictures::Draw).verdict(path(c.file)), agreed) << c.file;
        }

        // A context that was told nothing reads nothing.
        const DrawContext dc;
        EXPECT_EQ(dc.pictureAccess().verdict(path("program/pic/a.png")), V::LeaveOut);
        // Each picture is named once, in the order met.
        const PictureAccess a = access(OutsidePictures::LeaveOut);
        a.verdict(path("elsewhere/private.png"));
        a.verdict(path("score/sub/deeper.png"));
        a.verdict(path("elsewhere/private.png"));
        EXPECT_EQ(
            a.outsideMet(), QStringList({ path("elsewhere/private.png"), path("score/sub/deeper.png") }));
    }

    TEST_F(PictureAccessTest, ReadsOnlyRegularFilesWithinTheCap)
    {
        QString why;
        EXPECT_FALSE(loadPictureFile(path("program/pic/a.png"), &why).isNull()) << why.toStdString();

        // A FIFO would block the reader until someone writes to it; a folder never ends.
        EXPECT_TRUE(loadPictureFile(path("elsewhere/fifo.png"), &why).isNull());
        EXPECT_TRUE(why.contains(QStringLiteral("not a regular file"))) << why.toStdString();
        EXPECT_TRUE(loadPictureFile(path("elsewhere"), &why).isNull());
        EXPECT_TRUE(loadPictureFile(QStringLiteral("/dev/zero"), &why).isNull());
        EXPECT_FALSE(pictureFileSize(QStringLiteral("/dev/zero")).isValid());

        // A file beyond the cap is not read at all (the file is sparse: no disk is used).
        QFile huge(path("elsewhere/huge.png"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(kMaxPictureFileBytes + 1));
        huge.close();
        EXPECT_TRUE(loadPictureFile(huge.fileName(), &why).isNull());
        EXPECT_TRUE(why.contains(QStringLiteral("larger than"))) << why.toStdString();
    }

    TEST_F(PictureAccessTest, PlaceholderMarksAPictureNotYetAgreedTo)
    {
        // One picture drawn three ways onto a white page: placeholder, left out, drawn.
        const auto draw = [&](OutsidePictures outside) {
            QImage page(200, 200, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            PainterCanvas canvas(painter);
            DrawContext dc;
            const PictureAccess a = access(outside);
            dc.setPictureAccess(&a);
            dc.setScreen(&canvas);
            DrawPicture(dc, path("elsewhere/private.png"), 300, 300, 1500, 1500);
            return page;
        };
        const auto count = [](const QImage& page, auto test) {
            int n = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    n += test(page.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 60; };
        const auto grey = [](const QColor& c) { return c.red() < 230 && qAbs(c.red() - c.green()) < 8; };
        const QImage asked = draw(OutsidePictures::Placeholder);
        EXPECT_EQ(count(asked, red), 0);
        EXPECT_GT(count(asked, grey), 100); // the frame and its diagonals
        const QImage leftOut = draw(OutsidePictures::LeaveOut);
        EXPECT_EQ(count(leftOut, red) + count(leftOut, grey), 0);
        EXPECT_GT(count(draw(OutsidePictures::Draw), red), 5000);
    }

    TEST(PictureFile, RelativeNamesOfTheFileCommandStayInTheScoresFolder)
    {
        const QString program = QStringLiteral("/opt/tunola");
        const struct {
            const char* text;
            const char* folder; // of the document; "" for one never saved
            std::optional<QString> file;
        } cases[] = {
            { ">img1/home/u/Pictures/p.png", "/home/u/scores", QStringLiteral("/home/u/Pictures/p.png") },
            { ">img1logo.png", "/home/u/scores", QStringLiteral("/home/u/scores/logo.png") },
            { ">img1pics\\logo.png", "/home/u/scores", QStringLiteral("/home/u/scores/pics/logo.png") },
            { ">img1../logo.png", "/home/u/scores", std::nullopt },
            { ">img1logo.png", "", std::nullopt },
            { ">img3flowers\\rose.png", "", QStringLiteral("/opt/tunola/wmf/flowers/rose.png") },
            { ">img2../../etc/x.png", "/home/u/scores", std::nullopt },
        };
        for (const auto& c : cases)
            EXPECT_EQ(pictureFile(program, QString::fromUtf8(c.text), QLatin1String(c.folder)), c.file)
                << c.text;
    }

} // namespace
} // namespace tunola
