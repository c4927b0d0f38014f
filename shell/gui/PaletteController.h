#pragma once

#include "edit/SignLibrary.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QWidget;

// The symbol palette and the sign library in the main window: a button writes its character or
// sign into the inline editor (or runs its Insert command), a right click takes its mark out of the
// selection again, "ChgBeat" asks for a tuplet number.
namespace tunola {

class DocumentSet;
class DocumentUi;
class EditingController;
class Language;
class FontSymbolWindow;
class SymbolPalettePanel;
struct EntryState;

class PaletteController : public QObject {
    Q_OBJECT
public:
    PaletteController(EditingController& editing, DocumentSet& set, DocumentUi& ui, Language& lang,
        EntryState& entry, const QString& notationFont, QWidget* window);

    SymbolPalettePanel* panel() const { return m_panel; }
    void setSignFolder(const QString& folder);
    void retranslate();

    void buttonPressed(int button);
    void buttonRemoved(int button);
    void signPressed(const Sign& sign);
    void signRemoved(const Sign& sign);
    // A double-click in the special character list.
    void specialChosen(const QString& text);

    // The font symbol window ("FontSplSymbol(&U)", Ctrl+G, palette button 22), made on first use.
    void showFontSymbols();
    FontSymbolWindow* fontSymbols() const { return m_fontSymbols; }
    // "IntoDoc" of that window.
    void intoDoc(const QString& font, const QString& typed, bool vertical);

    // The Insert menu's commands, by caption key.
    std::function<QAction*(const QString& key)> action;
    // Tests answer "ChgBeat" here instead of a person.
    std::function<std::optional<QString>()> tupletAsked;

private:
    bool editorReady();
    bool locked() const;
    QPointF insertPoint() const;

    EditingController& m_editing;
    DocumentSet& m_set;
    DocumentUi& m_ui;
    Language& m_lang;
    EntryState& m_entry;
    QWidget* m_window;
    SymbolPalettePanel* m_panel = nullptr;
    FontSymbolWindow* m_fontSymbols = nullptr;
};

} // namespace tunola
