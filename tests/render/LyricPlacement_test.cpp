#include "JianPuLine_fixture.h"
#include "PageTestSupport.h"
#include "render/LyricSyllables.h"
#include "render/MarksRender.h"
#include "render/Primitives.h"
#include "render/TextLines.h"

#include <gtest/gtest.h>

namespace tunola::test {
namespace {

    const QString kLyricFont = QStringLiteral("DejaVu Sans");

    // A note line and a lyric line under it, laid out as a page lays them out: the note line first
    // (its widths follow the lyrics), then the lyrics on its note positions.
    struct Hymn {
        Hymn(const QString& notes, const QString& words, const QString& exp = newLyricExp())
        {
            note = testing::noteRecord(notes);
            lyric.t = LayerWord;
            lyric.x = 1440;
            lyric.y = 2200;
            lyric.w = 1440 + 9000;
            lyric.h = 2500;
            lyric.fn = kLyricFont;
            lyric.fs = 11;
            lyric.exp = exp;
            lyric.datap = words;
            settings.wsAutoAlign = true;
            settings.wordAutoWidth = true;
            LineEnv env;
            env.following = { &lyric };
            line = testing::renderToDrawList(note, env, settings);
            DrawContext dc;
            dc.settings = settings;
            MarksEnv marks;
            marks.voices = &line.result.voices;
            dc.startRecording();
            TxtToPic2(dc, lyric, marks);
            words_ = dc.stopRecording();
            for (const QStringList& t : linesWithOpcode(line.drawList, QStringLiteral("DT")))
                glyphs.push_back({ t[1], t[2].toDouble(), double(MeasureTextWidth(dc, note.fn, note.fs, t[1])) });
            for (const QStringList& t : linesWithOpcode(words_, QStringLiteral("DT"))) {
                const QString text = t[1];
                Text s { text, t[2].toDouble(), double(MeasureTextWidth(dc, kLyricFont, 11, text)) };
                if (text == u"-") {
                    hyphens.push_back(s);
                    continue;
                }
                syllables.push_back(s);
                // Whole syllables are centred, without their closing punctuation.
                centres.push_back(s.x + MeasureTextWidth(dc, kLyricFont, 11, withoutClosingMarks(text)) / 2.0);
            }
            extenders = linesWithOpcode(words_, QStringLiteral("DL"));
            hyphenWidth = MeasureTextWidth(dc, kLyricFont, 11, QStringLiteral("-"));
        }
        struct Text {
            QString text;
            double x = 0, width = 0;
            double centre() const { return x + width / 2; }
            double end() const { return x + width; }
        };
        Record note, lyric;
        DocSettings settings;
        testing::Drawn line;
        QString words_;
        std::vector<Text> glyphs; // the note glyphs, one per note position
        std::vector<Text> syllables, hyphens;
        std::vector<double> centres; // of each syllable's centred part
        std::vector<QStringList> extenders;
        double hyphenWidth = 0;
    };

