/*
 * Tests of the play bar that the main window opens to play a score, with a fake sequencer in place
 * of real sound output. Each window-based test hands the window a factory that builds a
 * FakeSequencer and keeps a raw pointer to it, then runs its checks inside the playBarStarted
 * callback while the bar is up. The test drives the sequencer's clock with advance() and calls
 * statusUpdate() itself, so every cursor move and label change follows from those two calls in
 * that order. One test builds a PlayBar by hand from a MIDI file and a cursor file it writes
 * itself, to check timing across a tempo change.
 */
#include "GuiTestSupport_fixture.h"

#include "edit/EditContext.h"
#include "music/FakeSequencer.h"
#include "music/MidiWriter.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"
#include "shell/gui/PlayBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tunola;
using namespace tunola::testing;

namespace {

class PlayBarTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Builds window options whose sequencer factory stores the new sequencer's address in `fake`;
    // the lambda captures that reference, so the caller's pointer must outlive the window. The
    // window owns the sequencer through the returned unique_ptr, and the test only borrows it.
    MainWindowOptions options(FakeSequencer*& fake)
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        o.sequencer = [&fake] {
            auto s = std::make_unique<FakeSequencer>();
            fake = s.get();
            return s;
        };
        return o;
    }

    UserFolders folders;
    ScriptedUi ui;
};

TEST_F(PlayBarTest, CursorMovesAcrossThePageBreakAndTheBarCleansUp)
{
    Language lang = englishLanguage();
    FakeSequencer* fake = nullptr;
    MainWindowOptions o = options(fake);
    QSet<int> pages;
    QSet<int> xs;
    QStringList labels;
    QString midi, cursor;
    bool closedItself = false;
    // The results gathered here are checked after playAll() returns, so this callback runs to its
    // end while playAll() is still on the stack.
    o.playBarStarted = [&](PlayBar& bar) {
        ASSERT_TRUE(bar.audioAvailable());
        const QString work = folders.paths.workFolder;
        midi = work + QStringLiteral("/data.tmp");
        cursor = work + QStringLiteral("/pos.x");
        EXPECT_TRUE(QFileInfo::exists(midi));
        EXPECT_TRUE(QFileInfo::exists(cursor));
        EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/m1.tmp")));
        // The loop below is bounded by this length, so a zero length would skip it entirely and
        // the checks after playAll() would fail without a clear reason.
        const int64_t length = fake->lengthMs();
        ASSERT_GT(length, 0);
        // The sequencer's clock moves in coarse steps; the bar's updates follow it.
        for (int64_t t = 0; t < length + 1000; t += 400) {
            fake->advance(400);
            bar.statusUpdate();
            if (fake->mode() == SequencerMode::Playing) {
                pages << bar.shownPage();
                xs << bar.lastRecord().x;
                labels << bar.label()->text();
                auto* view = qobject_cast<MainWindow*>(bar.parentWidget())->pageView();
                EXPECT_TRUE(view->surface()->cursorLineVisible());
                // The cursor line's x on the surface must equal the current cursor record's x
                // divided by 15.
                EXPECT_NEAR(view->surface()->cursorLine().x1(), bar.lastRecord().x / 15.0, 0.01);
            }
            if (bar.result() == QDialog::Accepted) {
                closedItself = true;
                break;
            }
        }
    };
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("pages-evening-hymn.txt"));
    w.playAll();

    EXPECT_TRUE(closedItself);
    EXPECT_TRUE(pages.contains(0));
    EXPECT_TRUE(pages.contains(1)) << "the cursor never reached the second page";
    EXPECT_GT(xs.size(), 10);
    ASSERT_FALSE(labels.isEmpty());
    // The first label is a time starting "00:0" with a slash, as in elapsed and total time.
    EXPECT_TRUE(labels.first().startsWith(QStringLiteral("00:0")));
    EXPECT_TRUE(labels.first().contains(u'/'));
    // The bar's own files are gone; the view shows the first page again.
    EXPECT_FALSE(QFileInfo::exists(midi));
    EXPECT_FALSE(QFileInfo::exists(cursor));
    // Checked after playAll() returns: the bar has ended and sent the view back to page 0.
    EXPECT_EQ(w.documents().current().CurPage, 0);
    EXPECT_FALSE(w.pageView()->surface()->cursorLineVisible());
    // Also shows that the factory was called, so the fake's figures above came from the window's
    // own sequencer.
    ASSERT_NE(fake, nullptr);
}

