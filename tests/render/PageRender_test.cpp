/*
 * Tests page drawing through printdata on PageDocument fixtures: bar counting by GetStrBar and
 * CountBar, bar numbers carried from page to page, first layout against replay from a record's
 * stored draw list, hidden layers, turned and failing records, box reporting order, grid and
 * frame, row numbers, mirrored margins and page-number records. NoteSpy stands in for the note
 * renderer. It records the first bar each note record is given and draws one line, so the record
 * gets a draw list. Its call count tells layouts apart from replays, because replay never calls
 * the renderer. TextSpy is a screen Canvas that keeps only the texts drawn. The last tests check
 * the zoom steps and the ruler.
 */
#include "PageTestSupport.h"
#include "render/BarNumbers.h"
#include "render/PageRender.h"
#include "render/Primitives.h"
#include "render/Zoom.h"

#include <QPainter>
#include <map>

namespace tunola::test {
namespace {

    // Two closed bars per record.
    const QString kTwoBars = QStringLiteral("1 2 3 4/5 6 7 1/");

    // A note renderer that remembers the first bar each record was given and draws one line, so
    // that the record gets a draw list.
    struct NoteSpy {
        // Keyed by record bh. A later layout of the same record overwrites its entry.
        std::map<int, int> firstBar; // bh -> F
        // Counts layouts only, since a replayed record is drawn from its draw list without calling
        // the renderer.
        int calls = 0;
        NoteLineRenderer renderer()
        {
            // The line along the top of the box is what makes the draw list non-empty.
            return [this](DrawContext& dc, const Record& r, const LineEnv&) {
                ++calls;
                firstBar[r.bh] = dc.firstBar;
                DrawLine(dc, r.x, r.y, r.w, r.y, 0);
                LineResult out;
                // The bottom sits 300 below the top, so a note added at y 1000 gets a stored h of
                // 1300.
                out.bottom = r.y + 300;
                return out;
            };
        }
    };

    // Each call puts a renderer bound to the same spy on a fresh view of the given page.
    PageView viewOf(int page, NoteSpy& spy)
    {
        PageView v;
        v.page = page;
        v.noteRenderer = spy.renderer();
        return v;
    }

    TEST(GetStrBar, CountsClosedBarsOfTheBusiestVoice)
    {
        struct Case {
            const char16_t* text;
            const char* exp;
            int bars;
        } cases[] = {
            { u"1 2 3 4/5 6 7 1/", "0,", 2 }, { u"1 2/3 4", "0,", 1 }, // the open bar does not count
            { u"1//2/", "0,", 2 }, // a bar line right after another counts nothing
            { u"/1/", "0,", 1 }, { u"1/2/3/\r\n1/", "0,", 3 }, // parallel voices count once
            { u"1\r\n/2/", "0,", 2 }, // the note seen on the line above closes this line's first bar
            { u"1 2/3 4\"", "", 2 }, // final bar line; empty exp reads as "0,"
            { u"1€2€", "0,", 2 }, // the invisible bar line counts
            { u"1 2/3 4/", "0,0", 0 }, { u"", "0,", 0 },
            { u"1\u00C01/2/\u00C1 2", "0,", 0 }, // a sign above the note is not notation
        };
        // Each case is a voice text, its exp and the expected count of closed bars. The "0,0" case
        // gives 0 because its second field marks the record uncounted.
        for (const Case& c : cases)
            EXPECT_EQ(GetStrBar(QString::fromUtf16(c.text), QString::fromLatin1(c.exp)), c.bars)
                << QString::fromUtf16(c.text).toStdString() << " exp " << c.exp;
    }

