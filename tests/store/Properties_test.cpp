// Document properties: paper matching, size boxes, the title block written and read back.
#include "store_fixture.h"

#include "store/DocSettings.h"
#include "store/Properties.h"
#include "store/ScoreText.h"
#include "support/TestPaths.h"

#include <QFile>

#include <QHash>
#include <gtest/gtest.h>
#include <map>

namespace tunola::test {
namespace {

    // Answers the translation lookups: the two keys below get their texts, any other key comes
    // back as itself. The paper list mixes good entries with an empty one and one with too few
    // fields.
    QString lang(const QString& key)
    {
        static const QHash<QString, QString> texts {
            { QStringLiteral("Cfg_Papers"), QStringLiteral("A4:210:297|A3:297:420||bad:1|B5:176:250:x:y|") },
            { QStringLiteral("Msg_Customize"), QStringLiteral("Custom") },
        };
        return texts.value(key, key);
    }

    // Three font names and a colour; the title record takes the first name and the colour.
    const TitleFonts kFonts { QStringLiteral("Serif"), QStringLiteral("Sans"), QStringLiteral("Serif"),
        0x112233 };

    // Writes the size straight into the header row, then loaddata makes the Document read it
    // again. Units run at about 56.7 per millimetre: 11907 by 16840 is 210 by 297 mm.
    void setPage(Document& doc, float w, float h)
    {
        doc.tempdata().select(Selection::header());
        doc.tempdata().setField(QStringLiteral("picw"), w);
        doc.tempdata().setField(QStringLiteral("pich"), h);
        doc.tempdata().Update();
        doc.loaddata();
    }

    // The title-block records by item name.
    QHash<QString, Record> titleBlock(Document& doc)
    {
        QHash<QString, Record> out;
        if (doc.tempdata().select(Selection::titleRecords()))
            for (; !doc.tempdata().isEOF(); doc.tempdata().MoveNext()) {
                const Record r = doc.tempdata().current();
                // The key is the third comma-separated field of bak: JJ0,BT,title gives title. A
                // later record with the same key replaces the earlier one in the hash.
                out.insert(r.bak.section(u',', 2, 2), r);
            }
        return out;
    }

    PropertiesForm filledForm(Document& doc)
    {
        // Starts from what the document holds, so fields not set below, such as paper and boxes,
        // keep the document's values.
        PropertiesForm f = readProperties(doc, lang);
        f.title = QStringLiteral("Spring");
        f.subtitle = QStringLiteral("for choir");
        f.style = QStringLiteral("Lively");
        f.author = QStringLiteral("Words: A\r\nMusic: B");
        f.speedWords = QStringLiteral("brisk");
        f.speed = QStringLiteral("96");
        // Index into speedGlyphs; glyph 2 writes the speed as k =96.
        f.speedGlyph = 2;
        f.key = 5; // bE
        f.numerator = 5; // 6
        f.denominator = 2; // 8
        return f;
    }

    TEST(Paper, MatchesInEitherOrientation)
    {
        // paperList drops the empty entry and bad:1, which has too few fields, and keeps B5 with
        // its two extra fields.
        const QStringList papers = paperList(lang(QStringLiteral("Cfg_Papers")));
        ASSERT_EQ(papers,
            (QStringList { QStringLiteral("A4:210:297"), QStringLiteral("A3:297:420"),
                QStringLiteral("B5:176:250:x:y") }));
        struct Case {
            int w, h, expected;
        };
        // Orientation is ignored when matching: 297 by 210 still matches A4 and 250 by 176 matches
        // B5; a size that matches nothing gives -1.
        for (const Case& c : { Case { 210, 297, 0 }, Case { 297, 210, 0 }, Case { 420, 297, 1 },
                 Case { 250, 176, 2 }, Case { 100, 297, -1 } })
            EXPECT_EQ(matchPaper(papers, c.w, c.h), c.expected) << c.w << "x" << c.h;

        // Upright, the short side is paired with the fourth field and the long side with the
        // fifth; lying down swaps the sides, and A4, with no extra fields, leaves the text after
        // the colon empty.
        EXPECT_EQ(
            paperBoxes(papers[2], true), std::make_pair(QStringLiteral("176:x"), QStringLiteral("250:y")));
        EXPECT_EQ(
            paperBoxes(papers[0], false), std::make_pair(QStringLiteral("297:"), QStringLiteral("210:")));
        // Only the number before the colon counts; a text that is no number gives an empty
        // optional.
        EXPECT_EQ(boxMillimetres(QStringLiteral("180:170")), 180.0);
        EXPECT_EQ(boxMillimetres(QStringLiteral("210:")), 210.0);
        EXPECT_FALSE(boxMillimetres(QStringLiteral("wide")));
    }

