/*
 * Checks the marks renderer and the helpers around it by turning a record into a text draw list
 * and reading fields back from it. The helpers `mark` and `record` build a box record and render
 * it through `TxtToPic2`. `linesWithOpcode` then picks out the draw commands, such as DL lines, DT
 * text, DB arcs and DI images, whose comma fields are compared. Some renders also change the
 * record, and the picture tests read those changed coordinates back. The last tests cover picture
 * path resolution, snapping to voice placements, dynamics letters, bracket ink on a real page and
 * the text that insert commands store.
 */
#include "PageTestSupport.h"
#include "render/Marks.h"
#include "render/MarksRender.h"

#include <QFile>

namespace tunola::test {
namespace {

    // Renders one record into a draw list, the way the page renderer does for a record without one.
    QString record(Record& r, const MarksEnv& env = {}, DrawTarget target = DrawTarget::Screen)
    {
        // A fresh context per call means default settings and no state carried over from an
        // earlier render. Recording must start before `TxtToPic2` runs, or `stopRecording` has
        // nothing to return.
        DrawContext dc;
        dc.setTarget(target);
        dc.startRecording();
        TxtToPic2(dc, r, env);
        return dc.stopRecording();
    }

    // `w` and `h` are the right and bottom edges, not sizes, so the default box spans 1000..2500
    // by 2000..2105.
    Record mark(const QString& text, float x = 1000, float y = 2000, float w = 2500, float h = 2105)
    {
        Record r;
        r.t = LayerMore;
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        r.fn = QStringLiteral("DejaVu Sans");
        r.fs = 10;
        r.datap = text;
        return r;
    }

    // Field 0 of each line is the opcode, so callers start at 1. The line must have at least `from
    // + count` fields.
    std::vector<double> numbers(const QStringList& line, int from, int count)
    {
        std::vector<double> out;
        for (int i = from; i < from + count; ++i)
            out.push_back(line[i].toDouble());
        return out;
    }

    TEST(Marks, HairpinsDrawTwoLinesPerKind)
    {
        // Box 1000..2500 x 2000..2100: m = 2050, q = 30.
        struct Case {
            const char* text;
            std::vector<double> first, second;
        } cases[] = {
            { ">jianqiang", { 1000, 2050, 2500, 2000 }, { 1000, 2050, 2500, 2100 } },
            { ">jianruo", { 1000, 2000, 2500, 2050 }, { 1000, 2100, 2500, 2050 } },
            { ">jianqiang2", { 1000, 2030, 2500, 2000 }, { 1000, 2070, 2500, 2100 } },
            { ">jianruo2", { 1000, 2000, 2500, 2030 }, { 1000, 2100, 2500, 2070 } },
        };
        // The first two kinds meet at m, while the numbered kinds stop q short of it at each end:
        // 2000 + 30 = 2030 and 2100 − 30 = 2070.
        for (const Case& c : cases) {
            Record r = mark(QString::fromLatin1(c.text), 1000, 2000, 2500, 2100);
            const auto lines = linesWithOpcode(record(r), QStringLiteral("DL"));
            ASSERT_EQ(lines.size(), 2u) << c.text;
            EXPECT_EQ(numbers(lines[0], 1, 4), c.first) << c.text;
            EXPECT_EQ(numbers(lines[1], 1, 4), c.second) << c.text;
            EXPECT_EQ(lines[0][6], QStringLiteral("1")); // pen width 1
        }
    }

    TEST(Marks, NoteLengthLinesSitAtElevenFifteenNineteenThirtySeconds)
    {
        // The box is 320 high, so one thirty-second is 10. The lines sit at 3200 + 11·10 = 3310,
        // 3200 + 15·10 = 3350 and 3200 + 19·10 = 3390.
        Record r = mark(QStringLiteral(">zhixian3"), 0, 3200, 1500, 3520); // c = 10
        const auto lines = linesWithOpcode(record(r), QStringLiteral("DL"));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(numbers(lines[0], 1, 4), (std::vector<double> { 0, 3310, 1500, 3310 }));
        EXPECT_EQ(lines[1][2].toDouble(), 3350);
        EXPECT_EQ(lines[2][2].toDouble(), 3390);
    }