    TEST(PageRender, BarNumbersContinueOnPageTwoWhetherOrNotPageOneWasDrawn)
    {
        // Page 1 must start at bar 5 both when page 0 is drawn first and when it is not, because
        // CountBar has already stored the two records of two bars each on page 0.
        for (bool drawFirst : { false, true }) {
            PageDocument d;
            d.addNote(0, 1000, kTwoBars);
            d.addNote(0, 2000, kTwoBars);
            // Keeps the bh of the page-1 record to look up the bar its renderer was given.
            const int second = d.addNote(1, 1000, kTwoBars);
            ASSERT_TRUE(CountBar(*d.doc));
            NoteSpy spy;
            DrawContext dc;
            if (drawFirst)
                EXPECT_EQ(printdata(*d.doc, dc, viewOf(0, spy)).bars, 4);
            const PageResult r = printdata(*d.doc, dc, viewOf(1, spy));
            EXPECT_EQ(r.firstBar, 5) << "page 1 drawn first: " << drawFirst;
            EXPECT_EQ(spy.firstBar[second], 5);
            EXPECT_EQ(r.bars, 2);
        }
    }

    TEST(PageRender, DrawingAPageStoresItsBarCountForTheNextPage)
    {
        PageDocument d;
        d.addNote(0, 1000, kTwoBars);
        const int later = d.addNote(1, 1000, kTwoBars);
        NoteSpy spy;
        DrawContext dc;
        // With no CountBar run, drawing page 0 stores its 2 bars, so page 1 starts at 3.
        printdata(*d.doc, dc, viewOf(0, spy)); // no CountBar: the drawing writes the count
        printdata(*d.doc, dc, viewOf(1, spy));
        EXPECT_EQ(spy.firstBar[later], 3);
    }

    TEST(PageRender, UncountedRecordAddsNoBarsAndShowsNone)
    {
        PageDocument d;
        const int a = d.addNote(0, 1000, kTwoBars);
        // "0,0" makes this record uncounted. Its renderer is given -1, it adds no bars, and record
        // c starts at 3, not 5.
        const int b = d.addNote(0, 2000, kTwoBars, QStringLiteral("0,0"));
        const int c = d.addNote(0, 3000, kTwoBars);
        NoteSpy spy;
        DrawContext dc;
        const PageResult r = printdata(*d.doc, dc, viewOf(0, spy));
        EXPECT_EQ(spy.firstBar[a], 1);
        EXPECT_EQ(spy.firstBar[b], -1);
        EXPECT_EQ(spy.firstBar[c], 3);
        EXPECT_EQ(r.bars, 4);
        // GetPageBar reads back the 4 bars stored by the drawing.
        EXPECT_EQ(GetPageBar(*d.doc, 0), 4);
    }

    TEST(PageRender, LaysOutOnceThenReplaysAndHiddenNoteLinesComeBackWithoutLayout)
    {
        PageDocument d;
        const int note = d.addNote(0, 1000, kTwoBars);
        d.add(LayerTitle, 0, 1000, 300, 5000, 600, QStringLiteral("Title"));
        NoteSpy spy;
        DrawContext dc;
        PageView view = viewOf(0, spy);

        PageResult r = printdata(*d.doc, dc, view);
        // The first draw lays out both the note and the title. Only the note calls the spy.
        EXPECT_EQ(r.laidOut, 2);
        EXPECT_EQ(spy.calls, 1);
        EXPECT_TRUE(d.record(note).draw.startsWith(QLatin1String("DL<p>")));
        EXPECT_FLOAT_EQ(d.record(note).h, 1300); // the renderer's bottom is stored

        // Hiding the note layer leaves only the title to replay, but the hidden record's bars
        // still count.
        view.layers[LayerNote] = false;
        r = printdata(*d.doc, dc, view);
        EXPECT_EQ(r.replayed, 1); // the title only
        EXPECT_EQ(r.bars, 2); // a hidden layer still counts

        view.layers[LayerNote] = true;
        // Showing the layer again replays both records from their stored lists, with no new
        // renderer call.
        r = printdata(*d.doc, dc, view);
        EXPECT_EQ(r.laidOut, 0);
        EXPECT_EQ(r.replayed, 2);
        EXPECT_EQ(spy.calls, 1);
    }