    TEST(Paper, FormFollowsThePageAndItsOrientation)
    {
        TempDocument t;
        setPage(t.doc(), 11907, 16840); // 210 x 297 mm
        PropertiesForm f = readProperties(t.doc(), lang);
        EXPECT_EQ(f.paper, 0);
        EXPECT_TRUE(f.vertical);
        EXPECT_EQ(f.widthBox, QStringLiteral("210:"));
        EXPECT_EQ(f.papers.last(), QStringLiteral("Custom"));

        // The same paper turned sideways still matches A4, now with vertical false and the boxes
        // swapped.
        setPage(t.doc(), 16840, 11907);
        f = readProperties(t.doc(), lang);
        EXPECT_EQ(f.paper, 0);
        EXPECT_FALSE(f.vertical);
        EXPECT_EQ(f.widthBox, QStringLiteral("297:"));
        EXPECT_EQ(f.heightBox, QStringLiteral("210:"));
        // setOrientation swaps the boxes back, and choosePaper then fills them from the chosen
        // paper in the current orientation: A3 upright gives a 420 height.
        setOrientation(f, true);
        EXPECT_EQ(f.widthBox, QStringLiteral("210:"));
        choosePaper(f, 1);
        EXPECT_EQ(f.heightBox, QStringLiteral("420:"));
        f.widthBox = QStringLiteral("5");
        // The custom entry is the last one in the list.
        choosePaper(f, static_cast<int>(f.papers.size()) - 1);
        EXPECT_EQ(f.widthBox, QStringLiteral("5")) << "the custom entry keeps the boxes";

        // 5670 by 5670 is 100 mm square and matches no paper, so the custom entry is chosen and
        // the box holds the bare size without a colon.
        setPage(t.doc(), 5670, 5670);
        f = readProperties(t.doc(), lang);
        EXPECT_EQ(f.paper, f.papers.size() - 1);
        EXPECT_EQ(f.widthBox, QStringLiteral("100"));
    }

