#pragma once

#include "edit/CopyBuffer.h"
#include "edit/EditContext.h"
#include "edit/GotoChooser.h"
#include "edit/MousePointer.h"
#include "edit/SelectionCommands.h"
#include "edit/SelectionGestures.h"
#include "output/PictureFlavours.h"
#include "render/DrawContext.h"
#include "shell/gui/PageView.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QKeyEvent;
class QPainter;
class QMenu;
class QWidget;

// The mouse and keyboard on the page for the selection: clicks, the rubber band, dragging, the
// handles, the arrow keys, the pointer, the page and layer chooser, the record pop-up menu, and the
// copy, cut, paste, voice copy and picture commands. Events become the commands of edit/.
namespace tunola {

class DocumentSet;
class DocumentUi;
class EditingController;
class GotoPanel;
class Language;
class MouseToolWindow;
class PageViewer;

class SelectionController : public QObject {
    Q_OBJECT
public:
    SelectionController(EditingController& editing, DocumentSet& set, PageViewer& view, DocumentUi& ui,
        Language& lang, const QString& workFolder, QWidget* window);
    ~SelectionController() override;

    void copy(); // "Copy", Ctrl+C
    void cut(); // "Cut", Ctrl+X
    void paste(); // "Paste", Ctrl+V
    void copyPicture(); // "Copy2CB", Ctrl+B
    void voiceCopy(); // "VoiceCopy"
    void selectAll(); // "SelectAll(&A)"
    void makeGroup(); // "MakeGroup"
    void delGroup();
    // Whether the selection holds a group: only then is there something to ungroup.
    bool hasGroupSelected() const; // "DelGroup"

    // The record pop-up menu shows these (the window's own actions, in order; null: a separator).
    void setPopupActions(const QList<QAction*>& actions);
    QMenu* popupMenu() const { return m_popup; }
    // Enables the pop-up's items for the selection (`mnupop2` before it opens).
    void preparePopup();
    // The items the pop-up manages go back to enabled once it closes: the same actions serve the
    // Edit menu and its shortcuts, which check for themselves.
    void releasePopup();

    // The pointer tool of the page view: the tool bar's pointer buttons and the mouse tool window.
    void setTool(PointerTool tool);
    PointerTool tool() const { return m_tool; }
    // "Tip_FreeSel": stores a pending edit; once stored, the editor closes and the band tool is on.
    void finishEditAndSelect();
    // The mouse tool window (`picmousesel`): Esc on the page shows or hides it, a right click with
    // the zoom pointer shows it at the pointer.
    MouseToolWindow* mouseTools() const { return m_mouseTools; }
    void toggleMouseTools();
    void mouseToolChosen(int button); // its buttons, 27..35
    void retranslate();

    const CopyBuffer& copyBuffer() const { return m_buffer; }
    const MousePointer& pointer() const { return m_pointer; }
    bool dragging() const { return m_mode != Mode::None && m_moved; }
    GotoPanel* gotoPanel() const { return m_goto; }
    // For tests: the layer window's answer instead of asking (a null function asks).
    std::function<std::optional<LayerChoice>()> chooseLayers;

Q_SIGNALS:
    void pageChosen(int page); // the chooser picked a page
    void toolChanged(tunola::PointerTool tool);

private:
    enum class Mode { None, Click, Move, Resize, Rotate, Band, Pan };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void pressed(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void moved(QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void released(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    bool keyPressed(QKeyEvent* e);
    bool keyReleased(QKeyEvent* e);
    void startDrag();
    void endDrag();
    void clickAt(QPointF at, Qt::KeyboardModifiers mods);
    void bandEnded(QPointF at, Qt::KeyboardModifiers mods);
    void hover(QPointF at);
    void showChooser();
    void setPointer(const QString& request);
    QString toolPointer() const; // the pointer request of the current tool
    void zoomAt(bool in, QPoint surfacePoint);
    QPoint inMouseToolParent(QPointF surfacePoint) const;
    void drawOverlay(QPainter& p);
    void putOnClipboard(
        const QString& bufferText, const PictureFlavours& pictures, const QString& plainText = QString());
    void copyArea(const QRectF& bandPx);
    std::optional<LayerChoice> askLayers();
    QStringList layerNames() const;
    bool editable() const;
    EditContext* context() const;
    QPointF pageTwips(QPointF surfacePx) const;
    QPointF viewTwips(QPointF surfacePx) const { return surfacePx * kTwipsPerPixel; }
    HandleSizes handleSizes() const;

    static constexpr double kTwipsPerPixel = 15;

    EditingController& m_editing;
    DocumentSet& m_set;
    PageViewer& m_view;
    DocumentUi& m_ui;
    Language& m_lang;
    QString m_workFolder;
    QWidget* m_window;
    CopyBuffer m_buffer; // one for the program: every document copies into and pastes from it
    MousePointer m_pointer;
    PointerTool m_tool = PointerTool::Text;
    MouseToolWindow* m_mouseTools = nullptr;
    bool m_escapePressed = false; // Esc went down on the page itself
    GotoChooser m_chooser;
    GotoPanel* m_goto = nullptr;
    QMenu* m_popup = nullptr;
    QList<QAction*> m_popupActions;
    ArrowNudge m_nudge;
    PagePictures m_pictures; // what m_dc may read
    DrawContext m_dc; // replays the moving records and makes the clipboard pictures

    // The gesture of the button held.
    Mode m_mode = Mode::None;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_wasSelected = false; // the record under the press was selected before it
    int m_handle = HandleNone;
    QPointF m_pressAt, m_lastAt; // surface pixels
    std::vector<Record> m_moving; // the dragged records with their draw lists
    QHash<int, int> m_riders; // records carried by a dragged notation line, to that line
};

} // namespace tunola
