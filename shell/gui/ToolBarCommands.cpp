/*
 * Assembles the main tool bar from menu commands looked up by caption key and from a few actions
 * of its own, recording for each button a tip key and a reason function. A reason function returns
 * a language key while its command cannot run and an empty string while it can; showTip joins the
 * tip text, the shortcut and, for a disabled button only, that reason into the tooltip. The
 * pointer tool buttons form one exclusive group kept in step with the SelectionController through
 * showTool. refresh sets the enabled state of the bar's own actions from whether a document is
 * open and rebuilds every tooltip.
 */
#include "shell/gui/ToolBarCommands.h"

#include "edit/EditContext.h"
#include "shell/core/Language.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/SelectionController.h"
#include "shell/gui/ToolBarIcons.h"
#include "store/DocumentSet.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

namespace tunola {

ToolBarCommands::ToolBarCommands(ToolBarParts parts, QToolBar* bar, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // A null result here makes add() leave that command off the bar.
    const auto menu = [this](const char* key) { return m_parts.action(QString::fromLatin1(key)); };
    // Own actions are parented to the window, and the caption key is stored as a property so
    // retranslate can set their text again later.
    const auto own = [this](const char* key, ToolIcon icon, void (ToolBarCommands::*run)()) {
        auto* a = new QAction(m_parts.window);
        a->setProperty(captionKeyProperty, QString::fromLatin1(key));
        a->setIcon(toolBarIcon(icon));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    m_refresh = own("Tip_ReFlash", ToolIcon::Refresh, &ToolBarCommands::refreshPage);
    m_finish = own("Tip_FreeSel", ToolIcon::FinishEdit, &ToolBarCommands::finishEdit);
    m_toolBox = own("Tip_ToolBox", ToolIcon::ToolBox, &ToolBarCommands::toggleToolBox);
    // The pointer tools: one is on at a time, the band tool's button being "finish edit".
    SelectionController* pointer = m_parts.editing->selectionTools();
    auto* tools = new QActionGroup(this);
    tools->setExclusive(true);
    // Captured by reference because it only runs inside this constructor; the connected lambda
    // copies the controller pointer and the tool kind, since it outlives the constructor.
    const auto tool = [&](const char* key, ToolIcon icon, PointerTool kind) {
        auto* a = new QAction(m_parts.window);
        a->setProperty(captionKeyProperty, QString::fromLatin1(key));
        a->setIcon(toolBarIcon(icon));
        a->setCheckable(true);
        a->setActionGroup(tools);
        connect(a, &QAction::triggered, this, [pointer, kind] { pointer->setTool(kind); });
        m_tools[int(kind)] = a;
        return a;
    };
    // The finish action joins the exclusive group in the FreeSelect slot, so it is both the finish
    // command and the pressed state of that tool.
    m_finish->setCheckable(true);
    m_finish->setActionGroup(tools);
    m_tools[int(PointerTool::FreeSelect)] = m_finish;
    QAction* selectTool = tool("Tip_SelMove", ToolIcon::PointerSelect, PointerTool::Select);
    QAction* textTool = tool("Tip_InputEdit", ToolIcon::PointerText, PointerTool::Text);
    QAction* panTool = tool("Tip_PaperMove", ToolIcon::PointerPan, PointerTool::Pan);
    QAction* zoomTool = tool("Tip_Zoom", ToolIcon::PointerZoom, PointerTool::Zoom);
    // When the tool changes by any other route, the matching button is pressed and the group
    // releases the rest.
    connect(pointer, &SelectionController::toolChanged, this, &ToolBarCommands::showTool);

    const auto needsDocument = [this] { return documentReason(); };
    // No document is tested first, so current() is reached only while a document is open; an open
    // but locked score then gives Tip_LockedScore.
    const auto changes = [this] {
        const QString r = documentReason();
        if (!r.isEmpty())
            return r;
        return m_parts.documents->current().settings().locked ? QStringLiteral("Tip_LockedScore") : QString();
    };
    const auto context = [this] { return m_parts.editing->context(); };
    const auto icon = [](QAction* a, ToolIcon i) {
        if (a)
            a->setIcon(toolBarIcon(i));
        return a;
    };

    add(bar, icon(menu("New(&N)..."), ToolIcon::New), "Tip_New", {});
    add(bar, icon(menu("Open(&O)..."), ToolIcon::Open), "Tip_Open", {});
    add(bar, icon(menu("Save(&S)..."), ToolIcon::Save), "Tip_Save", needsDocument);
    add(bar, icon(menu("Print..."), ToolIcon::Print), "Tip_Print", needsDocument);
    add(bar, icon(menu("Preview..."), ToolIcon::Preview), "Tip_Preveiw", needsDocument);
    add(bar, icon(menu("Properties..."), ToolIcon::Properties), "Tip_Pro", needsDocument);
    bar->addSeparator();
    // The button is the menu's Undo action itself, so when it is disabled with an open, unlocked
    // score the reason left is Tip_NothingToUndo.
    add(bar, icon(menu("Undo(&Z)"), ToolIcon::Undo), "Tip_UDo", [changes, context, this] {
        const QString r = changes();
        if (!r.isEmpty())
            return r;
        return m_parts.action(QStringLiteral("Undo(&Z)"))->isEnabled() ? QString()
                                                                       : QStringLiteral("Tip_NothingToUndo");
    });
    add(bar, icon(menu("Redo(&R)"), ToolIcon::Redo), "Tip_RDo", [changes, this] {
        const QString r = changes();
        if (!r.isEmpty())
            return r;
        return m_parts.action(QStringLiteral("Redo(&R)"))->isEnabled() ? QString()
                                                                       : QStringLiteral("Tip_NothingToRedo");
    });
    // With an open, unlocked score, no edit context or an empty selection gives
    // Tip_NothingSelected.
    add(bar, icon(menu("Delete"), ToolIcon::Delete), "Tip_Delete", [changes, context] {
        const QString r = changes();
        if (!r.isEmpty())
            return r;
        EditContext* ctx = context();
        return ctx && !ctx->selection.isEmpty() ? QString() : QStringLiteral("Tip_NothingSelected");
    });
    add(bar, icon(menu("Copy"), ToolIcon::Copy), "Tip_Copy", needsDocument);
    add(bar, icon(menu("Paste"), ToolIcon::Paste), "Tip_Paste", changes);
    add(bar, m_refresh, "Tip_ReFlash", needsDocument);
    bar->addSeparator();
    add(bar, selectTool, "Tip_SelMove", needsDocument);
    add(bar, textTool, "Tip_InputEdit", needsDocument);
    add(bar, m_finish, "Tip_FreeSel", needsDocument);
    add(bar, panTool, "Tip_PaperMove", needsDocument);
    add(bar, zoomTool, "Tip_Zoom", needsDocument);
    bar->addSeparator();
    add(bar, icon(menu("SplSymbol(&U)"), ToolIcon::Palette), "Tip_SplSign", {});
    add(bar, icon(menu("ReduceSemitone"), ToolIcon::Tone), "Tip_Tone", {});
    add(bar, m_toolBox, "Tip_ToolBox", {});
    add(bar, icon(menu("AutoAlign..."), ToolIcon::AutoAlign), "Tip_AutoAlign", changes);
    add(bar, icon(menu("SysImgLib..."), ToolIcon::Picture), "Tip_InputPic", changes);
    bar->addSeparator();
    add(bar, menu("Tip_ZoomIn"), "Tip_ZoomIn", needsDocument);
    add(bar, menu("Tip_ZoomOut"), "Tip_ZoomOut", needsDocument);
    add(bar, menu("Tip_ZoomAuto"), "Tip_ZoomAuto", needsDocument);
    bar->addSeparator();
    // One button for both: the selection when there is one, else the whole score.
    auto* play = new QAction(m_parts.window);
    play->setProperty(captionKeyProperty, QStringLiteral("Tip_Play"));
    play->setIcon(toolBarIcon(ToolIcon::Play));
    // menu and context are copied in; if neither play command exists in the menus, the click does
    // nothing.
    connect(play, &QAction::triggered, this, [this, menu, context] {
        const EditContext* ctx = context();
        const bool some = ctx && !ctx->selection.isEmpty();
        if (QAction* a = menu(some ? "PlaySel(&E)" : "PlayAll(&P)"))
            a->trigger();
    });
    add(bar, play, "Tip_Play", needsDocument);
    bar->addSeparator();
    // The web commands disable themselves while no score service is set and name the reason.
    const auto ownReason = [this](const char* key) {
        return [this, key] {
            return m_parts.action(QString::fromLatin1(key))->property("disabledReasonKey").toString();
        };
    };
    add(bar, icon(menu("WebScoreList..."), ToolIcon::ScoreList), "Tip_DownLoad",
        ownReason("WebScoreList..."));
    add(bar, icon(menu("WebUpload..."), ToolIcon::Upload), "Tip_UpLoad", ownReason("WebUpload..."));
    // Run after all adds so every button the bar made is covered; NoFocus keeps a click from
    // taking keyboard focus.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        b->setFocusPolicy(Qt::NoFocus);
    // Press the controller's current tool and build every tooltip once at start.
    showTool(pointer->tool());
    refresh();
}

void ToolBarCommands::showTool(PointerTool tool)
{
    // Checking one action in the exclusive group releases the others; an empty slot leaves the
    // group as it is.
    if (QAction* a = m_tools[int(tool)])
        a->setChecked(true);
}

void ToolBarCommands::add(QToolBar* bar, QAction* a, const char* tip, std::function<QString()> reason)
{
    // A null action gets no button and no record, so actions() never returns it either.
    if (!a)
        return;
    a->setProperty(tipKeyProperty, QString::fromLatin1(tip));
    bar->addAction(a);
    m_buttons.append({ a, QString::fromLatin1(tip), std::move(reason) });
    // Whoever enables or disables the command, the tooltip follows.
    connect(a, &QAction::changed, this, [this, a] {
        // The action is looked up in m_buttons on each change rather than holding a reference into
        // the list, which later appends may move.
        for (const Button& b : m_buttons)
            if (b.action == a)
                showTip(b);
    });
}

QString ToolBarCommands::documentReason() const
{
    return m_parts.documents->hasCurrent() ? QString() : QStringLiteral("Tip_NoDocument");
}

void ToolBarCommands::showTip(const Button& b)
{
    // setToolTip itself emits the action's changed signal, which calls showTip again; the flag
    // ends that loop at once.
    if (m_showing)
        return;
    m_showing = true;
    const QString keys = b.action->shortcut().toString(QKeySequence::NativeText);
    // For example Tip_Save with the shortcut Ctrl+S and no open document gives the Tip_Save text,
    // " (Ctrl+S)", a line break and the Tip_NoDocument text.
    QString tip
        = m_parts.lang->GetLangText(b.tip) + (keys.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(keys));
    if (!b.action->isEnabled()) {
        // The reason is asked for only while the button is disabled; an empty function counts as
        // no reason.
        const QString why = b.reason ? b.reason() : QString();
        if (!why.isEmpty())
            tip += QStringLiteral("\n") + m_parts.lang->GetLangText(why);
    }
    b.action->setToolTip(tip);
    m_showing = false;
}

void ToolBarCommands::refresh()
{
    // The buttons of this bar's own commands are enabled here; the menus' commands by their owners.
    for (QAction* a : { m_refresh, m_finish })
        a->setEnabled(documentReason().isEmpty());
    for (QAction* a : m_tools)
        if (a)
            a->setEnabled(documentReason().isEmpty());
    for (const Button& b : m_buttons)
        showTip(b);
}

void ToolBarCommands::retranslate()
{
    // The finish action is skipped here because the next loop sets its text.
    for (QAction* a : m_tools)
        if (a && a != m_finish)
            a->setText(m_parts.lang->GetLangText(a->property(captionKeyProperty).toString()));
    for (QAction* a : { m_refresh, m_finish, m_toolBox })
        a->setText(m_parts.lang->GetLangText(a->property(captionKeyProperty).toString()));
    // Rebuilds every tooltip in the new language.
    refresh();
}

QList<QAction*> ToolBarCommands::actions() const
{
    QList<QAction*> all;
    // In the order the buttons were added.
    for (const Button& b : m_buttons)
        all << b.action;
    return all;
}

void ToolBarCommands::refreshPage()
{
    if (!m_parts.documents->hasCurrent())
        return;
    // Drawing caches only: the score itself does not change, so a locked score may do it too.
    m_parts.documents->current().ClearNotePart(-1);
    // The page is drawn afresh after its caches are emptied.
    m_parts.redrawPage();
}

void ToolBarCommands::finishEdit()
{
    // The click has already pressed this button in the group; showing the controller's actual tool
    // puts the pressed state back.
    if (!m_parts.documents->hasCurrent()) {
        showTool(m_parts.editing->selectionTools()->tool());
        return;
    }
    m_parts.editing->selectionTools()->finishEditAndSelect();
    // A refused commit leaves the tool as it was.
    showTool(m_parts.editing->selectionTools()->tool());
}

void ToolBarCommands::toggleToolBox()
{
    // Found by object name; without such a dock the button does nothing.
    auto* dock = m_parts.window->findChild<QDockWidget*>(QStringLiteral("ToolBox"));
    if (!dock)
        return;
    // A tool box hidden behind another tab comes to the front rather than going away.
    const bool inSight = dock->isVisible() && !dock->visibleRegion().isEmpty();
    if (inSight) {
        dock->hide();
        return;
    }
    dock->show();
    dock->raise();
}

} // namespace tunola