    TEST(LyricPlacement, EverySyllableStandsUnderTheNoteThatStartsIt)
    {
        struct Case {
            const char16_t* notes;
            const char16_t* words;
            std::vector<int> at; // note position of each drawn syllable
        } cases[] = {
            { u"1 1 5 5 /6 6 5 : /4 4 3 3 /2 2 1 : \"",
                u"Twin-kle twin-kle lit-tle star, how I won-der what you are",
                { 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14 } },
            // A rest and a tie in the line.
            { u"1 1 5 0 /6 6 Z5 V5 /4 4 3 3 /2 2 1 : \"", u"Twin-kle twin-kle lit-tle star, how I won-der what you are",
                { 0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14 } },
        };
        for (const Case& c : cases) {
            const Hymn h(QString::fromUtf16(c.notes), QString::fromUtf16(c.words));
            ASSERT_EQ(h.glyphs.size(), 16u);
            ASSERT_EQ(h.syllables.size(), c.at.size()) << h.words_.toStdString();
            for (size_t k = 0; k < c.at.size(); ++k)
                EXPECT_NEAR(h.centres[k], h.glyphs[size_t(c.at[k])].centre(), 1.0)
                    << h.syllables[k].text.toStdString() << " under note " << c.at[k];
            // Neighbouring syllables never touch: a hyphen's width of air at least.
            for (size_t k = 0; k + 1 < h.syllables.size(); ++k)
                EXPECT_GE(h.syllables[k + 1].x - h.syllables[k].end(), h.hyphenWidth - 1.0)
                    << h.syllables[k].text.toStdString() << " / " << h.syllables[k + 1].text.toStdString();
            // One hyphen in each of the four hyphenated words, centred in its gap.
            ASSERT_EQ(h.hyphens.size(), 4u);
            size_t hy = 0;
            for (size_t k = 0; k + 1 < h.syllables.size(); ++k) {
                const QString& t = h.syllables[k].text;
                if (t != u"Twin" && t != u"twin" && t != u"lit" && t != u"won")
                    continue;
                ASSERT_LT(hy, h.hyphens.size());
                const double middle = (h.syllables[k].end() + h.syllables[k + 1].x) / 2;
                EXPECT_NEAR(h.hyphens[hy++].centre(), middle, 1.0) << t.toStdString();
            }
        }
    }

    TEST(LyricPlacement, ExtenderRunsToTheLastHeldNoteAndVerseNumbersLineUp)
    {
        const Hymn h(QStringLiteral("1 2 Z3 : /V3 : 0 5 \""), QStringLiteral("1. a / b_ c\r\n12. long-er b c"));
        ASSERT_EQ(h.glyphs.size(), 8u);
        // "b" holds over the dash, the tie and the next dash; the rest stops it.
        ASSERT_EQ(h.extenders.size(), 1u);
        const QStringList& line = h.extenders[0];
        const auto b = std::find_if(h.syllables.begin(), h.syllables.end(), [](const Hymn::Text& t) { return t.text == u"b"; });
        ASSERT_NE(b, h.syllables.end());
        EXPECT_GT(line[1].toDouble(), b->end());
        EXPECT_NEAR(line[3].toDouble(), h.glyphs[5].end(), 1.0);
        // "c" goes to the note after the rest in both verses.
        EXPECT_NEAR(h.centres.back(), h.glyphs[7].centre(), 1.0);
        // The numbers end at one place, left of the first syllables.
        const auto one = std::find_if(h.syllables.begin(), h.syllables.end(), [](const Hymn::Text& t) { return t.text == u"1."; });
        const auto twelve = std::find_if(h.syllables.begin(), h.syllables.end(), [](const Hymn::Text& t) { return t.text == u"12."; });
        ASSERT_NE(one, h.syllables.end());
        ASSERT_NE(twelve, h.syllables.end());
        EXPECT_NEAR(one->end(), twelve->end(), 1.0);
        const auto longer = std::find_if(h.syllables.begin(), h.syllables.end(), [](const Hymn::Text& t) { return t.text == u"long"; });
        ASSERT_NE(longer, h.syllables.end());
        EXPECT_LT(twelve->end(), longer->x);
        EXPECT_LT(one->end(), std::find_if(h.syllables.begin(), h.syllables.end(), [](const Hymn::Text& t) { return t.text == u"a"; })->x);
    }

    TEST(LyricPlacement, AnOlderLineKeepsASyllableForEveryNote)
    {
        // Without the marker a syllable goes to every note position, dashes included, drawn as before.
        const Hymn h(QStringLiteral("1 : 2 3"), QStringLiteral("a b c"), QStringLiteral("1,"));
        ASSERT_EQ(h.syllables.size(), 3u);
        EXPECT_NEAR(h.centres[1], h.glyphs[1].centre(), 1.0);
        EXPECT_TRUE(h.hyphens.empty());
        EXPECT_TRUE(h.extenders.empty());
    }

} // namespace
} // namespace tunola::test