    TEST(Marks, EveryMarkOfTheTableDrawsAndKeepsItsBox)
    {
        // Each kind must draw something other than a single DT that merely echoes its keyword.
        for (const MarkKind& k : markKinds()) {
            Record r = mark(k.text, 1000, 2000, 2500, 3500);
            r.exp = QStringLiteral("0,,2,"); // braces of ">zpkh" of the second kind
            const QString list = record(r);
            EXPECT_FALSE(list.isEmpty()) << k.text.toStdString();
            EXPECT_FALSE(linesWithOpcode(list, QStringLiteral("DT")).size() == 1
                && linesWithOpcode(list, QStringLiteral("DT"))[0][1] == k.text)
                << "drawn as text: " << k.text.toStdString();
            // Rendering may rewrite a record's box, as the picture tests show, so the bottom edge
            // is checked to come back unchanged.
            EXPECT_FLOAT_EQ(r.h, 3500) << k.text.toStdString();
        }
    }

    TEST(Marks, VerticalBarAndSlurNumberFromTheTag)
    {
        Record bar = mark(QStringLiteral(">shux"), 1000, 2000, 1300, 3500.4f);
        const auto lines = linesWithOpcode(record(bar), QStringLiteral("DL"));
        ASSERT_EQ(lines.size(), 1u);
        // The line stands at the middle of 1000..1300, which is 1150, and the fractional bottom
        // 3500.4 appears in the list as 3500.
        EXPECT_EQ(numbers(lines[0], 1, 4), (std::vector<double> { 1150, 2000, 1150, 3500 }));

        Record slur = mark(QStringLiteral(">lianyinxian1"));
        // The digit after the tag prefix is the number the renderer is expected to print as its
        // own DT.
        slur.bak = QStringLiteral("DLY3");
        bool number = false;
        for (const QStringList& l : linesWithOpcode(record(slur), QStringLiteral("DT")))
            number = number || l[1] == QStringLiteral("3");
        EXPECT_TRUE(number);
        // Short enough to stay an arc with "Arc2Flat" on.
        Record plain = mark(QStringLiteral(">lianyinxian1"), 1000, 2000, 1600, 2105);
        EXPECT_FALSE(linesWithOpcode(record(plain), QStringLiteral("DB")).empty());
    }

    TEST(Marks, WavyLinesTileTheBoxAndStayBoundedForDamagedBoxes)
    {
        Record h = mark(QStringLiteral(">BLX1"), 1000, 2000, 2500, 2200);
        // A 1500-wide box must tile into several wave glyphs but not an unbounded number of them.
        const size_t glyphs = linesWithOpcode(record(h), QStringLiteral("DT")).size();
        EXPECT_GT(glyphs, 2u);
        EXPECT_LT(glyphs, 100u);
        // Widths or heights in the billions must still yield a capped glyph count instead of
        // looping for a very long time.
        Record huge = mark(QStringLiteral(">BLX1"), 0, 0, 1e9f, 200);
        EXPECT_LE(linesWithOpcode(record(huge), QStringLiteral("DT")).size(), 5000u);
        Record tall = mark(QStringLiteral(">BLX2"), 0, 0, 200, 1e9f);
        EXPECT_LE(linesWithOpcode(record(tall), QStringLiteral("DT")).size(), 5000u);
    }

    TEST(Marks, UnknownKeywordIsDrawnAsText)
    {
        Record r = mark(QStringLiteral(">nothing"));
        const auto lines = linesWithOpcode(record(r), QStringLiteral("DT"));
        QString shown;
        // The text may come out split over several DT lines, so the pieces are joined before
        // comparing.
        for (const QStringList& l : lines)
            shown += l[1];
        EXPECT_EQ(shown, QStringLiteral(">nothing"));
    }

    TEST(Lyrics, WordsWithNoNotesAboveReadAsAPlainSentence)
    {
        // A verse with no notation line above it on the page (none laid out before it), or with
        // alignment off: the "/" note placeholders, "<H>"/"<S>" and grave accents are not shown.
        for (const bool align : { true, false }) {
            // The grave accent between "tle" and "star" is expected to be shown as a space, and
            // U+FF0F is the full-width form of the slash placeholder.
            Record r = mark(QStringLiteral("Twin- kle / twin- kle <H>lit-<S> tle`star \uFF0F"));
            // There is no `MarksEnv` with voices, so no note positions exist to align the
            // syllables to.
            r.t = LayerWord;
            DrawContext dc;
            dc.settings.wsAutoAlign = align;
            dc.startRecording();
            TxtToPic2(dc, r, {});
            QString shown;
            for (const QStringList& l : linesWithOpcode(dc.stopRecording(), QStringLiteral("DT")))
                shown += l[1];
            EXPECT_FALSE(shown.contains(u'/')) << shown.toStdString();
            EXPECT_FALSE(shown.contains(u'\uFF0F')) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QLatin1String("<H>"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QLatin1String("Twin-"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QLatin1String("tle star"))) << shown.toStdString();
        }
    }

