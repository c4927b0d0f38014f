#pragma once

#include "edit/SignLibrary.h"

#include <QObject>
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

    // The Insert menu's commands, by caption key.
    std::function<QAction*(const QString& key)> action;
    // Tests answer "ChgBeat" here instead of a person.
    std::function<std::optional<QString>()> tupletAsked;

private:
    bool editorReady();
    bool locked() const;

    EditingController& m_editing;
    DocumentSet& m_set;
    DocumentUi& m_ui;
    Language& m_lang;
    EntryState& m_entry;
    QWidget* m_window;
    SymbolPalettePanel* m_panel = nullptr;
};

} // namespace tunola