    TEST(Properties, ApplyWritesHeaderPageSizeAndTitleBlock)
    {
        TempDocument t;
        Document& doc = t.doc();
        PropertiesForm f = filledForm(doc);
        // Only the number before the colon counts: 180 mm by 250 mm become 10206 by 14175 units at
        // 56.7 per millimetre.
        f.widthBox = QStringLiteral("180:170");
        f.heightBox = QStringLiteral("250");
        int snapshots = 0;
        doc.settings().autoBraces = false; // switched in the window, saved after it closes
        // The callback runs once for a successful apply; the refusal test shows it does not run at
        // all when the form is refused.
        ASSERT_TRUE(applyProperties(doc, f, kFonts, [&] { ++snapshots; }).ok);
        EXPECT_EQ(snapshots, 1);
        EXPECT_FALSE(doc.settings().autoBraces);
        EXPECT_FLOAT_EQ(doc.picw(), 10206);
        EXPECT_FLOAT_EQ(doc.pich(), 14175);
        EXPECT_FLOAT_EQ(doc.settings().frameLeft, 1021); // margins reset from the new size
        EXPECT_EQ(doc.title(), QStringLiteral("Spring"));

        clsDB& db = doc.tempdata();
        ASSERT_TRUE(db.select(Selection::header()));
        EXPECT_EQ(db.fieldText(QStringLiteral("name")),
            QStringLiteral("Spring\r\nfor choir\r\nLively\r\nk \r\nbrisk\r\n"));
        EXPECT_EQ(db.fieldInt(QStringLiteral("jiepai")), 52);
        EXPECT_EQ(db.fieldInt(QStringLiteral("diao")), 5);
        EXPECT_EQ(db.fieldInt(QStringLiteral("speed")), 96);

        const auto block = titleBlock(doc);
        ASSERT_EQ(block.size(), 7);
        const DocSettings& s = doc.settings();
        // The title sits 150 units below the frame top, the subtitle 720 lower and the style 460
        // below that; the key line shares the subtitle's y and the author sits 100 above the
        // style.
        const float titleTop = s.frameTop + 150;
        const Record title = block.value(QStringLiteral("title"));
        EXPECT_EQ(title.fn, QStringLiteral("Serif"));
        EXPECT_EQ(title.fs, 20);
        EXPECT_EQ(title.exp, QStringLiteral("1,1,"));
        EXPECT_EQ(title.fc, 0x112233);
        EXPECT_FALSE(title.note);
        EXPECT_EQ(title.t, 0);
        EXPECT_EQ(title.p, 0);
        EXPECT_FLOAT_EQ(title.y, titleTop);
        EXPECT_GE(title.width(), 3000);
        // The title is centred on the page to within half a unit.
        EXPECT_NEAR(title.x + title.width() / 2, doc.picw() / 2, 0.5);
        EXPECT_FLOAT_EQ(block.value(QStringLiteral("subtitle")).y, titleTop + 720);
        const float styleTop = titleTop + 720 + 460;
        EXPECT_FLOAT_EQ(block.value(QStringLiteral("style")).y, styleTop);

        const Record dpai = block.value(QStringLiteral("dpai"));
        EXPECT_EQ(dpai.datap, QStringLiteral("1=>E   jc"));
        EXPECT_EQ(dpai.fn, QStringLiteral("LFss"));
        EXPECT_EQ(dpai.fs, 13);
        EXPECT_EQ(dpai.exp, QStringLiteral("0,1,"));
        EXPECT_FLOAT_EQ(dpai.x, s.frameLeft + 200);
        EXPECT_FLOAT_EQ(dpai.y, styleTop - 460);

        const Record author = block.value(QStringLiteral("copyright"));
        // w is compared as a right edge: the author box ends 350 units short of frameRight.
        EXPECT_FLOAT_EQ(author.w, s.frameRight - 350);
        EXPECT_FLOAT_EQ(author.y, styleTop - 100);

        // The tempo line under the key and time: the words, then the metronome value after them.
        const Record words = block.value(QStringLiteral("speedstr"));
        EXPECT_FLOAT_EQ(words.x, s.frameLeft + 200);
        EXPECT_GT(words.y, dpai.y + 200);
        EXPECT_LT(words.y, styleTop);
        EXPECT_EQ(words.fs, 10);
        const Record speed = block.value(QStringLiteral("speed"));
        // k is the text of glyph 2, followed by = and the speed.
        EXPECT_EQ(speed.datap, QStringLiteral("k =96"));
        EXPECT_EQ(speed.fn, QStringLiteral("LFSS2"));
        // The value starts to the right of where the words end.
        EXPECT_GT(speed.x, words.w);
        EXPECT_FLOAT_EQ(speed.y, words.y);

        // Read back: the flat key and 6/8 come back from the title block.
        const PropertiesForm back = readProperties(doc, lang);
        EXPECT_EQ(back.key, 5);
        EXPECT_EQ(keyNames()[back.key], QStringLiteral("bE"));
        EXPECT_EQ(back.numerator, 5);
        EXPECT_EQ(back.denominator, 2);
        EXPECT_EQ(back.speedGlyph, 2);
        EXPECT_EQ(back.speed, QStringLiteral("96"));
        EXPECT_EQ(back.author, f.author);
        EXPECT_EQ(back.speedWords, QStringLiteral("brisk"));

        // Applying again replaces the block rather than adding a second one.
        ASSERT_TRUE(applyProperties(doc, back, kFonts, {}).ok);
        EXPECT_EQ(titleBlock(doc).size(), 7);
    }