    TEST(Marks, GroupFrameOnScreenOnly)
    {
        Record g = mark(QStringLiteral("|-3|1|2|"));
        g.t = LayerGroup;
        EXPECT_EQ(linesWithOpcode(record(g), QStringLiteral("DL")).size(), 4u);
        // The same group record draws four lines on screen but nothing at all for a metafile
        // target.
        EXPECT_TRUE(record(g, {}, DrawTarget::Metafile).isEmpty());
    }

    TEST(Pictures, NamesStayInsideTheirFolders)
    {
        const QString prog = QStringLiteral("/opt/tunola");
        struct Case {
            const char* text;
            const char* file; // nullptr: refused
        } cases[] = {
            { ">img3flower.wmf", "/opt/tunola/wmf/flower.wmf" },
            { ">img3Animals\\cat.bmp", "/opt/tunola/wmf/Animals/cat.bmp" },
            { ">img2logo.png", "/opt/tunola/pic/logo.png" },
            { ">img1/home/me/x.png", "/home/me/x.png" }, // chosen by the user in the open dialog
            { ">img3../secret.bmp", nullptr },
            { ">img3Animals\\..\\..\\x.bmp", nullptr },
            { ">img2../../etc/passwd", nullptr },
            { ">img2/etc/passwd", nullptr },
            { ">img3C:\\Windows\\x.bmp", nullptr },
            { ">img3\\\\server\\share\\x.bmp", nullptr },
            { ">img3", nullptr },
        };
        for (const Case& c : cases) {
            // `img3` resolves under `wmf`, `img2` under `pic`, and `img1` takes the path exactly
            // as given. Backslashes become folder separators, and any name that climbs out, is
            // absolute outside `img1`, names a drive or share, or is empty gives no value.
            const auto f = pictureFile(prog, QString::fromLatin1(c.text));
            if (c.file)
                EXPECT_EQ(f.value_or(QStringLiteral("(refused)")), QString::fromLatin1(c.file)) << c.text;
            else
                EXPECT_FALSE(f.has_value()) << c.text << " -> " << f.value_or(QString()).toStdString();
        }
    }

    TEST(Pictures, RefusedNameDrawsNothing)
    {
        Record r = mark(QStringLiteral(">img3../../x.png"));
        // A refused name must leave the draw list empty, not draw a placeholder.
        EXPECT_TRUE(record(r).isEmpty());
    }