TEST_F(PlayBarTest, SeekingFromTheSliderAndPause)
{
    Language lang = englishLanguage();
    FakeSequencer* fake = nullptr;
    MainWindowOptions o = options(fake);
    o.playBarStarted = [&](PlayBar& bar) {
        bar.show();
        fake->advance(200);
        bar.statusUpdate();
        // Travel is the distance the thumb's left edge can move: the slider's width less the
        // thumb's width. The assertion keeps a quarter of it large enough to click on.
        const int travel = bar.slider()->width() - bar.slider()->thumbWidth();
        ASSERT_GT(travel, 100);
        // A click on the track puts the thumb's left edge there: a quarter of the way here.
        const int quarter = travel / 4;
        QTest::mouseClick(bar.slider(), Qt::LeftButton, {}, QPoint(quarter, 11));
        // Expected seek in ms: quarter/travel of the length, rounded. For example, a travel of
        // 400, a quarter of 100 and a length of 8000 give a seek to 2000.
        const int64_t expected = std::llround(double(quarter) / travel * double(fake->lengthMs()));
        EXPECT_TRUE(fake->calls.contains(QStringLiteral("seek %1").arg(expected)))
            << fake->calls.join(u',').toStdString();
        // Dragging the thumb moves it by the pointer's travel from where it was grabbed.
        QTest::mousePress(bar.slider(), Qt::LeftButton, {}, QPoint(quarter + 5, 11));
        QTest::mouseMove(bar.slider(), QPoint(quarter + 45, 11));
        QTest::mouseRelease(bar.slider(), Qt::LeftButton, {}, QPoint(quarter + 45, 11));
        // Grabbed 5 px to the right of quarter and released 45 px to the right, so the thumb moves
        // by 40 from where the click left it.
        EXPECT_EQ(bar.slider()->thumbLeft(), quarter + 40);
        bar.button(1)->click();
        EXPECT_EQ(fake->mode(), SequencerMode::Paused);
        EXPECT_TRUE(bar.button(1)->isChecked());
        // Button 1 toggles pause and stays checked while paused; button 2 stops, and the next
        // status update hides the bar.
        bar.button(2)->click();
        bar.statusUpdate();
        EXPECT_FALSE(bar.isVisible());
    };
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("twinkle.txt"));
    w.playAll();
}

TEST_F(PlayBarTest, StopClosesTheBarAtOnce)
{
    Language lang = englishLanguage();
    FakeSequencer* fake = nullptr;
    MainWindowOptions o = options(fake);
    bool closed = false;
    o.playBarStarted = [&](PlayBar& bar) {
        bar.show();
        // Before the sequencer was ever seen playing, and without another status update.
        bar.button(2)->click();
        closed = !bar.isVisible();
        EXPECT_NE(fake->mode(), SequencerMode::Playing);
    };
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("twinkle.txt"));
    w.playAll();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(w.pageView()->surface()->cursorLineVisible());
}

// After a tempo change the cursor keeps to the notes: four quarters at 120, the slot between the
// lines, four at 60. Each cursor record holds its own index as x.
TEST_F(PlayBarTest, TheCursorKeepsPaceThroughATempoChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nine entries in voice 0: four notes, the { 0, 1 } slot, then four more notes.
    MidiSong song;
    song.voices[0] = { { 60, 80 }, { 62, 80 }, { 64, 80 }, { 65, 80 }, { 0, 1 }, { 60, 80 }, { 62, 80 },
        { 64, 80 }, { 65, 80 } };
    song.tempoChanges = { { 321, 60 } };
    // The 642 given here matches the number of cursor records written below, and 120 is the tempo
    // in force before the change at 321.
    PlayBarFiles files { dir.filePath(QStringLiteral("data.tmp")), dir.filePath(QStringLiteral("pos.x")), 642,
        dir.path(), 0, 120, song.tempoChanges };
    ASSERT_TRUE(WriteMidiFile(files.midiPath, song).ok);
    QByteArray records;
    for (int i = 0; i < 642; ++i)
        appendCursorRecord(records, { i, 1440, 2000, 0, 1 });
    QFile pos(files.cursorPath);
    ASSERT_TRUE(pos.open(QIODevice::WriteOnly));
    pos.write(records);
    pos.close();

    Language lang = englishLanguage();
    PageViewer view;
    FakeSequencer fake;
    PlayBar bar(fake, files, view, lang);
    ASSERT_TRUE(bar.start());
    EXPECT_EQ(fake.lengthMs(), 6006);
    // 1 s at 120 is 160 slots; 3 s in is 994 ms past the change at 2006.25 ms, 79 slots at 60.
    // In proportion to the length the cursor would stand at 320, a whole second behind.
    fake.advance(1000);
    bar.statusUpdate();
    EXPECT_EQ(bar.lastRecord().x, 160);
    fake.advance(2000);
    bar.statusUpdate();
    // 400 is the 321 slots before the change plus the 79 slots played at 60 after it.
    EXPECT_EQ(bar.lastRecord().x, 400);
    // Between the sequencer's updates the cursor moves on at the tempo in force: 200 ms is 16 slots.
    bar.statusUpdate();
    // No advance() comes before this call, so the 16 extra slots come from the bar itself and not
    // from the fake's clock.
    EXPECT_EQ(bar.lastRecord().x, 416);
}