    TEST(Properties, TitleBlockWinsOverTheHeaderWhereItHasAnItem)
    {
        TempDocument t;
        Document& doc = t.doc();
        PropertiesForm f = filledForm(doc);
        ASSERT_TRUE(applyProperties(doc, f, kFonts, {}).ok);
        // Without a speed record the boxes keep the header's speed.
        ASSERT_TRUE(doc.cleardata(Selection::titleRecords()));
        // With the block cleared, a single title record is added by hand; its bak JJ0,BT,title
        // gives it the item name title.
        doc.addSomething2(QStringLiteral("Other"), QStringLiteral("Serif"), 20, false, false, 100, 100, 0, 0,
            0, 0, QStringLiteral("JJ0,BT,title"), QStringLiteral("1,1,"));
        const PropertiesForm back = readProperties(doc, lang);
        // The title comes from that record, while subtitle, speed and glyph, having no record,
        // still come from the header.
        EXPECT_EQ(back.title, QStringLiteral("Other"));
        EXPECT_EQ(back.subtitle, QStringLiteral("for choir"));
        EXPECT_EQ(back.speed, QStringLiteral("96"));
        EXPECT_EQ(back.speedGlyph, 2);
    }

    TEST(Properties, UntickedTitleBlockStaysAsItWas)
    {
        TempDocument t;
        Document& doc = t.doc();
        PropertiesForm f = filledForm(doc);
        ASSERT_TRUE(applyProperties(doc, f, kFonts, {}).ok);
        f.title = QStringLiteral("Renamed");
        // With apply2Title off the header is still written, but the title block is left as it was.
        f.apply2Title = false;
        ASSERT_TRUE(applyProperties(doc, f, kFonts, {}).ok);
        EXPECT_EQ(titleBlock(doc).value(QStringLiteral("title")).datap, QStringLiteral("Spring"));
        ASSERT_TRUE(doc.tempdata().select(Selection::header()));
        EXPECT_TRUE(
            doc.tempdata().fieldText(QStringLiteral("name")).startsWith(QStringLiteral("Renamed\r\n")));
    }

    TEST(Properties, RefusalsChangeNothing)
    {
        TempDocument t;
        Document& doc = t.doc();
        const PropertiesForm good = filledForm(doc);
        struct Case {
            std::function<void(PropertiesForm&)> spoil;
            const char* key;
        };
        // Each case spoils one field of a valid form: an empty title, an empty author, a speed
        // that is not a number, one that is too large, and a width box with nothing before its
        // colon.
        const Case cases[] = {
            { [](PropertiesForm& f) { f.title.clear(); }, "Err_TitleEmpty" },
            { [](PropertiesForm& f) { f.author.clear(); }, "Err_CopyRTxtREmpty" },
            { [](PropertiesForm& f) { f.speed = QStringLiteral("fast"); }, "Err_InputInvalid" },
            { [](PropertiesForm& f) { f.speed = QStringLiteral("40000"); }, "Err_InputInvalid" },
            { [](PropertiesForm& f) { f.widthBox = QStringLiteral(":297"); }, "Err_InputInvalid" },
        };
        for (const Case& c : cases) {
            // Each case starts from a fresh copy of the good form, so only one field is wrong at a
            // time.
            PropertiesForm f = good;
            c.spoil(f);
            int snapshots = 0;
            const PropertiesResult r = applyProperties(doc, f, kFonts, [&] { ++snapshots; });
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
            EXPECT_EQ(snapshots, 0);
        }
        ASSERT_TRUE(doc.tempdata().select(Selection::header()));
        // 120 is the empty document's speed, so no refused apply wrote the header.
        EXPECT_EQ(doc.tempdata().fieldInt(QStringLiteral("speed")), 120);

        // A locked document refuses even a valid form.
        doc.settings().locked = true;
        EXPECT_EQ(applyProperties(doc, good, kFonts, {}).messageKey, QStringLiteral("Err_UnableEdit"));
    }

