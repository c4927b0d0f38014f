#include "GuiTestSupport_fixture.h"

#include "edit/SelectionCommands.h"
#include "shell/core/FontFile.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"
#include "shell/gui/SelectionController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace tunola;
using namespace tunola::testing;

namespace {

class SelectionGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ensureProgramFonts();
    }

    std::unique_ptr<MainWindow> openWindow()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return openMainWindow(folders.paths, lang, o);
    }

    // Three titles one under another, drawn.
    QList<int> threeTexts(MainWindow& w)
    {
        Document& doc = w.documents().current();
        QList<int> out;
        for (int i = 0; i < 3; ++i) {
            Record r;
            r.t = LayerTitle;
            r.x = 3000;
            r.y = float(3000 + i * 1500);
            r.w = 7000;
            r.h = float(3000 + i * 1500 + 500);
            r.fn = QStringLiteral("DejaVu Sans");
            r.fs = 14;
            r.datap = QStringLiteral("Line %1").arg(i + 1);
            doc.tempdata().select(Selection::insertCursor());
            out << doc.tempdata().addRecord(r);
        }
        w.pageView()->redraw();
        return out;
    }

    Record record(MainWindow& w, int bh)
    {
        clsDB& db = w.documents().current().tempdata();
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            return {};
        return db.current();
    }

    QPointF px(MainWindow& w, double x, double y)
    {
        const double k = w.pageView()->zoom() / 15;
        return QPointF(x * k, y * k);
    }

    // A press, a few moves with the button held and the release, as a hand makes them.
    void drag(MainWindow& w, QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Whole pixels, as a mouse gives them.
        from = from.toPoint();
        to = to.toPoint();
        QWidget* s = w.pageView()->surface();
        QTest::mousePress(s, Qt::LeftButton, mods, from.toPoint());
        for (int i = 1; i <= 5; ++i) {
            const QPointF p = from + (to - from) * (i / 5.0);
            QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(s, &move);
        }
        QTest::mouseRelease(s, Qt::LeftButton, mods, to.toPoint());
    }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

} // namespace

TEST_F(SelectionGuiTest, BandDragResizeRotateAndUndoEachStep)
{
    auto w = openWindow();
    EditContext& ctx = *w->editing()->context();
    const QList<int> texts = threeTexts(*w);

    // A band from above the first line to below the last selects all three.
    drag(*w, px(*w, 2000, 2500), px(*w, 9000, 7000));
    ASSERT_EQ(ctx.selection.count(), 3);

    // Dragging one of them moves all three, 1500 twips down; one undo step.
    const Record before = record(*w, texts[1]);
    drag(*w, px(*w, 5000, 4750), px(*w, 5000, 6250));
    for (int bh : texts)
        EXPECT_NEAR(record(*w, bh).y, 3000 + texts.indexOf(bh) * 1500 + 1500, 1) << bh;
    EXPECT_EQ(record(*w, texts[1]).x, before.x) << "dragged straight down";

    // A click on the first picks it alone; its bottom-right handle makes it wider and taller.
    QTest::mouseClick(w->pageView()->surface(), Qt::LeftButton, {}, px(*w, 5000, 4750).toPoint());
    ASSERT_EQ(ctx.selection.single(), texts[0]);
    const Record first = record(*w, texts[0]);
    const QPointF corner = px(*w, first.w, first.h) + QPointF(3, 3);
    drag(*w, corner, corner + QPointF(40, 20));
    EXPECT_NEAR(record(*w, texts[0]).w, first.w + 600, 1);
    EXPECT_NEAR(record(*w, texts[0]).x, first.x, 1) << "the opposite edge stays";

    // The rotation handle turns it towards the pointer: straight below-right is 45 degrees.
    const Record resized = record(*w, texts[0]);
    const QPointF centre = px(*w, (resized.x + resized.w) / 2, (resized.y + resized.h) / 2);
    const QPointF knob = px(*w, resized.w, (resized.y + resized.h) / 2) + QPointF(22 + 5.5, 0);
    const double reach = knob.x() - centre.x();
    drag(*w, knob, centre + QPointF(reach, reach) * 0.7);
    EXPECT_EQ(record(*w, texts[0]).angle, 45);

    // Each step comes back with one undo.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(record(*w, texts[0]).angle, 0);
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(record(*w, texts[0]).w, first.w, 1);
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(record(*w, texts[0]).y, 3000, 1);
    EXPECT_NEAR(record(*w, texts[2]).y, 6000, 1);
}

namespace {
// Black pixels of text inside `area` (surface pixels): the olive outlines and handles are not counted.
int inkIn(const QImage& picture, const QRectF& area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const double dpr = picture.devicePixelRatio();
    const QRect r = QRectF(area.topLeft() * dpr, area.bottomRight() * dpr).toRect() & image.rect();
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            ink += qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    return ink;
}
} // namespace

