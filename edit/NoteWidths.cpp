#include "edit/NoteWidths.h"

#include "edit/LineCarry.h"
#include "edit/RecordCommands.h"
#include "music/TransposeRecords.h"
#include "store/DocSettings.h"
#include "store/Document.h"
#include "store/Numbers.h"

namespace tunola {

namespace {
    EditMessage info(const char* text)
    {
        return { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QString::fromLatin1(text) };
    }

    bool inRange(int v) { return v >= 0 && v <= kMaxNoteWidth; }
} // namespace

NoteWidths noteWidths(const DocSettings& s)
{
    // The same rounding as the layout's, so the window shows the width the page is drawn with.
    return { { roundHalfEven(s.note4Width), roundHalfEven(s.note8Width), roundHalfEven(s.note16Width),
        roundHalfEven(s.note32Width) } };
}

std::optional<int> noteWidthValue(const QString& text)
{
    const std::optional<int32_t> v = parseWhole(text);
    if (!v || !inRange(*v))
        return std::nullopt;
    return *v;
}

EditResult applyNoteWidths(Document& doc, EditContext& ctx, const NoteWidths& widths)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    for (int v : widths.digits)
        if (!inRange(v))
            return EditResult::refused(info("Err_InputInvalid"));
    // Stored reals that already read as these widths stay as they are: OK on an untouched window
    // neither marks the document modified nor costs an undo step.
    if (noteWidths(doc.settings()) == widths)
        return {};
    undoSave(doc, ctx);
    // Wider notes carry the marks over them along.
    LineCarry carry;
    const QList<int> lines = allNoteRecords(doc);
    carry.capture(doc, lines, lines);
    carry.settingsWillChange();
    DocSettings& s = doc.settings();
    s.note4Width = float(widths.digits[0]);
    s.note8Width = float(widths.digits[1]);
    s.note16Width = float(widths.digits[2]);
    s.note32Width = float(widths.digits[3]);
    if (!doc.SaveOpt())
        return EditResult::refused(info("Err_RecordCreatFail"));
    EditResult result;
    result.emptied = carry.apply(doc);
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

} // namespace tunola