    // Score texts carry their title block as ordinary texts. Read, it fills the boxes as shown; OK
    // with nothing changed replaces it (one block, not two) and reads back the same, key and time
    // signature included. Texts near the title that show no property stay.
    TEST(Properties, PlainTitleBlocksOfScoreTextsAreReplacedAndRoundTrip)
    {
        struct Case {
            const char* example;
            QString title, subtitle, author;
            int key, numerator, denominator;
            int records; // an empty style or speed words makes no record
        };
        const Case cases[] = {
            { "pages-evening-hymn.txt", QStringLiteral("Evening Hymn"), QStringLiteral("for voice and piano"),
                QStringLiteral("Words and music:\nA. Turner"), 7, 2, 1, 5 },
            { "twinkle.txt", QStringLiteral("Twinkle, Twinkle, Little Star"), QString(),
                QStringLiteral("Words: Jane Taylor (1806)\nMelody: French folk tune"), 0, 3, 1, 4 },
            { "pages-spring-mountain-song.txt", QStringLiteral("春山谣"),
                QStringLiteral("Spring Mountain Song"), QStringLiteral("词：林 岚\n曲：周 远"), 3, 3, 1,
                5 }, // the key its title block shows
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.example);
            TempDocument t;
            Document& doc = t.doc();
            QFile file(tunola::test::sourcePath(u"/examples/") + QString::fromUtf8(c.example));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_TRUE(TXTToDB(doc, QString::fromUtf8(file.readAll()), false).ok);
            // A free text beside the title belongs to no property.
            addBox(doc, 0, 0, 9000, 950, 10500, 1100, QStringLiteral("for Anna"));
            ASSERT_TRUE(doc.loaddata());

            const PropertiesForm f = readProperties(doc, lang);
            EXPECT_EQ(f.title, c.title);
            EXPECT_EQ(f.subtitle, c.subtitle);
            // CR characters are removed before comparing, since the expected authors use bare LF.
            EXPECT_EQ(QString(f.author).remove(u'\r'), c.author);
            EXPECT_EQ(f.key, c.key);
            EXPECT_EQ(f.numerator, c.numerator);
            EXPECT_EQ(f.denominator, c.denominator);

            ASSERT_TRUE(applyProperties(doc, f, kFonts, {}).ok);
            // After the apply no plain title texts are left to be recognised; the block now
            // consists of named items.
            EXPECT_TRUE(plainTitleBlock(doc).empty());
            EXPECT_EQ(titleBlock(doc).size(), c.records);
            QStringList texts; // every text left on the first page's title layer
            ASSERT_TRUE(doc.tempdata().select(Selection::layerOnPage(0, 0)));
            for (; !doc.tempdata().isEOF(); doc.tempdata().MoveNext())
                texts << doc.tempdata().fieldText(QStringLiteral("datap"));
            // The title appears once, so its plain text was replaced rather than joined by a copy;
            // the free text stays, and no plain key-and-time text such as 1=F  3/4 is left.
            EXPECT_EQ(texts.count(c.title), 1) << texts.join(u'|').toStdString();
            EXPECT_EQ(texts.count(QStringLiteral("for Anna")), 1);
            EXPECT_FALSE(texts.contains(QStringLiteral("1=F  3/4")));
            ASSERT_TRUE(doc.tempdata().select(Selection::header()));
            // Stored as numerator index times 10 plus denominator index: 3/4, with indices 2 and
            // 1, is 21.
            EXPECT_EQ(doc.tempdata().fieldInt(QStringLiteral("jiepai")), c.numerator * 10 + c.denominator);

            const PropertiesForm back = readProperties(doc, lang);
            EXPECT_EQ(back.title, c.title);
            EXPECT_EQ(back.subtitle, c.subtitle);
            EXPECT_EQ(back.author, f.author);
            EXPECT_EQ(back.key, c.key);
            EXPECT_EQ(back.numerator, c.numerator);
            EXPECT_EQ(back.denominator, c.denominator);
            // A second apply of the form as read back keeps the count, so the block is replaced,
            // not added to.
            ASSERT_TRUE(applyProperties(doc, back, kFonts, {}).ok);
            EXPECT_EQ(titleBlock(doc).size(), c.records);
        }
    }

    // All the texts of the first page's title layer, by record number.
    std::map<int, Record> titleLayer(Document& doc)
    {
        // Keyed by record number, so the same record can be found again after an apply.
        std::map<int, Record> out;
        if (doc.tempdata().select(Selection::layerOnPage(0, 0)))
            for (; !doc.tempdata().isEOF(); doc.tempdata().MoveNext())
                out.emplace(doc.tempdata().current().bh, doc.tempdata().current());
        return out;
    }