TEST_F(SelectionGuiTest, DraggedRecordsAreDrawnAtThePointerWhileTheButtonIsHeld)
{
    auto w = openWindow();
    const QList<int> texts = threeTexts(*w);
    drag(*w, px(*w, 2000, 2500), px(*w, 9000, 7000));
    ASSERT_EQ(w->editing()->context()->selection.count(), 3);
    QWidget* s = w->pageView()->surface();
    // Inside the boxes, clear of their outlines: the first line's place, and where the last goes.
    const QRectF firstPlace = QRectF(px(*w, 3000, 3000), px(*w, 7000, 3500)).adjusted(4, 4, -4, -4);
    const QRectF lastTarget = QRectF(px(*w, 3000, 7500), px(*w, 7000, 8000)).adjusted(4, 4, -4, -4);
    ASSERT_GT(inkIn(s->grab().toImage(), firstPlace), 0);
    ASSERT_EQ(inkIn(s->grab().toImage(), lastTarget), 0);

    // 1500 twips down, the button still held.
    const QPointF from = px(*w, 5000, 4750).toPoint();
    const QPointF to = px(*w, 5000, 6250).toPoint();
    QTest::mousePress(s, Qt::LeftButton, {}, from.toPoint());
    for (int i = 1; i <= 4; ++i) {
        const QPointF p = from + (to - from) * (i / 4.0);
        QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(s, &move);
    }
    ASSERT_TRUE(w->editing()->selectionTools()->dragging());
    const QImage during = s->grab().toImage();
    EXPECT_EQ(inkIn(during, firstPlace), 0) << "the old place is empty while dragging";
    EXPECT_GT(inkIn(during, lastTarget), 0) << "the last line is drawn under the pointer";
    QTest::mouseRelease(s, Qt::LeftButton, {}, to.toPoint());
    EXPECT_NEAR(record(*w, texts[2]).y, 7500, 1);
    EXPECT_GT(inkIn(s->grab().toImage(), lastTarget), 0);
}

TEST_F(SelectionGuiTest, HeldArrowIsOneUndoStep)
{
    auto w = openWindow();
    EditContext& ctx = *w->editing()->context();
    const QList<int> texts = threeTexts(*w);
    // Titles are not the layer chosen: Ctrl picks from every layer.
    QTest::mouseClick(
        w->pageView()->surface(), Qt::LeftButton, Qt::ControlModifier, px(*w, 5000, 3250).toPoint());
    ASSERT_EQ(ctx.selection.single(), texts[0]);
    QWidget* s = w->pageView()->surface();
    const auto key = [s](QEvent::Type type, bool repeat) {
        QKeyEvent e(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(s, &e);
    };
    // Three separate presses: one step each.
    const int steps = ctx.undo.position();
    for (int i = 0; i < 3; ++i) {
        key(QEvent::KeyPress, false);
        key(QEvent::KeyRelease, false);
    }
    EXPECT_EQ(ctx.undo.position() - steps, 3);

    const int before = ctx.undo.position();
    const double x = record(*w, texts[0]).x;
    // A held key: the system repeats presses and releases, marked as automatic, until the real one.
    for (int i = 0; i < 5; ++i) {
        key(QEvent::KeyPress, i > 0);
        key(QEvent::KeyRelease, i < 4);
    }
    EXPECT_EQ(ctx.undo.position() - before, 1) << "a held key: one undo step";
    EXPECT_NEAR(record(*w, texts[0]).x, x + 50, 0.5);
}

TEST_F(SelectionGuiTest, SelectAllCopyIntoANewDocumentAndThePictures)
{
    auto w = openWindow();
    w->editing()->selectionTools()->chooseLayers = [] { return std::optional(LayerChoice::allLayers()); };
    const QList<int> texts = threeTexts(*w);
    QTest::keyClick(w->pageView()->surface(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(w->editing()->context()->selection.count(), 3);
    QTest::keyClick(w->pageView()->surface(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
    // A text editor gets the records' own text.
    EXPECT_EQ(data->text(), QStringLiteral("Line 1\r\nLine 2\r\nLine 3"));

    QList<Record> sources;
    for (int bh : texts)
        sources << record(*w, bh);
    // New opens the properties window: cancelled.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(10);
    w->fileNew();
    closer.stop();
    ASSERT_EQ(w->documents().count(), 2);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w->pageView()->surface(), Qt::Key_V, Qt::ControlModifier);
    EditContext& ctx = *w->editing()->context();
    const QList<int> pasted = ctx.selection.records();
    ASSERT_EQ(pasted.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Record r = record(*w, pasted[i]);
        EXPECT_EQ(r.datap, sources[i].datap);
        EXPECT_EQ(r.x, sources[i].x);
        EXPECT_EQ(r.y, sources[i].y) << "no press in the new page yet: the same places";
        EXPECT_EQ(r.fs, sources[i].fs);
    }

    // The pop-up menu offers Paste now, and Edit only for one record.
    SelectionController& sel = *w->editing()->selectionTools();
    sel.preparePopup();
    EXPECT_TRUE(w->action(QStringLiteral("Paste"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("Edit"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("Copy"))->isEnabled());
    sel.releasePopup();
}

TEST_F(SelectionGuiTest, TheLayerWindowGivesTheKeysBackToThePage)
{
    auto w = openWindow();
    threeTexts(*w);
    QWidget* s = w->pageView()->surface();
    s->setFocus();
    // Ctrl+A opens the real "SelLayer" window, closed with Enter as a user does.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            closer.stop();
            const QList<QRadioButton*> choices = dialog->findChildren<QRadioButton*>();
            if (choices.size() == 2)
                choices[1]->click(); // every layer: the texts are titles
            QTest::keyClick(dialog, Qt::Key_Return);
        }
    });
    closer.start(10);
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    closer.stop();
    ASSERT_EQ(w->editing()->context()->selection.count(), 3);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(QApplication::focusWidget(), s);

    QGuiApplication::clipboard()->clear();
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
    QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml"))) << "the first Ctrl+C copies";
}