    // An export from a scratch copy draws the same but leaves the copy as it was: nothing to write.
    TEST(PageRender, ThrowawayExportLaysOutEveryTimeAndStoresNothing)
    {
        PageDocument d;
        const int note = d.addNote(0, 1000, kTwoBars);
        const int title = d.add(LayerTitle, 0, 1000, 300, 5000, 600, QStringLiteral("Title"));
        NoteSpy spy;
        DrawContext dc;
        PageView view = viewOf(0, spy);
        // With draw lists not kept, every pass lays out both records again, the spy count grows by
        // one per pass, and no draw field or box height is written.
        view.keepDrawLists = false;
        for (int pass = 1; pass <= 2; ++pass) {
            const PageResult r = printdata(*d.doc, dc, view);
            EXPECT_EQ(r.laidOut, 2) << pass;
            EXPECT_EQ(r.replayed, 0) << pass;
            EXPECT_EQ(spy.calls, pass);
        }
        EXPECT_TRUE(d.record(note).draw.isEmpty());
        EXPECT_TRUE(d.record(title).draw.isEmpty());
        // 1400 is the height addNote gave the record; a stored layout would have written 1300.
        EXPECT_FLOAT_EQ(d.record(note).h, 1400) << "the stored box is untouched";
        EXPECT_FALSE(dc.recording());
        // Page 1 is still told that 2 bars came before it.
        EXPECT_EQ(d.doc->GetCurBars(1).barsBefore, 2) << "bar counts are still kept for the pages after";
    }

    TEST(PageRender, HiddenLayerDrawsNothingOfIt)
    {
        PageDocument d;
        d.add(LayerTitle, 0, 1000, 1000, 5000, 1400, QStringLiteral("Title"));
        Page page(900, 1200);
        PageView view;
        // The title's layer is among those switched off, and no direct painter is set, so the
        // finished page must carry no ink.
        view.layers = { false, true, true, true, false };
        printdata(*d.doc, page.dc, view);
        EXPECT_EQ(inkPixels(page.finish()), 0);
    }

    // A turned record whose layout changes its box must replay where it was first drawn: the draw
    // list is relative to the box centre.
    TEST(PageRender, TurnedRecordReplaysWhereItWasLaidOut)
    {
        // Runs once with a plain exp and once with its last field set, so that both forms are
        // checked.
        for (const char* exp : { "0,", "0,,,,,,,,ShuJianPu" }) {
            PageDocument d;
            const int bh = d.add(LayerTitle, 0, 2000, 2000, 6000, 2010,
                QStringLiteral("Turned text\r\nand more"), QString::fromLatin1(exp));
            clsDB& db = d.doc->tempdata();
            ASSERT_TRUE(db.select(Selection::byBh(bh)));
            // Turns the record by 30 and writes the text again so that layout recomputes the box.
            db.setField(QStringLiteral("angle"), 30);
            db.setField(QStringLiteral("datap"), QStringLiteral("Turned text\r\nand more"));
            ASSERT_TRUE(db.Update());
            QImage pictures[2];
            // The first pass lays out and stores the draw list; the second replays it. Both must
            // give the same picture.
            for (QImage& picture : pictures) {
                Page page(800, 600);
                PageView view;
                printdata(*d.doc, page.dc, view);
                picture = page.finish();
            }
            // Layout grew the box from its stored height of 2010, so a replay placed from the top
            // corner rather than the centre would land elsewhere.
            EXPECT_GT(d.record(bh).h, 2300) << exp;
            EXPECT_GT(inkPixels(pictures[0]), 200) << exp;
            int worst = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    worst = std::max(
                        worst, std::abs(qGray(pictures[0].pixel(x, y)) - qGray(pictures[1].pixel(x, y))));
            // Gray differences below 48 allow for edge shading; a mark that moved would differ by
            // far more.
            EXPECT_LT(worst, 48) << exp;
        }
    }

    TEST(PageRender, FailingRecordKeepsWhatItRecorded)
    {
        PageDocument d;
        const int note = d.addNote(0, 1000, kTwoBars);
        PageView view;
        // The renderer draws a line and then reports failure.
        view.noteRenderer = [](DrawContext& dc, const Record& r, const LineEnv&) {
            DrawLine(dc, r.x, r.y, r.w, r.y, 0);
            LineResult out;
            out.ok = false;
            out.error = QStringLiteral("tuplet of 0");
            return out;
        };
        DrawContext dc;
        printdata(*d.doc, dc, view);
        // The line recorded before the failure stays in the draw list: exactly one DL line.
        EXPECT_EQ(linesWithOpcode(d.record(note).draw, QStringLiteral("DL")).size(), 1u);
    }

