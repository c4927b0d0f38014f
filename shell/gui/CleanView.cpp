/*
 * Shows the page alone in the main window. start hides the window's direct-child dock widgets and
 * tool bars, its status bar and the given aside widgets, but only those that are visible. It also
 * turns off the viewer's rulers, frame and grid and floats a draggable CleanViewPanel at the top
 * right. end brings back exactly what start recorded and restores the three view flags. Both
 * ignore a call made in the wrong state. The panel's buttons drive the page list, the viewer's
 * zoom, the print callback and end. Escape is a window shortcut that is enabled only while the
 * view is on.
 */
#include "shell/gui/CleanView.h"

#include "shell/core/Language.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/PageView.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace tunola {

// ---- panel ----

CleanViewPanel::CleanViewPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CleanViewPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The move cursor shows that the frame itself is a handle; the buttons set an arrow cursor of
    // their own.
    setCursor(Qt::SizeAllCursor);
}

void CleanViewPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(e);
    // The press point in panel coordinates; it is subtracted from later positions so the panel
    // moves with the pointer instead of jumping its corner under it.
    m_grab = e->position().toPoint();
    m_dragging = true;
    e->accept();
}

void CleanViewPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging || !parentWidget())
        return QFrame::mouseMoveEvent(e);
    // Kept inside the window, so it can always be reached again.
    QPoint to = mapToParent(e->position().toPoint()) - m_grab;
    const QRect room = parentWidget()->rect();
    // For a window 800 px wide and a panel 300 px wide, x stays within 0..500. std::max keeps the
    // upper bound at 0 or more when the panel is wider than the window, so std::clamp always gets
    // lo <= hi.
    to.setX(std::clamp(to.x(), 0, std::max(0, room.width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, room.height() - height())));
    move(to);
    e->accept();
}

void CleanViewPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // A release of any button ends the drag.
    m_dragging = false;
    QFrame::mouseReleaseEvent(e);
}

// ---- view ----

CleanView::CleanView(QMainWindow* window, PageViewer* view, QListWidget* pageList, QList<QWidget*> aside,
    const Language& lang, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_view(view)
    , m_pageList(pageList)
    , m_aside(std::move(aside))
    , m_lang(lang)
{
    // The panel is a child of the main window outside any layout, so it floats over the window's
    // contents.
    m_panel = new CleanViewPanel(window);
    auto* row = new QHBoxLayout(m_panel);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(2);
    QStyle* st = window->style();
    // Each button shows its icon, or the label when there is no icon. It keeps its language key in
    // a property and takes its tool tip from that key. Its arrow cursor overrides the panel's move
    // cursor. Buttons go into the row in the order of these calls.
    const auto tool = [&](const char* tipKey, const QIcon& icon, const QString& label, auto run) {
        auto* b = new QToolButton;
        if (icon.isNull())
            b->setText(label);
        else
            b->setIcon(icon);
        b->setProperty(tipKeyProperty, QString::fromLatin1(tipKey));
        b->setToolTip(m_lang.GetLangText(tipKey));
        b->setAutoRaise(true);
        b->setCursor(Qt::ArrowCursor);
        connect(b, &QToolButton::clicked, this, run);
        row->addWidget(b);
        return b;
    };
    tool("Tip_Prev", st->standardIcon(QStyle::SP_ArrowBack), QString(), [this] { turnPage(-1); });
    m_pageLabel = new QLabel;
    m_pageLabel->setMinimumWidth(80);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_pageLabel);
    tool("Tip_Next", st->standardIcon(QStyle::SP_ArrowForward), QString(), [this] { turnPage(1); });
    row->addSpacing(8);
    tool("Tip_ZoomOut", QIcon(), QStringLiteral("−"), [this] { m_view->zoomOut(); });
    tool("Tip_ZoomIn", QIcon(), QStringLiteral("+"), [this] { m_view->zoomIn(); });
    tool("Tip_ZoomAuto", QIcon(), QStringLiteral("↔"), [this] { m_view->zoomAuto(); });
    row->addSpacing(8);
    // The menu text's '&' mnemonic markers are removed so they do not show on the button.
    QToolButton* printButton = tool("Print...", QIcon(), m_lang.GetLangText("Print...").remove(u'&'), [this] {
        // The print callback is optional; when it is unset the button does nothing.
        if (print)
            print();
    });
    printButton->setObjectName(QStringLiteral("CleanViewPrint"));
    printButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QToolButton* close
        = tool("Tip_Close", st->standardIcon(QStyle::SP_TitleBarCloseButton), QString(), [this] { end(); });
    close->setObjectName(QStringLiteral("CleanViewClose"));
    m_panel->adjustSize();
    m_panel->hide();

    // The shortcut belongs to the window and stays disabled until start, so outside the clean view
    // it never takes Escape away from the window.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &CleanView::end);
    // The label follows page changes from any source, not only from turnPage.
    connect(m_pageList, &QListWidget::currentRowChanged, this, [this] { refreshPageLabel(); });
}

