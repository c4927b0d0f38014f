#pragma once

#include "edit/RecordSelection.h"
#include "edit/UndoRing.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

// The editing state of one open document, and what an editing command answers. Every command is
// a plain function (Document&, EditContext&, args): it takes the undo snapshot, changes the store,
// empties the draw lists its change affects and says what must be drawn again. Widgets only turn
// events into commands and mirror the inline editor into `editor`.
namespace tunola {

// The inline editor as the commands see it. Geometry is in page-view twips: store twips times the
// zoom. The window copies the text box into this before a command and back after one.
struct InlineEditor {
    bool visible = false;
    QString text; // lines joined by CR LF
    double left = 0, top = 0, width = 0, height = 0;
    QString fontName;
    double fontSize = 16;
    bool bold = false, italic = false;
    int32_t foreColor = 0; // 0x00BBGGRR
    int selStart = 0;
    bool freeEdit = false;

    // `HideTxtTemp`: hidden and empty.
    void hide()
    {
        visible = false;
        text.clear();
        selStart = 0;
    }
};

// "Word" or "Note" in the font box: "Note" makes committed records notation records.
enum class TextMode { Word, Note };

// The pointer tools of the page view. The text tool opens the editor on an empty place.
enum class PointerTool { Select, Text, FreeSelect, Pan, Zoom };

// What the property panel shows and what "Change" applies. Positions are the texts of the boxes,
// in pixels; an empty box keeps the stored value.
struct PropertyPanel {
    QString x, y, w, h, angle;
    QString fontName;
    double fontSize = 0;
    int32_t color = 0;
    bool bold = false, italic = false;
    bool lockWHR = false; // "LockW-H-R"
    bool alignWithNote = false, alignWithNoteEnabled = false; // pictures
    bool barEquSplit = false, barEquSplitEnabled = false; // notation lines: exp item 0
    bool allowBarCount = true, allowBarCountEnabled = false; // notation lines: exp item 1
    // Lyric lines: syllables on the sounding notes (exp item 9).
    bool soundingLyrics = false, soundingLyricsEnabled = false;
    // The third check's caption follows the kinds selected: "Cap_BarEquSpilt" for notation lines,
    // "Cap_ScatArrangement" for marks and texts, "Cap_LyricCenAll" for lyric lines.
    QString thirdCaption = QStringLiteral("Cap_BarEquSpilt");
};

// A message for the user: caption and text are language keys.
struct EditMessage {
    enum class Kind { None, Information, Window }; // a message box, or the program's message window
    Kind kind = Kind::None;
    QString caption;
    QString text;
    bool isEmpty() const { return kind == Kind::None; }
};

// What must be drawn again after a command.
enum class Redraw {
    Nothing,
    Editor, // only the inline editor changed
    Page, // the page: records with emptied draw lists are laid out, the rest replayed
    Reload, // the store was replaced (undo, history): settings, page list and page again
};

struct EditResult {
    bool ok = true; // false: the command failed or was refused (see message)
    bool changed = false; // the store changed: the document counts as modified
    Redraw redraw = Redraw::Nothing;
    QList<int> emptied; // records whose draw lists were emptied
    int record = 0; // the record the command made or changed, when one
    EditMessage message;

    static EditResult refused(EditMessage m)
    {
        EditResult r;
        r.ok = false;
        r.message = std::move(m);
        return r;
    }
    // Merges what a later step of the same command did.
    void add(const EditResult& other);
};

class EditContext {
public:
    EditContext(const QString& workFolder, int documentNumber);

    int CurRecord = -1; // record in the editor or in the property panel; -1: new text
    int CurLayer = LayerNote; // the layer chosen in the layer list
    QString PendingExp; // the `exp` the next commit stores
    QString NewRecordTag; // `bak` of records made from the editor
    TextMode mode = TextMode::Note;
    PointerTool tool = PointerTool::Text;
    RecordSelection selection;
    // Where the pointer last went down on the page (page twips): paste puts records there. None
    // before the first press: records then paste where they were.
    std::optional<QPointF> lastPress;
    InlineEditor editor;
    PropertyPanel panel;
    UndoRing undo;

    // The view: zoom factors and the screen's twips per pixel.
    double ZoomX = 1, ZoomY = 1;
    double twipsPerPixelX = 15, twipsPerPixelY = 15;

    // Default font per layer (the font box shows the current layer's) and the font of new
    // notation text.
    std::array<QString, 5> layerFont;
    std::array<double, 5> layerFontSize = { 20, 16, 11, 11, 11 };
    QString noteFont = QStringLiteral("LFMFont");
    // The recent-font list, in the order the fonts were first chosen.
    QStringList recentFonts;

    bool noteChosen() const { return mode == TextMode::Note; }
    void setSystemFont(const QString& family);
};

} // namespace tunola