    TEST(PageRender, ReportsEveryRecordBoxInPageOrder)
    {
        PageDocument d;
        // The records are added bottom first, at y 3000, 2000 and 1000, so report order cannot
        // follow insertion order.
        const int low = d.add(LayerMore, 0, 100, 3000, 400, 3300, QStringLiteral(">shux"));
        const int hidden = d.add(LayerGroup, 0, 100, 2000, 400, 2300, QStringLiteral("|-1|"));
        const int empty = d.add(LayerTitle, 0, 100, 1000, 400, 1300, QString());
        std::vector<int> order;
        PageView view;
        view.reportBox = [&](const RecordBox& b) { order.push_back(b.bh); };
        bool handles = false;
        view.drawSelectionHandles = [&] { handles = true; };
        DrawContext dc;
        printdata(*d.doc, dc, view);
        // Reports run top to bottom by y: the empty title first, then the group record, then the
        // lowest.
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order[0], empty);
        EXPECT_EQ(order[1], hidden);
        EXPECT_EQ(order[2], low);
        EXPECT_TRUE(handles);
    }

    TEST(PageRender, EmptyPageShowsGridAndFrameOnly)
    {
        PageDocument d;
        // One pixel per 15 twips, rounded down, plus two, so the whole page fits on the surface.
        Page page(int(d.doc->picw() / 15) + 2, int(d.doc->pich() / 15) + 2);
        PageView view;
        // Page index 3 has no records, so nothing is laid out or replayed, and no handles are
        // drawn.
        view.page = 3;
        view.direct = page.painter.get();
        view.showGrid = true;
        bool handles = false;
        view.drawSelectionHandles = [&] { handles = true; };
        const PageResult r = printdata(*d.doc, page.dc, view);
        const QImage img = page.finish();
        EXPECT_EQ(r.laidOut + r.replayed, 0);
        EXPECT_FALSE(handles);
        std::map<QRgb, int> colours;
        // Masking with 0xffffff drops alpha so that colours compare by RGB alone.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ++colours[img.pixel(x, y) & 0xffffff];
        EXPECT_GT(colours[qRgb(213, 211, 210) & 0xffffff], 1000); // grid
        EXPECT_GT(colours[qRgb(128, 128, 255) & 0xffffff], 500); // frame
        // Once white, grid and frame are removed, any colour left would be stray ink.
        colours.erase(qRgb(255, 255, 255) & 0xffffff);
        colours.erase(qRgb(213, 211, 210) & 0xffffff);
        colours.erase(qRgb(128, 128, 255) & 0xffffff);
        EXPECT_TRUE(colours.empty());
    }