void CleanView::start()
{
    // A second start would record widgets that are already hidden as invisible, and they would not
    // come back at end.
    if (m_on)
        return;
    m_on = true;
    m_hidden.clear();
    // Only visible widgets are recorded, so anything already hidden stays hidden after end.
    // QPointer lets end skip a widget deleted in the meantime.
    const auto stepAside = [this](QWidget* w) {
        if (w && w->isVisible()) {
            m_hidden << QPointer<QWidget>(w);
            w->hide();
        }
    };
    // Only the main window's own tool windows and bars: a dialog's are none of ours.
    for (QDockWidget* d : m_window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        stepAside(d);
    for (QToolBar* b : m_window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        stepAside(b);
    stepAside(m_window->statusBar());
    for (QWidget* w : m_aside)
        stepAside(w);

    // The page as printed: no rulers, no margin frame, no grid.
    m_rulers = m_view->showRuler;
    m_frame = m_view->showFrame;
    m_grid = m_view->showGrid;
    m_view->showRuler = false;
    m_view->showFrame = false;
    m_view->showGrid = false;
    // layoutRulers and redraw apply the changed flags to the page area at once.
    m_view->layoutRulers();
    m_view->redraw();

    refreshPageLabel();
    m_panel->adjustSize();
    // Top right, over the desk beside the page rather than over the notes. The window is laid out
    // again only later, so its own corner is the measure, not the page area's.
    const int top = m_window->centralWidget() ? m_window->centralWidget()->y() : 0;
    // For a window 1000 px wide and a panel 260 px wide, x = 712; max(0, …) keeps the panel on the
    // window when the window is narrower.
    m_panel->move(std::max(0, m_window->width() - m_panel->width() - 28), top + 12);
    m_panel->show();
    m_panel->raise();
    m_escape->setEnabled(true);
}

void CleanView::end()
{
    if (!m_on)
        return;
    // m_on is cleared first, so a second end, or Escape arriving during the restore, returns at
    // once.
    m_on = false;
    m_escape->setEnabled(false);
    m_panel->hide();
    for (const QPointer<QWidget>& w : m_hidden) {
        if (w)
            w->show();
    }
    m_hidden.clear();
    // The view flags go back to the values saved by start, not to defaults.
    m_view->showRuler = m_rulers;
    m_view->showFrame = m_frame;
    m_view->showGrid = m_grid;
    m_view->layoutRulers();
    m_view->redraw();
}

void CleanView::turnPage(int step)
{
    const int row = m_pageList->currentRow() + step;
    // Steps past either end are ignored: on the first page, -1 gives row -1 and nothing happens.
    // With no current row, +1 goes to row 0.
    if (row < 0 || row >= m_pageList->count())
        return;
    m_pageList->setCurrentRow(row);
    refreshPageLabel();
}

void CleanView::refreshPageLabel()
{
    // No current row (-1) shows as page 1. Row 2 of 5 becomes "3 / 5", put in place of "[VAL]" in
    // the language text.
    const int row = std::max(0, m_pageList->currentRow());
    m_pageLabel->setText(m_lang.GetLangText("Cap_PageNum")
                             .replace(QStringLiteral("[VAL]"),
                                 QStringLiteral("%1 / %2").arg(row + 1).arg(m_pageList->count())));
}

} // namespace tunola
