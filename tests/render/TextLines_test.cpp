/*
 * Tests for the text renderer: splitting lines into tokens, filling the page placeholder, drawing
 * lyric and title records with TxtToPic2, and placing and inserting page numbers. A drawing test
 * records a DrawContext, draws one Record with a MarksEnv, and keeps only the recorded lines with
 * opcode "DT". In each line, field 1 is the drawn text, field 2 its x and field 3 its y; other
 * fields are compared by index. The tests show that a Record's w and h are its right and bottom
 * edges, not a width and height. Lyric tests share LyricFixture, whose one voice has three notes
 * for syllables to align to.
 */
#include "PageTestSupport.h"
#include "render/MarksRender.h"
#include "render/Primitives.h"
#include "render/TextLines.h"

namespace tunola::test {
namespace {

    // Joins each token's prefix and text with '^' so an expected token fits in one string: "(^你"
    // is prefix "(" with text "你", and "^x" has an empty prefix.
    QStringList texts(const std::vector<TextToken>& tokens)
    {
        QStringList out;
        for (const TextToken& t : tokens)
            out << t.prefix + QLatin1Char('^') + t.text;
        return out;
    }

    TEST(TextLines, Tokens)
    {
        // The lyric and vertical flags are passed unchanged to tokenizeLine.
        struct Case {
            const char16_t* line;
            bool lyric;
            bool vertical;
            QStringList tokens; // prefix ^ text
        } cases[] = {
            { u"你好，世界。", false, false, { "^你", "^好，", "^世", "^界。" } },
            { u"hello world", false, false, { "^hello", "^ ", "^world" } },
            { u"|ab cd|x", false, false, { "^ab cd", "^x" } },
            { u"(你好", true, false, { "(^你", "^好" } },
            { u"(你好", false, false, { "^(", "^你", "^好" } }, // not a lyric: "(" is a word of its own
            { u"“春天”来了", true, false, { "“^春", "^天”", "^来", "^了" } },
            { u"nǐ hǎo", true, false, { "^nǐ", "^ ", "^hǎo" } },
            { u"ǎi", true, false, { "^ǎi" } }, // a pinyin vowel starts a word
            { u"一/二", true, false, { "^一", "^/", "^二" } },
            { u"<H>一<S>二", true, false, { "^<H>", "^一", "^<S>", "^二" } },
            { u"你，", false, true, { "^你", "^，" } }, // vertical: no closing marks attached
            { u"a/b", false, false, { "^a", "^/", "^b" } },
        };
        for (const Case& c : cases) {
            const QString line = QString::fromUtf16(c.line);
            // Streaming the line makes a failing case name its input.
            EXPECT_EQ(texts(tokenizeLine(line, c.lyric, c.vertical)), c.tokens) << line.toStdString();
        }
    }

    TEST(TextLines, PagePlaceholder)
    {
        // In these cases the number is page plus startPage (2 + 1 = 3, 0 + 5 = 5), and every
        // %page% is replaced. Text without the placeholder comes back unchanged.
        EXPECT_EQ(fillPageNumber(QStringLiteral("- %page% -"), 2, 1), QStringLiteral("- 3 -"));
        EXPECT_EQ(fillPageNumber(QStringLiteral("%page%/%page%"), 0, 5), QStringLiteral("5/5"));
        EXPECT_EQ(fillPageNumber(QStringLiteral("p"), 0, 5), QStringLiteral("p"));
    }

    // Lyric records under a voice of three notes.
    struct LyricFixture {
        // One voice with notes at x 1000, 2000 and 3000, each 150 wide, so note n is centred at
        // 1075 + 1000n.
        LyricFixture()
        {
            voices.resize(1);
            voices[0].top = 1000;
            voices[0].bandEnd = 1400;
            voices[0].notes = { { 1000, 150 }, { 2000, 150 }, { 3000, 150 } };
            env.voices = &voices;
            // Alignment to notes is on; WithoutAlignmentTheyAreText turns it off to compare.
            dc.settings.wsAutoAlign = true;
        }
        // A word-layer box running from x 500 to 6000 and from y 1500 to 1800. exp defaults to
        // "0,".
        Record lyric(const QString& text, const QString& exp = QStringLiteral("0,"))
        {
            Record r;
            r.t = LayerWord;
            r.x = 500;
            r.y = 1500;
            r.w = 6000;
            r.h = 1800;
            r.fn = QStringLiteral("DejaVu Sans");
            r.fs = 12;
            r.exp = exp;
            r.datap = text;
            return r;
        }
        std::vector<QStringList> draw(Record& r)
        {
            // Only the calls made during this TxtToPic2 are recorded, so the fixture can draw more
            // than once.
            dc.startRecording();
            TxtToPic2(dc, r, env);
            return linesWithOpcode(dc.stopRecording(), QStringLiteral("DT"));
        }
        // The x at which a syllable whose first character is `first` centres on note n.
        double centred(int n, const QString& first)
        {
            // For note 2 and a glyph of width g this is 3000 + 75 - g/2.
            return voices[0].notes[n].x + voices[0].notes[n].width / 2
                - MeasureTextWidth(dc, QStringLiteral("DejaVu Sans"), 12, first) / 2.0;
        }
        std::vector<VoicePlacement> voices;
        MarksEnv env;
        DrawContext dc;
    };