    TEST(Pictures, SnapToTheNoteUnlessPlacedFreely)
    {
        // The temporary folder stands as the program folder, and its `wmf` subfolder lets
        // `img3dot.png` resolve to the saved image.
        QTemporaryDir prog;
        QDir(prog.path()).mkpath(QStringLiteral("wmf"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(prog.filePath(QStringLiteral("wmf/dot.png"))));

        std::vector<VoicePlacement> voices(1);
        voices[0].top = 1000;
        voices[0].bandEnd = 1600;
        // Each note is an x position and a width, so the first spans 1000..1150, the second
        // 2000..2150 and the third 3000..3150.
        voices[0].notes = { { 1000, 150 }, { 2000, 150 }, { 3000, 150 } };
        MarksEnv env;
        env.voices = &voices;
        env.programFolder = prog.path();

        Record aligned = mark(QStringLiteral(">img3dot.png"), 2100, 1800, 2400, 2100);
        aligned.bak = QStringLiteral("DQY");
        // The 300-wide picture keeps its width and is centred on the note centre 2000 + 75 = 2075,
        // so it runs from 1925 to 2225. The DI left field then reads 1925.
        const QString list = record(aligned, env);
        EXPECT_FLOAT_EQ(aligned.x, 2075 - 150); // centred on the note at 2000 (width 150)
        EXPECT_FLOAT_EQ(aligned.w, 2075 + 150);
        const auto di = linesWithOpcode(list, QStringLiteral("DI"));
        ASSERT_EQ(di.size(), 1u);
        EXPECT_EQ(di[0][2], QStringLiteral("1925"));

        Record free = mark(QStringLiteral(">img3dot.png"), 2100, 1800, 2400, 2100);
        // With DQN the picture is placed freely and its box is left alone.
        free.bak = QStringLiteral("DQN");
        record(free, env);
        EXPECT_FLOAT_EQ(free.x, 2100);

        // The box 5000..5300 meets none of the note spans, so there is nothing to snap to.
        Record away = mark(QStringLiteral(">img3dot.png"), 5000, 1800, 5300, 2100);
        away.bak = QStringLiteral("DQY");
        record(away, env);
        EXPECT_FLOAT_EQ(away.x, 5000);

        Record wide = mark(QStringLiteral(">img3dot.png"), 2500, 1800, 3500, 2100); // holds the note at 3000
        wide.bak = QStringLiteral("DQY");
        record(wide, env);
        // The picture is 1000 wide and centred on 3075, so its left edge is 3075 − 500 = 2575.
        EXPECT_FLOAT_EQ(wide.x, 3075 - 500);
    }

    TEST(Marks, DynamicsLetters)
    {
        const char* names[] = { "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff" };
        // The eight names map in order to 'a' through 'h', and any other name gives no letter.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(dynamicLetter(QString::fromLatin1(names[i])), QChar(u'a' + i)) << names[i];
        EXPECT_FALSE(dynamicLetter(QStringLiteral("sfz")).has_value());
    }

    TEST(Marks, BracketsAndBracesAreDrawnInk)
    {
        Page page(300, 300);
        page.dc.surfaceFont = SurfaceFont { QStringLiteral("DejaVu Sans"), 16, false, false };
        page.dc.centreX = 0;
        page.dc.centreY = 0;
        // The test passes only when the finished page holds more than 200 inked pixels from these
        // two `printline` calls.
        printline(page.dc, 1500, 600, 600, 2400, 1, 1);
        printline(page.dc, 3000, 600, 600, 2400, 1, 2);
        EXPECT_GT(inkPixels(page.finish()), 200);
    }

    TEST(InsertCommands, PictureRecordKeepsTheAspectRatio)
    {
        QTemporaryDir dir;
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("wide.png"))));
        // The 40×20 image is expected to become a 240×120 box, which keeps its 2:1 ratio. Its tag
        // is set to DQY so that the inserted picture snaps to a note.
        const auto r = pictureRecord(dir.filePath(QStringLiteral("wide.png")), QStringLiteral("img3"),
            QStringLiteral("wide.png"), 1000, 2000, 16, QStringLiteral("DejaVu Sans"), 10, 0xff, 2);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->datap, QStringLiteral(">img3wide.png"));
        EXPECT_EQ(r->bak, QStringLiteral("DQY"));
        EXPECT_EQ(r->t, LayerMore);
        EXPECT_EQ(r->p, 2);
        EXPECT_FLOAT_EQ(r->w - r->x, 240);
        EXPECT_FLOAT_EQ(r->h - r->y, 120);
        // A file that cannot be read gives no record at all.
        EXPECT_FALSE(pictureRecord(dir.filePath(QStringLiteral("missing.png")), QStringLiteral("img1"),
            QStringLiteral("missing.png"), 0, 0, 16, QString(), 10, 0, 0)
                         .has_value());
    }

    TEST(InsertCommands, KeySignText)
    {
        EXPECT_EQ(keySignText(0), QStringLiteral("1=C"));
        EXPECT_EQ(keySignText(8), QStringLiteral("1=-F"));
        EXPECT_EQ(keySignText(15), QStringLiteral("1=.B"));
        KeySignDigit front { 5, true, false, false, true };
        KeySignDigit back { 1, false, false, true, false };
        EXPECT_EQ(keySignText(7, true, front, back), QStringLiteral(";1=FK?-:5=@81L"));
    }

    TEST(InsertCommands, SectionLabelsAreStoredEscapedAtTheirIndex)
    {
        SectionLabel s;
        s.label = QStringLiteral("1.");
        s.font = QStringLiteral("DejaVu Sans");
        // Fields are joined by "<|>": the label, six zeros, the font and then 8.
        EXPECT_EQ(sectionLabelText(s), QStringLiteral("1.<|>0<|>0<|>0<|>0<|>0<|>0<|>DejaVu Sans<|>8"));
        s.style = 2;
        EXPECT_TRUE(sectionLabelText(s).startsWith(QLatin1String("oo<|>")));
        EXPECT_TRUE(sectionLabelText(s).endsWith(QLatin1String("LFSS2<|>20")));

        // Item 3 of the comma list receives 21 semicolon slots, and the label goes into slot 1.
        // Inside it, the comma and semicolon are escaped as <&dh> and <&fh> so that they cannot
        // split the item or the slots.
        const QString exp = storeSectionLabel(QStringLiteral("0,"), 1, QStringLiteral("a,b;c"));
        const QStringList items = exp.split(u',');
        ASSERT_GE(items.size(), 4);
        const QStringList labels = items[3].split(u';');
        EXPECT_EQ(labels.size(), 21);
        EXPECT_EQ(labels[1], QStringLiteral("a<&dh>b<&fh>c"));
        EXPECT_EQ(items[0], QStringLiteral("0"));
    }

} // namespace
} // namespace tunola::test
