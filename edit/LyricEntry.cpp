/*
 * Places lyric lines under notation lines and counts a verse's syllables against the notes above
 * it. Every position comes from the page's records: noteLineAbove finds the notation line that
 * governs a height, and newVerseTop finds the spot below that line's existing lyric records.
 * LyricsUnderLine and snapNewLyricLine turn that store position into editor pixels with ctx.ZoomY.
 * lyricCounts reads the open editor's text and compares the verse at the caret with the note roles
 * that notesAbove takes from the voice band the editor's top falls in.
 */
#include "edit/LyricEntry.h"

#include "edit/EditorText.h"
#include "edit/PageRecords.h"
#include "render/LyricSyllables.h"
#include "render/LyricWidths.h"
#include "render/NoteSyntax.h"
#include "render/TimeWalk.h"
#include "store/Document.h"

#include <algorithm>

namespace tunola {

namespace {

    // A first verse stands this far below its notation line: the lyric distance the automatic
    // layout starts with.
    constexpr double kNoteToLyricGap = 300;

    // The current record of a tempdata selection by bh, or nullopt. A bh of 0 or less is rejected
    // before the store is asked, so callers can pass noteLineAbove's "none" result straight in.
    std::optional<Record> recordOf(Document& doc, int bh)
    {
        clsDB& db = doc.tempdata();
        if (bh <= 0 || !db.select(Selection::byBh(bh)) || db.isEOF())
            return std::nullopt;
        return db.current();
    }