    TEST(Lyrics, MoreSyllablesThanNotesDrawOnlyAsManyAsNotes)
    {
        LyricFixture f;
        Record r = f.lyric(QStringLiteral("一二三四五"));
        const auto lines = f.draw(r);
        // Five syllables but three notes give three drawn lines, and the third syllable sits on
        // the last note.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2][1], QStringLiteral("三"));
        EXPECT_NEAR(lines[2][2].toDouble(), f.centred(2, QStringLiteral("三")), 0.01);
        // The box shrinks to the notes: from the first note's x (1000) to the last note's right
        // edge (3000 + 150 = 3150).
        EXPECT_FLOAT_EQ(r.x, 1000); // the box follows the notes
        EXPECT_FLOAT_EQ(r.w, 3150);
    }

    TEST(Lyrics, SlashHoldsANoteAndSpaceDoesNot)
    {
        LyricFixture f;
        // The space takes no note and joins 一, and the slash uses note 1 without being drawn, so 三
        // lands on note 2.
        Record r = f.lyric(QStringLiteral("一 / 三"));
        const auto lines = f.draw(r);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0][1], QStringLiteral("一 ")); // the space stays with the character before it
        EXPECT_EQ(lines[1][1], QStringLiteral("三"));
        EXPECT_NEAR(lines[1][2].toDouble(), f.centred(2, QStringLiteral("三")), 0.01);
    }

    TEST(Lyrics, TwoVersesUnderTheSameNotes)
    {
        LyricFixture f;
        // After CRLF the second verse starts again at note 0, lower than the first by more than
        // 100.
        Record r = f.lyric(QStringLiteral("一二\r\n三四"));
        const auto lines = f.draw(r);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_NEAR(lines[2][2].toDouble(), f.centred(0, QStringLiteral("三")), 0.01);
        const double y1 = lines[0][3].toDouble(), y2 = lines[2][3].toDouble();
        EXPECT_EQ(y1, 1500);
        EXPECT_GT(y2, y1 + 100);
        EXPECT_GT(r.h, y2); // the box grows to the second verse
    }

    TEST(Lyrics, HiddenSyllablesStillTakeTheirNotes)
    {
        LyricFixture f;
        // The hidden 一 draws nothing but still uses note 0, so 二 centres on note 1.
        Record r = f.lyric(QStringLiteral("<H>一<S>二三"));
        const auto lines = f.draw(r);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0][1], QStringLiteral("二"));
        EXPECT_NEAR(lines[0][2].toDouble(), f.centred(1, QStringLiteral("二")), 0.01);
    }

    TEST(Lyrics, WordsCentreOnTheirFirstLetterOrWhole)
    {
        LyricFixture f;
        // With "0," a word centres on its first letter. With "1," the whole word is centred,
        // except the trailing comma.
        Record first = f.lyric(QStringLiteral("love,"));
        auto lines = f.draw(first);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0][2].toDouble(), f.centred(0, QStringLiteral("l")), 0.01);
        Record whole = f.lyric(QStringLiteral("love,"), QStringLiteral("1,"));
        lines = f.draw(whole);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0][2].toDouble(), f.centred(0, QStringLiteral("love")), 0.01); // comma not centred
        // The opening bracket is drawn in the same line but hangs left by its own width, so 一
        // stays centred on the note.
        Record opened = f.lyric(QStringLiteral("(一"));
        lines = f.draw(opened);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][1], QStringLiteral("(一"));
        EXPECT_NEAR(lines[0][2].toDouble(),
            f.centred(0, QStringLiteral("一"))
                - MeasureTextWidth(f.dc, QStringLiteral("DejaVu Sans"), 12, QStringLiteral("(")),
            0.01);
    }

    TEST(Lyrics, WithoutAlignmentTheyAreText)
    {
        LyricFixture f;
        // Without alignment all five syllables are drawn from the box's left edge, and the box is
        // not moved.
        f.dc.settings.wsAutoAlign = false;
        Record r = f.lyric(QStringLiteral("一二三四五"));
        const auto lines = f.draw(r);
        EXPECT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0][2].toDouble(), 500);
        EXPECT_FLOAT_EQ(r.x, 500);
    }

    // A title-layer box running from x 1000 to 7000 and from y 1000 to 1300.
    Record text(const QString& datap, const QString& exp)
    {
        Record r;
        r.t = LayerTitle;
        r.x = 1000;
        r.y = 1000;
        r.w = 7000;
        r.h = 1300;
        r.fn = QStringLiteral("DejaVu Sans");
        r.fs = 12;
        r.datap = datap;
        r.exp = exp;
        return r;
    }

    // Uses a fresh context and environment with no voices. page and startPage feed the %page%
    // placeholder.
    std::vector<QStringList> drawText(Record& r, int page = 0, int startPage = 1)
    {
        DrawContext dc;
        MarksEnv env;
        env.page = page;
        env.startPage = startPage;
        dc.startRecording();
        TxtToPic2(dc, r, env);
        return linesWithOpcode(dc.stopRecording(), QStringLiteral("DT"));
    }

    TEST(Text, JustifiedSpreadsTokensOverTheBox)
    {
        // A single justified token stays at the left edge.
        Record single = text(QStringLiteral("Title"), QStringLiteral("1,"));
        auto lines = drawText(single);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][2].toDouble(), 1000);

        // Three justified tokens are spread so the last one ends at the right edge, 7000.
        Record spread = text(QStringLiteral("一二三"), QStringLiteral("1,"));
        lines = drawText(spread);
        ASSERT_EQ(lines.size(), 3u);
        DrawContext dc;
        const double last = MeasureTextWidth(dc, QStringLiteral("DejaVu Sans"), 12, QStringLiteral("三"));
        EXPECT_NEAR(lines[2][2].toDouble() + last, 7000, 0.5); // the last token ends at the box's right

        // Without justification the three tokens stay packed near the left edge.
        Record plain = text(QStringLiteral("一二三"), QStringLiteral("0,"));
        lines = drawText(plain);
        EXPECT_LT(lines[2][2].toDouble(), 2000);
    }

    TEST(Text, PageNumberWithStartPageAndLinesPerSizeAndGap)
    {
        Record ym = text(QStringLiteral("%page%"), QStringLiteral("0,"));
        auto lines = drawText(ym, 2, 1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][1], QStringLiteral("3"));

        // The fifth exp field gives one size per line (20 and 8, shown as field 7), and the sixth
        // field gives a gap of 10.
        Record two = text(QStringLiteral("A\r\nB"), QStringLiteral("0,,,,20|8,10|,"));
        lines = drawText(two);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0][7], QStringLiteral("20"));
        EXPECT_EQ(lines[1][7], QStringLiteral("8"));
        DrawContext dc;
        const double h20
            = measureTextPixels(dc, QStringLiteral("1"), QStringLiteral("DejaVu Sans"), 20).height() * 15;
        // The second line starts below the first line's 20-point height, in units of 15 per pixel,
        // plus a 10-pixel gap of 150.
        EXPECT_NEAR(lines[1][3].toDouble(), 1000 + h20 + 150, 0.5); // 10 pixels of gap
    }

    TEST(Text, VerticalLineTurnsEachToken)
    {
        // "ShuJianPu" in the ninth exp field turns every token, which field 10 shows as "1" on
        // each line.
        Record r = text(QStringLiteral("一二"), QStringLiteral("0,,,,,,,,ShuJianPu"));
        const auto lines = drawText(r);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0][10], QStringLiteral("1"));
        EXPECT_EQ(lines[1][10], QStringLiteral("1"));
    }

    TEST(Text, LineTitleStandsLeftOfTheRecord)
    {
        // The seventh exp field holds a line title whose parts are split by backslashes. Here %RN%
        // becomes 1 and the title is drawn left of the box at x 1000. Without the TTShow part the
        // title is not drawn.
        Record r = text(QStringLiteral("Body"), QStringLiteral("0,,,,,,Voice %RN%\\\\9\\TTShow\\0\\0,"));
        const auto lines = drawText(r);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0][1], QStringLiteral("Voice 1"));
        EXPECT_LT(lines[0][2].toDouble(), 1000);
        Record hidden = text(QStringLiteral("Body"), QStringLiteral("0,,,,,,Voice\\\\9\\\\0\\0,"));
        EXPECT_EQ(drawText(hidden).size(), 1u);
    }

    // Damaged or hostile record texts and parameters draw what they can and never fail.
    TEST(Text, HostileTextsAndParameters)
    {
        // Damaged inputs: stray bars, an unclosed tag, a lone surrogate, blank lines, bare and
        // partial ">" commands, and tab and NUL characters.
        const QString texts[] = { QStringLiteral("|"), QStringLiteral("||a|"), QStringLiteral("<H"),
            QStringLiteral("(((("), QStringLiteral("%page%%page%"),
            QString(QChar(0xD800)) + QStringLiteral("x"), QStringLiteral("\r\n\r\n"), QStringLiteral(">"),
            QStringLiteral(">img"), QStringLiteral(">img3"), QStringLiteral(">zhixian9"),
            QStringLiteral(">BLX1\r\n>BLX2"), QStringLiteral("a\tb\u0000c") };
        // Damaged parameters: an empty exp, justification, non-numeric, negative, huge and NaN
        // values, and a long run of empty fields.
        const QString exps[]
            = { QString(), QStringLiteral("1,"), QStringLiteral("0,,x,,-5|abc|1e9,nan|-3,,,,ShuJianPu|"),
                  QStringLiteral(",,,,,,,,,,,,,,,,,,,,,,,,,") };
        LyricFixture f;
        for (int layer : { 0, 2, 3, 4 }) {
            for (const QString& t : texts) {
                for (const QString& e : exps) {
                    Record r = f.lyric(t, e);
                    r.t = int16_t(layer);
                    // A zero-width box. The only check is that drawing never leaves the bottom
                    // edge above the top.
                    r.w = r.x; // an empty box
                    f.draw(r);
                    EXPECT_GE(r.h, r.y) << t.toStdString() << " / " << e.toStdString();
                }
            }
        }
    }

    TEST(PageNumbers, PlacedByAnchorAndNeverForPagesNumberedZeroOrLess)
    {
        PageNumberSettings s;
        s.text = QStringLiteral("%page%");
        // With startPage -1, pages 0 and 1 would carry -1 and 0 and are skipped, so of five pages
        // only 2, 3 and 4 get a number.
        s.startPage = -1; // pages 0 and 1 carry -1 and 0
        s.odd = { 2, 1, 400, 1000 }; // bottom, centre
        s.even = { 0, 2, 700, 50 }; // top, right
        const auto measure = [](const QString&) { return QSizeF(10, 20); };
        const auto placed = placePageNumbers(s, 5, measure);
        ASSERT_EQ(placed.size(), 3u);
        EXPECT_EQ(placed[0].page, 2); // number 1: odd
        // The measured width of 10 pixels is 150 units, and centring takes off half of it, 75. The
        // bottom anchor takes off the full height, 20 × 15 = 300.
        EXPECT_DOUBLE_EQ(placed[0].x, 400 * 15 + 1 - 75);
        EXPECT_DOUBLE_EQ(placed[0].y, 1000 * 15 + 1 - 300);
        EXPECT_EQ(placed[1].page, 3); // number 2: even
        // The right anchor takes off the full width, 150, and the top anchor takes nothing off y.
        EXPECT_DOUBLE_EQ(placed[1].x, 700 * 15 + 1 - 150);
        EXPECT_DOUBLE_EQ(placed[1].y, 50 * 15 + 1);
        // On a 12000 × 16000 page, the bottom-centre anchor is at x = 12000 / 2 / 15 = 400 and y =
        // 95% of the height over 15.
        const QPointF a = pageNumberAnchorPoint(2, 1, 12000, 16000);
        EXPECT_DOUBLE_EQ(a.x(), 400);
        EXPECT_DOUBLE_EQ(a.y(), 16000 * 0.95 / 15);
    }

    TEST(PageNumbers, InsertReplacesTheRecordsOfEveryPage)
    {
        PageDocument d;
        d.add(LayerNote, 2, 1000, 1000, 5000, 1400, QStringLiteral("1/"), QStringLiteral("0,"), true);
        d.add(LayerTitle, 0, 1000, 1000, 5000, 1400, QStringLiteral("old"), QStringLiteral("0,"), false,
            QStringLiteral("YM"));
        PageNumberSettings s;
        s.font = QStringLiteral("DejaVu Sans");
        s.text = QStringLiteral("- %page% -");
        s.startPage = 1;
        s.odd = s.even = { 2, 1, 400, 1000 };
        const auto measure = [](const QString&) { return QSizeF(30, 16); };
        // Inserting twice gives the same count, and afterwards only three page-number records
        // exist, so both the old "old" record and the first round were replaced.
        EXPECT_EQ(insertPageNumbers(*d.doc, s, measure), 3);
        EXPECT_EQ(insertPageNumbers(*d.doc, s, measure), 3);
        clsDB& db = d.doc->tempdata();
        // Each stored record keeps the unfilled template and layer 0.
        ASSERT_TRUE(db.select(Selection::pageNumbers()));
        EXPECT_EQ(db.RecordCount(), 3);
        for (; !db.isEOF(); db.MoveNext()) {
            EXPECT_EQ(db.fieldText(QStringLiteral("datap")), QStringLiteral("- %page% -"));
            EXPECT_EQ(db.fieldInt(QStringLiteral("t")), 0);
        }
    }

} // namespace
} // namespace tunola::test