    TEST(PageRender, GridAndFrameAreNeverRecorded)
    {
        PageDocument d;
        const int title = d.add(LayerTitle, 0, 1000, 1000, 5000, 1400, QStringLiteral("T"));
        Page page(900, 1200);
        PageView view;
        view.direct = page.painter.get();
        view.showGrid = true;
        printdata(*d.doc, page.dc, view);
        // Grid and frame go straight to the painter; the title's draw list holds only its one DT
        // line.
        const auto lines = drawLines(d.record(title).draw);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][0], QStringLiteral("DT"));
    }

    // Collects the texts drawn on the screen.
    struct TextSpy final : Canvas {
        struct Text {
            QString text;
            double y;
            Colour colour;
        };
        std::vector<Text> texts;
        void drawLine(DrawContext&, double, double, double, double, Colour) override { }
        void flatNoteLinkLine(DrawContext&, double, double, double, int, Colour) override { }
        void drawBezier(DrawContext&, double, double, double, double, double, double, Colour) override { }
        void drawBezier2(DrawContext&, double, double, double, double, double, double, Colour) override { }
        void drawText(DrawContext&, const QString& t, double, double y, double, double, const QString&,
            double, Colour colour) override
        {
            texts.push_back({ t, y, colour });
        }
        void fillEllipse(DrawContext&, double, double, double, double, Colour) override { }
        void fillRectangle(DrawContext&, double, double, double, double, Colour) override { }
        void drawBarNumber(DrawContext&, double, double, int, int, const QString&, double, Colour) override {
        }
        void drawPicture(DrawContext&, const QString&, int, int, int, int) override { }
        void drawRectangle(DrawContext&, double, double, double, double, Colour, bool) override { }

        // The red texts, top to bottom.
        QStringList rowNumbers() const
        {
            std::vector<Text> red;
            for (const Text& t : texts) {
                // 0x0000FF is the colour that rowNumbers() treats as red.
                if (t.colour == 0x0000FF)
                    red.push_back(t);
            }
            // stable_sort keeps draw order for texts at the same y.
            std::stable_sort(red.begin(), red.end(), [](const Text& a, const Text& b) { return a.y < b.y; });
            QStringList out;
            for (const Text& t : red)
                out << t.text;
            return out;
        }
    };

    // Row numbers number the voices of each note record. They are drawn on every redraw of the
    // screen and never stored: turning the option on or off shows or hides them on records that are
    // only replayed, and exports never show them.
    TEST(PageRender, RowNumbersAreDrawnOnTheScreenAndNeverStored)
    {
        PageDocument d;
        // The first record has two voices and the second has one, so the numbers read "1", "2",
        // "1".
        const int two = d.addNote(0, 1000, QStringLiteral("1 2\r\n3 4"));
        const int one = d.addNote(0, 3000, QStringLiteral("5 6"));
        DrawContext dc;
        TextSpy spy;
        dc.setScreen(&spy);
        PageView view;
        PageResult r = printdata(*d.doc, dc, view);
        EXPECT_EQ(r.laidOut, 2);
        EXPECT_TRUE(spy.rowNumbers().isEmpty());

        spy.texts.clear();
        view.showRowNumbers = true;
        // Both records are only replayed here, yet their row numbers appear, so the numbers are
        // drawn apart from the stored lists.
        r = printdata(*d.doc, dc, view);
        EXPECT_EQ(r.replayed, 2);
        EXPECT_EQ(spy.rowNumbers(), QStringList({ "1", "2", "1" })); // top to bottom
        for (int bh : { two, one }) {
            const QString draw = d.record(bh).draw;
            EXPECT_FALSE(draw.isEmpty());
            // No stored DT line may carry the row-number value 255 in its tenth field.
            for (const QStringList& l : linesWithOpcode(draw, QStringLiteral("DT")))
                EXPECT_NE(l.value(9), QStringLiteral("255"))
                    << "row number recorded: " << l.join('|').toStdString();
        }

        // Laid out while shown: still not recorded, so turning the option off hides them.
        clsDB& db = d.doc->tempdata();
        ASSERT_TRUE(db.select(Selection::byBh(two)) && !db.isEOF());
        // Emptying the draw field forces a new layout of this one record while row numbers are
        // shown.
        db.setField(QStringLiteral("draw"), QString());
        ASSERT_TRUE(db.Update());
        spy.texts.clear();
        r = printdata(*d.doc, dc, view);
        EXPECT_EQ(r.laidOut, 1);
        EXPECT_EQ(spy.rowNumbers(), QStringList({ "1", "2", "1" }));
        spy.texts.clear();
        view.showRowNumbers = false;
        // Turning the option off hides the numbers on both replayed records, which proves that the
        // new layout stored none.
        r = printdata(*d.doc, dc, view);
        EXPECT_EQ(r.replayed, 2);
        EXPECT_TRUE(spy.rowNumbers().isEmpty());

        // Exports draw on the metafile target: none there.
        spy.texts.clear();
        view.showRowNumbers = true;
        // Sends metafile drawing to the same spy. Texts still arrive, but no row numbers.
        dc.setMetafile(&spy);
        dc.setTarget(DrawTarget::Metafile);
        printdata(*d.doc, dc, view);
        EXPECT_FALSE(spy.texts.empty());
        EXPECT_TRUE(spy.rowNumbers().isEmpty());
    }

    TEST(PageRender, EvenOddPageMirrorsTheMargins)
    {
        DocSettings s;
        s.leftMarginMm = 20;
        s.rightMarginMm = 10;
        const double picw = 11907, pich = 16840;
        // At 1440 twips per inch, 20 mm gives 1134 twips and 10 mm gives 567. With the option off,
        // every page uses the left margin of 1134.
        EXPECT_DOUBLE_EQ(pageFrame(s, picw, pich, 0).left(), 1134);
        EXPECT_DOUBLE_EQ(pageFrame(s, picw, pich, 1).left(), 1134); // option off
        s.evenOddPage = 1;
        EXPECT_DOUBLE_EQ(pageFrame(s, picw, pich, 0).left(), 1134);
        EXPECT_DOUBLE_EQ(pageFrame(s, picw, pich, 0).right(), picw - 567);
        // With evenOddPage set, page index 1 swaps the margins, while indexes 0 and 2 keep them.
        EXPECT_DOUBLE_EQ(pageFrame(s, picw, pich, 1).left(), 567);
        EXPECT_DOUBLE_EQ(pageFrame(s, picw, pich, 1).right(), picw - 1134);
        EXPECT_DOUBLE_EQ(pageFrame(s, picw, pich, 2).left(), 1134);
    }

    TEST(PageRender, PageNumberDrawsAreClearedOnPageSwitch)
    {
        PageDocument d;
        // A record tagged YM on page index 1 whose text holds %page%.
        const int ym = d.add(LayerTitle, 1, 5000, 16000, 6000, 16300, QStringLiteral("- %page% -"),
            QStringLiteral("0,"), false, QStringLiteral("YM"));
        DrawContext dc;
        PageView view;
        view.page = 1;
        printdata(*d.doc, dc, view);
        QString shown;
        for (const QStringList& l : linesWithOpcode(d.record(ym).draw, QStringLiteral("DT")))
            shown += l[1];
        // Page index 1 is shown as page 2.
        ASSERT_EQ(shown, QStringLiteral("- 2 -")); // page index 1, first page numbered 1
        // Clearing empties the page-number record's draw list, so its next drawing lays out the
        // text again with the current page number.
        ASSERT_TRUE(clearPageNumberDraws(*d.doc, 1));
        EXPECT_TRUE(d.record(ym).draw.isEmpty());
    }

    TEST(CountBar, RebuildsOneBarCountRecordPerPage)
    {
        PageDocument d;
        d.addNote(0, 1000, kTwoBars);
        d.addNote(2, 1000, QStringLiteral("1/2/3/"));
        // One BC record is made for each of the pages 0, 1 and 2, including the empty page 1. A
        // second run replaces them.
        ASSERT_TRUE(CountBar(*d.doc));
        ASSERT_TRUE(CountBar(*d.doc)); // running it again replaces, never duplicates
        int records = 0;
        clsDB& db = d.doc->tempdata();
        ASSERT_TRUE(db.select(Selection::allRecords()));
        for (; !db.isEOF(); db.MoveNext())
            records += db.fieldText(QStringLiteral("bak")) == QLatin1String("BC");
        EXPECT_EQ(records, 3);
        // Nothing comes before page 2 except page 0's 2 bars; page 2's three bars bring the total
        // before index 3 to 5.
        EXPECT_EQ(d.doc->GetCurBars(2).barsBefore, 2);
        EXPECT_EQ(d.doc->GetCurBars(3).barsBefore, 5);

        // Confirming the bar-number settings restyles every page and keeps the counts.
        d.doc->settings().bnFontSize = 9;
        // Restyling sets the border and the font size on every page's record but leaves barsBefore
        // as it was.
        ASSERT_TRUE(RestyleBarCounts(*d.doc, true));
        for (int p = 0; p < 3; ++p) {
            EXPECT_TRUE(d.doc->GetCurBars(p).border) << p;
            EXPECT_DOUBLE_EQ(d.doc->GetCurBars(p).fontSize, 9) << p;
        }
        EXPECT_EQ(d.doc->GetCurBars(3).barsBefore, 5);
        // A recount after the restyle still keeps the border set.
        ASSERT_TRUE(CountBar(*d.doc)); // a recount keeps the border
        EXPECT_TRUE(d.doc->GetCurBars(2).border);
    }

    TEST(Zoom, StopsAtThreeAndAHalfForAPage16000TwipsHigh)
    {
        double zoom = 1;
        ZoomChange c;
        for (int i = 0; i < 20; ++i) {
            // Each ZoomIn checks zoom times page height. At 3.5, 3.5 x 16000 = 56000 twips is
            // refused with the message and title keys; at 3.25, 52000 twips is still allowed.
            c = ZoomIn(zoom, 11907, 16000);
            if (!c.changed)
                break;
            zoom = c.zoom;
        }
        EXPECT_DOUBLE_EQ(zoom, 3.5);
        EXPECT_FALSE(c.changed);
        EXPECT_EQ(c.messageKey, QStringLiteral("Msg_PageZoomIn"));
        EXPECT_EQ(c.titleKey, QStringLiteral("Msg_OprTips"));
        EXPECT_DOUBLE_EQ(ZoomIn(3.25, 11907, 16000).zoom, 3.5); // 52000 twips still passes
    }

    TEST(Zoom, ZoomOutStopsBelow5000TwipsAndNeverReachesZero)
    {
        double zoom = 1;
        ZoomChange c;
        for (int i = 0; i < 20; ++i) {
            c = ZoomOut(zoom, 11907, 16840);
            if (!c.changed)
                break;
            zoom = c.zoom;
        }
        EXPECT_DOUBLE_EQ(zoom, 0.25); // 0.5 x 11907 passes, 0.25 x 11907 stops
        EXPECT_EQ(c.messageKey, QStringLiteral("Msg_PageZoomOut"));
        // At 0.25 even a page 100000 twips wide does not go lower, so zoom never reaches zero.
        EXPECT_FALSE(ZoomOut(0.25, 100000, 100000).changed);
    }

    TEST(Zoom, AutoRoundsToTheNearestQuarter)
    {
        EXPECT_DOUBLE_EQ(ZoomAuto(11907 * 1.3, 11907), 1.25);
        EXPECT_DOUBLE_EQ(ZoomAuto(11907 * 1.4, 11907), 1.5);
        // 1.125 lies halfway between 1.0 and 1.25 and rounds to 1.0, four quarters.
        EXPECT_DOUBLE_EQ(ZoomAuto(11907 * 1.125, 11907), 1.0); // halves go to the even quarter
        // A tiny page gives 0.25, the smallest zoom.
        EXPECT_DOUBLE_EQ(ZoomAuto(100, 11907), 0.25);
        // Going from zoom 1 to 2, the pointer at (100, 200) would move by its own distance, so the
        // offset shifts by (-100, -200) to keep that point under it.
        const QPointF moved = keepPointUnderPointer({ 0, 0 }, { 100, 200 }, 1, 2);
        EXPECT_EQ(moved, QPointF(-100, -200));
    }

    TEST(Ruler, SpacingTooltipAndTicks)
    {
        // Zero, negative and 2 all give 113 twips, the 113.4 twips of 2 mm rounded down. 10 gives
        // 567.
        EXPECT_EQ(rulerSpacingTwips(0), 113);
        EXPECT_EQ(rulerSpacingTwips(-3), 113);
        EXPECT_EQ(rulerSpacingTwips(2), 113); // 113.4
        EXPECT_EQ(rulerSpacingTwips(10), 567);
        EXPECT_EQ(
            rulerTooltip(QStringLiteral("Ticks every [VAL] mm"), 567), QStringLiteral("Ticks every 10 mm"));

        QImage strip(400, 20, QImage::Format_RGB32);
        QPainter p(&strip);
        drawRuler(p, RulerSide::Horizontal, QSizeF(400, 20), 9, 150, QStringLiteral("DejaVu Sans"));
        p.end();
        // Ticks every 10 pixels from x = 10; the bottom row shows each of them.
        int ticks = 0;
        // Counts dark pixels on the bottom row, where each tick reaches.
        for (int x = 0; x < 400; ++x)
            ticks += qGray(strip.pixel(x, 19)) < 128;
        // Ticks every 10 pixels, from x 10 to 390, make 39.
        EXPECT_EQ(ticks, 39);
        EXPECT_LT(qGray(strip.pixel(10, 19)), 128);
        // Midway between two ticks the bottom row stays light.
        EXPECT_GT(qGray(strip.pixel(15, 19)), 128);
    }

} // namespace
} // namespace tunola::test