TEST_F(PlayBarTest, WithoutSoundTheBarSaysSo)
{
    Language lang = englishLanguage();
    FakeSequencer* fake = nullptr;
    MainWindowOptions o = options(fake);
    // Replaces the default factory so the sequencer's next open fails with the given message,
    // leaving the bar without audio.
    o.sequencer = [&fake] {
        auto s = std::make_unique<FakeSequencer>();
        s->failNextOpen(QStringLiteral("no audio device"));
        fake = s.get();
        return s;
    };
    QString shown;
    o.playBarStarted = [&](PlayBar& bar) {
        EXPECT_FALSE(bar.audioAvailable());
        for (QLabel* l : bar.findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("No sound output")))
                shown = l->text();
        EXPECT_FALSE(bar.button(0)->isEnabled());
        // Rejecting ends the bar at once; the test never plays anything here.
        bar.reject();
    };
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("twinkle.txt"));
    w.playAll();
    EXPECT_TRUE(shown.contains(QStringLiteral("no audio device")));
    // With no sound, data.tmp is not left in the work folder.
    EXPECT_FALSE(QFileInfo::exists(folders.paths.workFolder + QStringLiteral("/data.tmp")));
}

// The tool bar's play button plays the selected records when there are some, else the whole score;
// "Play selection" with nothing selected starts nothing.
TEST_F(PlayBarTest, ThePlayButtonPlaysTheSelectionWhenThereIsOne)
{
    Language lang = englishLanguage();
    FakeSequencer* fake = nullptr;
    MainWindowOptions o = options(fake);
    QList<int64_t> lengths;
    o.playBarStarted = [&](PlayBar& bar) {
        lengths << fake->lengthMs();
        bar.reject();
    };
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("pages-evening-hymn.txt"));
    QAction* playButton = nullptr;
    // The play button is found by its caption key, not by its text, so the check does not depend
    // on the language.
    for (QAction* a : w.findChildren<QAction*>())
        if (a->property(captionKeyProperty).toString() == QStringLiteral("Tip_Play"))
            playButton = a;
    ASSERT_NE(playButton, nullptr);

    // With an empty selection this item must not open a bar, so the callback never runs and
    // nothing is added to `lengths`.
    w.action(QStringLiteral("PlaySel(&E)"))->trigger();
    EXPECT_TRUE(lengths.isEmpty()) << "nothing selected, nothing played";

    playButton->trigger();
    ASSERT_EQ(lengths.size(), 1);
    const int64_t whole = lengths[0];

    Record first;
    clsDB& db = w.documents().current().tempdata();
    ASSERT_TRUE(db.select(Selection::layerOnPage(LayerNote, 0)));
    // Takes the first note record on page 0 whose data contains '/', and selects only that one.
    for (; !db.isEOF(); db.MoveNext())
        if (db.current().note && db.current().datap.contains(u'/')) {
            first = db.current();
            break;
        }
    // Guards that the loop found such a record before it is added to the selection.
    ASSERT_GT(first.bh, 0);
    w.editing()->context()->selection.add(SelectionEntry::fromRecord(first));
    playButton->trigger();
    ASSERT_EQ(lengths.size(), 2);
    EXPECT_GT(lengths[1], 0);
    EXPECT_LT(lengths[1], whole / 2) << "one line of the hymn, not all of it";
    w.action(QStringLiteral("PlaySel(&E)"))->trigger();
    ASSERT_EQ(lengths.size(), 3);
    // Play selection with the same one-record selection gives the same length as the play button
    // did.
    EXPECT_EQ(lengths[2], lengths[1]);
}

} // namespace
