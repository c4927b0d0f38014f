#pragma once

#include "edit/EditContext.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QKeyEvent;
class QPainter;
class QToolButton;
class QWidget;

// The editing side of the main window: one editing context per open document, the inline editor
// laid over the page with its OK and Cancel buttons, the property panel, and the Edit commands.
// Everything here only turns events into the commands of edit/ and shows their answers.
namespace tunola {

class Document;
class DocumentSet;
class DocumentUi;
class Language;
class LFTextBox;
class PageViewer;
class PropertyPanelWidget;
class SelectionController;

class EditingController : public QObject {
    Q_OBJECT
public:
    EditingController(DocumentSet& set, PageViewer& view, DocumentUi& ui, Language& lang,
        const QString& workFolder, const QString& systemFont, QWidget* window);
    ~EditingController() override;

    // The current document's context (made on first use), null without a document.
    EditContext* context();
    EditContext* contextOf(Document& doc);

    LFTextBox* textBox() const { return m_box; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }
    PropertyPanelWidget* panel() const { return m_panel; }

    // The Edit commands.
    void editRecord(); // "Edit"
    void deleteRecords(); // "Delete"
    void clearLayer(); // "Clear"
    void undo();
    void redo();
    void history();
    void applyPanel(); // "Change"
    void chooseFontColour(); // the swatch and "FontColor..."
    void chooseBackColour(); // "BackColor..."
    void commit(); // OK, Ctrl+Enter
    void lyricsUnderLine(); // "LyricsUnderLine", Ctrl+L
    void cancel(); // Cancel, Esc

    // The mouse and keyboard on the page for the selection, and the clipboard commands.
    SelectionController* selectionTools() const { return m_selectionTools; }

    // The page view's height in page-view twips (for the editor's size).
    double viewHeight() const;

    // Shows the answer of a command run elsewhere (note entry, transposition): messages, redraw.
    void applyResult(const EditResult& r) { apply(r); }

    // For the document commands: finish a pending edit (asks), write it back, forget it.
    bool finishEdit();
    void commitEditedRecord();
    void clearEditor();
    void clearSelection();
    void takeSnapshot(Document& doc);
    // Drops the contexts (and snapshots) of documents no longer open.
    void forgetClosedDocuments();
    // After a document switch or reload: the panel, the layer and the actions follow.
    void refresh();

    // The layer chosen in the layer list.
    void setLayer(int layer);
    void setMode(TextMode mode);
    // Keys the box does not take itself go here first (note entry).
    void setKeyHook(std::function<bool(QKeyEvent*)> hook) { m_keyHook = std::move(hook); }
    // The Edit actions the controller enables and disables.
    void setActions(QAction* undo, QAction* redo, QAction* edit, QAction* del, QAction* clear);
    void retranslate();

    QColor paper() const { return m_paper; }

    // Shows a command's answer: its message, the modified mark, the redraw, editor and panel.
    void apply(const EditResult& r);

Q_SIGNALS:
    void layerChosen(int layer); // a click picked a record of another layer
    void actionsUpdated(); // the Edit actions were enabled or disabled again
    // A line for the status bar: the syllable and note counts while a lyric line is typed, empty
    // when there is nothing to say.
    void statusText(const QString& line);

private:
    void showEditor();
    void placeEditor();
    void readBox();
    void boxChanged();
    void reportLyricCounts();
    bool boxKey(QKeyEvent* e);
    void showPanel();
    void updateActions();
    void fillFontBox();
    void fontChosen(const QString& family);
    void fontSizeChosen(double points);
    void styleChosen(const char* field, bool on);
    void sendToSelection(const QList<QPair<QString, QString>>& changes);
    void openLink();
    void zoomChanged(double zoom);
    bool eventFilter(QObject* watched, QEvent* event) override;

    DocumentSet& m_set;
    PageViewer& m_view;
    DocumentUi& m_ui;
    Language& m_lang;
    QString m_workFolder;
    QString m_systemFont;
    QWidget* m_window;
    std::map<int, std::unique_ptr<EditContext>> m_contexts; // by document number
    LFTextBox* m_box = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    PropertyPanelWidget* m_panel = nullptr;
    SelectionController* m_selectionTools = nullptr;
    QAction *m_undo = nullptr, *m_redo = nullptr, *m_edit = nullptr, *m_delete = nullptr, *m_clear = nullptr;
    std::function<bool(QKeyEvent*)> m_keyHook;
    QStringList m_recentFonts;
    QStringList m_usableFonts;
    QStringList m_notationFonts;
    bool m_usableFontsRead = false;
    QString m_savedText; // the editor's text before the last key (restored when it overflows)
    int m_savedCaret = 0;
    bool m_syncing = false;
    bool m_textUndone = false; // the editor's one-step undo was just used
    QString m_lyricStatus; // the counts last reported
    double m_zoom = 1;
    QColor m_paper = Qt::white;
};

} // namespace tunola