    // The voice of a notation line whose band a lyric line starting at `y` lies in: the first whose
    // band (its text height and extra space) ends below `y`, else the last.
    int voiceAt(const Record& line, int voices, double y)
    {
        const syntax::NoteExp exp = syntax::parseNoteExp(line.exp);
        double end = line.y;
        // Bands are stacked down from line.y, one per voice, each the height of "1" at that
        // voice's font size plus its extra space. Example: line.y 1000 and two bands of 240 end at
        // 1240 and 1480, so y 1300 picks voice 1. Zero voices returns 0.
        for (int v = 0; v < voices; ++v) {
            end += Document::measureText(QStringLiteral("1"), line.fn, exp.fontSize(v, line.fs), false, false)
                       .height()
                + exp.extraSpacePx(v) * 15;
            if (end > y)
                return v;
        }
        return std::max(voices - 1, 0);
    }

} // namespace

int noteLineAbove(Document& doc, int page, double y)
{
    int found = 0;
    // The early break relies on the page's records coming in ascending y. The last notation line
    // with y at or above the given y wins, and a line exactly at y counts.
    for (const Record& r : recordsOfPage(doc, page)) {
        if (r.y > y)
            break;
        if (isNotationLine(r))
            found = r.bh;
    }
    return found;
}

double newVerseTop(Document& doc, int noteBh)
{
    const std::optional<Record> line = recordOf(doc, noteBh);
    if (!line)
        return 0;
    std::vector<Record> records = recordsOfPage(doc, line->p);
    // These pointers point into `records`, which must stay alive and unchanged while they are
    // used.
    std::vector<const Record*> following;
    bool after = false;
    for (const Record& r : records) {
        if (after)
            following.push_back(&r);
        // Set after the test, so the note line itself is not pushed.
        after = after || r.bh == noteBh;
    }
    // Without lyric lines this gives h + 300, e.g. 2000 gives 2300. With lyric lines the first
    // one's h replaces this value rather than being compared with it, and the largest h wins, e.g.
    // 2600 and 2900 give 2900.
    double top = line->h + kNoteToLyricGap;
    bool any = false;
    for (const Record* r : lyricRecordsBelow(following, *line)) {
        top = any ? std::max(top, double(r->h)) : double(r->h);
        any = true;
    }
    return top;
}

void snapNewLyricLine(Document& doc, EditContext& ctx, double y)
{
    const int line = noteLineAbove(doc, doc.CurPage, y);
    if (line <= 0)
        return;
    ctx.editor.top = newVerseTop(doc, line) * ctx.ZoomY;
}

EditResult LyricsUnderLine(Document& doc, EditContext& ctx, double viewHeight)
{
    if (doc.settings().locked)
        return EditResult::refused({ EditMessage::Kind::Information, QStringLiteral("Msg_Tips"),
            QStringLiteral("Err_UnableEdit") });
    int line = 0;
    // Any other kind of selected record leaves line at 0, which recordOf rejects, giving
    // Err_SelectFirst.
    if (const std::optional<Record> r = recordOf(doc, ctx.selection.last())) {
        if (isNotationLine(*r))
            line = r->bh;
        else if (r->t == LayerWord)
            line = noteLineAbove(doc, r->p, r->y);
    }
    const std::optional<Record> note = recordOf(doc, line);
    if (!note)
        return EditResult::refused({ EditMessage::Kind::Information, QStringLiteral("Msg_Tips"),
            QStringLiteral("Err_SelectFirst") });

    doc.CurPage = note->p;
    // Resets the edit state so that the editor opens on a new Lyrics record, not on the selected
    // one.
    ctx.selection.clear();
    ctx.CurLayer = LayerWord;
    ctx.mode = TextMode::Word;
    ctx.CurRecord = -1;
    ctx.PendingExp.clear();
    InlineEditor& e = ctx.editor;
    // An empty layer font keeps the editor's current font name.
    e.fontName = ctx.layerFont[LayerWord].isEmpty() ? e.fontName : ctx.layerFont[LayerWord];
    e.fontSize = ctx.layerFontSize[LayerWord];
    // A lyric line runs under the whole notation line.
    e.left = note->x * ctx.ZoomX;
    e.width = (note->w - note->x) * ctx.ZoomX;
    e.top = newVerseTop(doc, line) * ctx.ZoomY;
    e.text.clear();
    e.selStart = 0;
    GetTxtSize(ctx, viewHeight);
    e.visible = true;
    EditResult result;
    result.redraw = Redraw::Editor;
    return result;
}

std::vector<NoteRole> notesAbove(Document& doc, int page, double y)
{
    const std::optional<Record> line = recordOf(doc, noteLineAbove(doc, page, y));
    if (!line)
        return {};
    const CellGrid grid = walkNoteText(line->datap);
    if (grid.voices.empty())
        return {};
    // The index is in range: voiceAt returns 0..voices-1, and voices is non-empty here.
    return noteRoles(grid.voices[size_t(voiceAt(*line, int(grid.voices.size()), y))]);
}

LyricCounts lyricCounts(Document& doc, const EditContext& ctx)
{
    LyricCounts counts;
    const InlineEditor& e = ctx.editor;
    if (!e.visible || ctx.CurLayer != LayerWord || ctx.noteChosen())
        return counts;
    // Turns the editor's pixel top back into store units so it can be compared with record y
    // values.
    const double y = e.top / ctx.ZoomY;
    if (noteLineAbove(doc, doc.CurPage, y) <= 0)
        return counts;
    const std::vector<NoteRole> roles = notesAbove(doc, doc.CurPage, y);

    // The verse the caret is in.
    const QString text = e.text;
    const int caret = std::clamp(e.selStart, 0, int(text.size()));
    // Finds the verse's bounds: the CRLF before the caret and the CRLF at or after it. Example:
    // "la la\r\nlo" with caret 8 finds start 5, so from is 7; no later CRLF gives to 9, so the
    // verse is "lo".
    const int start = int(text.lastIndexOf(QLatin1String("\r\n"), caret - 1));
    const int from = start < 0 ? 0 : start + 2;
    int to = int(text.indexOf(QLatin1String("\r\n"), caret));
    if (to < 0)
        to = int(text.size());
    const QString verse = text.mid(from, std::max(0, to - from));

    const bool sounding = ctx.PendingExp.isEmpty() || soundingLyrics(ctx.PendingExp);
    if (sounding) {
        for (const LyricSyllable& s : parseVerse(verse).syllables)
            counts.syllables += s.kind == LyricSyllable::Kind::Text || s.kind == LyricSyllable::Kind::Melisma;
        for (NoteRole r : roles)
            counts.notes += r == NoteRole::Starts;
    } else {
        // An older line: a syllable for every note-like character.
        counts.syllables = int(splitSyllables(verse).size());
        counts.notes = int(roles.size());
    }
    counts.valid = true;
    return counts;
}

} // namespace tunola