    TEST(Properties, OkChangesOnlyWhatWasChangedInAnExistingTitleBlock)
    {
        TempDocument t;
        Document& doc = t.doc();
        QFile file(tunola::test::sourcePath(u"/examples/twinkle.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(TXTToDB(doc, QString::fromUtf8(file.readAll()), false).ok);
        ASSERT_TRUE(doc.loaddata());
        const std::map<int, Record> before = titleLayer(doc);
        const float picw = doc.picw(), pich = doc.pich();
        const DocSettings settings = doc.settings();

        // OK on the untouched window: nothing on the page changes.
        const PropertiesForm opened = readProperties(doc, lang);
        // The last argument is the form as it was first read; applying that same form unchanged
        // moves, resizes and rewrites nothing.
        ASSERT_TRUE(applyProperties(doc, opened, kFonts, {}, 15, &opened).ok);
        const std::map<int, Record> same = titleLayer(doc);
        ASSERT_EQ(same.size(), before.size());
        for (const auto& [bh, r] : before) {
            ASSERT_TRUE(same.count(bh));
            EXPECT_EQ(same.at(bh).datap, r.datap);
            EXPECT_EQ(same.at(bh).fs, r.fs);
            EXPECT_FLOAT_EQ(same.at(bh).x, r.x);
            EXPECT_FLOAT_EQ(same.at(bh).y, r.y);
        }
        // Page size and margins stay as well.
        EXPECT_EQ(doc.picw(), picw);
        EXPECT_EQ(doc.pich(), pich);
        EXPECT_FLOAT_EQ(doc.settings().frameLeft, settings.frameLeft);

        // A new key and a tempo: the key is changed inside its own text, the bold 24 pt title stays
        // as it was, the tempo words and value are added on the line under the key.
        PropertiesForm f = opened;
        // Key index 3 is D.
        f.key = 3; // D
        f.speed = QStringLiteral("96"); // the header says 100
        f.speedWords = QStringLiteral("Moderato");
        ASSERT_TRUE(applyProperties(doc, f, kFonts, {}, 15, &opened).ok);
        const std::map<int, Record> after = titleLayer(doc);
        Record keyTime, title;
        for (const auto& [bh, r] : before) {
            ASSERT_TRUE(after.count(bh)) << r.datap.toStdString();
            // The key-and-time text is found by its 1= prefix; every other text must read as it
            // did before.
            if (r.datap.startsWith(QLatin1String("1=")))
                keyTime = after.at(bh);
            else
                EXPECT_EQ(after.at(bh).datap, r.datap);
            if (r.datap.startsWith(QLatin1String("Twinkle")))
                title = after.at(bh);
        }
        // Only the key letter changes inside the existing text; the 4/4 and the font stay.
        EXPECT_EQ(keyTime.datap, QStringLiteral("1=D  4/4"));
        EXPECT_EQ(keyTime.fn, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(title.fs, 24);
        EXPECT_TRUE(title.fb);
        const auto block = titleBlock(doc);
        // The title texts already there are kept, so the tempo words and value are the only
        // records added.
        ASSERT_EQ(block.size(), 2) << "only the tempo is new";
        const Record words = block.value(QStringLiteral("speedstr"));
        const Record speed = block.value(QStringLiteral("speed"));
        EXPECT_EQ(words.datap, QStringLiteral("Moderato"));
        // The words line up with the key text and sit below it.
        EXPECT_FLOAT_EQ(words.x, keyTime.x);
        EXPECT_GT(words.y, keyTime.y);
        // h is compared as a bottom edge: the words stay within 200 units below the key text.
        EXPECT_LT(words.y, keyTime.h + 200);
        // The value uses the glyph the window was opened with.
        EXPECT_EQ(speed.datap, speedGlyphs()[opened.speedGlyph] + QStringLiteral("=96"));
        EXPECT_GT(speed.x, words.w);
        EXPECT_FLOAT_EQ(speed.y, words.y);

        // Read back as the window would show it, then only the tempo changed again.
        const PropertiesForm back = readProperties(doc, lang);
        EXPECT_EQ(back.key, 3);
        EXPECT_EQ(back.speed, QStringLiteral("96"));
        EXPECT_EQ(back.speedWords, QStringLiteral("Moderato"));
        PropertiesForm faster = back;
        faster.speed = QStringLiteral("132");
        // Compared with back, only the speed differs, so only the speed record is rewritten and no
        // record is added.
        ASSERT_TRUE(applyProperties(doc, faster, kFonts, {}, 15, &back).ok);
        EXPECT_EQ(titleBlock(doc).value(QStringLiteral("speed")).datap, speedGlyphs()[back.speedGlyph] + QStringLiteral("=132"));
        EXPECT_EQ(titleBlock(doc).size(), 2);
    }

    TEST(Properties, PlainKeyAndTimeTextsAreRewrittenInPlace)
    {
        struct Case {
            const char* text;
            int key, numerator, denominator;
            const char* expected;
        };
        // Only the key and the time are replaced, keeping the spacing and any text around them:
        // key 3 is D, 7 is F and 16 is B, and indices 2 and 1 give 3/4. A text with no time gets
        // one appended, here 2/4 from indices 1 and 1.
        const Case cases[] = {
            { "1=C  4/4", 3, 3, 1, "1=D  4/4" },
            { "1=bE 6/8", 7, 2, 1, "1=F 3/4" },
            { "1=#F", 0, 1, 1, "1=C  2/4" },
            { "Key: 1=G  2/4 (capo)", 16, 1, 1, "Key: 1=B  2/4 (capo)" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(replacePlainKeyTime(QString::fromUtf8(c.text), c.key, c.numerator, c.denominator),
                QString::fromUtf8(c.expected));
    }

    TEST(Properties, TimeSignaturesOfTheHeader)
    {
        // As the cases show, tens and units are first read as numerator and denominator indices
        // (31 is 4/4, 113 is 12/16); where that fails, the digits are read as the time itself (34
        // is 3/4, 68 is 6/8, 124 is 12/4). 35, 134 and -1 fit neither reading.
        struct Case {
            int jiepai;
            std::optional<std::pair<int, int>> read;
        } cases[] = {
            { 31, std::make_pair(3, 1) }, // 4/4
            { 0, std::make_pair(0, 0) }, // 1/2
            { 113, std::make_pair(11, 3) }, // 12/16
            { 34, std::make_pair(2, 1) }, // 3/4 written as digits
            { 68, std::make_pair(5, 2) }, // 6/8
            { 124, std::make_pair(11, 1) }, // 12/4
            { 35, std::nullopt },
            { 134, std::nullopt },
            { -1, std::nullopt },
        };
        for (const Case& c : cases)
            EXPECT_EQ(readJiepai(c.jiepai), c.read) << c.jiepai;
    }

    TEST(Properties, TextsOfTheTitleItems)
    {
        // keyTimeText and readKeyTime agree, so the written text reads back as key 8 with time
        // indices 3 and 1.
        EXPECT_EQ(keyTimeText(8, 3, 1), QStringLiteral("1=<F   hb"));
        const KeyTime sharp = readKeyTime(QStringLiteral("1=<F   hb"));
        EXPECT_EQ(sharp.key, 8);
        EXPECT_EQ(sharp.numerator, 3);
        EXPECT_EQ(sharp.denominator, 1);
        const KeyTime plain = readKeyTime(QStringLiteral("1=E   qa"));
        EXPECT_EQ(plain.key, 6);
        EXPECT_EQ(plain.numerator, 4);
        EXPECT_EQ(plain.denominator, 0);

        // Glyph index 0 with speed 72; a text with no glyph and no = gives glyph 3 and no speed.
        const SpeedRead s = readSpeed(QStringLiteral("i=72"));
        EXPECT_EQ(s.glyph, 0);
        EXPECT_EQ(s.speed, 72);
        const SpeedRead none = readSpeed(QStringLiteral("about 60"));
        EXPECT_EQ(none.glyph, 3);
        EXPECT_FALSE(none.speed);

        // stepBraceSpacing leaves 4 with a step of 1 and -5 with a step of -1 as they are, and
        // moves 0 to 1; braceSpacingFromText accepts -5 but not 5 or x.
        EXPECT_EQ(stepBraceSpacing(4, 1), 4);
        EXPECT_EQ(stepBraceSpacing(-5, -1), -5);
        EXPECT_EQ(stepBraceSpacing(0, 1), 1);
        EXPECT_EQ(braceSpacingFromText(QStringLiteral("-5")), -5);
        EXPECT_FALSE(braceSpacingFromText(QStringLiteral("5")));
        EXPECT_FALSE(braceSpacingFromText(QStringLiteral("x")));
    }

} // namespace
} // namespace tunola::test
