/*
 * Draws one page of a document. printdata reads the page's records from the working copy in y
 * order. Each shown record either replays its stored draw list or is laid out through the note
 * line renderer or TxtToPic2 while recording, and changed boxes and draw lists are written back
 * inside one transaction. Bar numbers continue from the counts stored for earlier pages, and the
 * page's own count is written only when the stored bar-count record differs. Note-line draw lists
 * end with a context line when the line ends the score or is a keyed staff, so a change of either
 * discards them.
 */
#include "render/PageRender.h"

#include "render/BarLengthMarks.h"
#include "render/BarNumbers.h"
#include "render/DrawContext.h"
#include "render/MarksRender.h"
#include "render/Primitives.h"
#include "render/Replay.h"
#include "render/RowNumbers.h"
#include "store/Document.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <vector>

namespace tunola {

namespace {

    constexpr Colour kGridColour = 13816789; // light grey
    constexpr Colour kFrameColour = 16744576; // light blue

    // Clear, grid and frame: drawn on the surface itself, so neither recorded nor exported.
    void drawBackground(QPainter& p, const DrawContext& dc, const PageView& view, const QRectF& frame,
        double picw, double pich)
    {
        // Twips become pixels as length times zoom divided by twips per pixel: for example, 11906
        // twips at zoom 1 and 15 twips per pixel give about 794 pixels.
        const double zx = dc.zoomX, zy = dc.zoomY;
        const double pw = picw * zx / dc.twipsPerPixelX;
        const double ph = pich * zy / dc.twipsPerPixelY;
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(0, 0, pw, ph), Qt::white);
        if (view.showGrid) {
            p.setPen(QPen(toQColor(kGridColour), 0));
            const double sx = view.gridX * zx / dc.twipsPerPixelX;
            const double sy = view.gridY * zy / dc.twipsPerPixelY;
            // Spacings of half a pixel or less are skipped: they would rule nearly every pixel,
            // and a spacing of 0 would never end the loop.
            if (sy > 0.5) {
                for (double y = sy; y < ph; y += sy)
                    p.drawLine(QPointF(0, y), QPointF(pw, y));
            }
            if (sx > 0.5) {
                for (double x = sx; x < pw; x += sx)
                    p.drawLine(QPointF(x, 0), QPointF(x, ph));
            }
        }
        if (view.showFrame) {
            p.setPen(QPen(toQColor(kFrameColour), 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(
                QPointF(frame.left() * zx / dc.twipsPerPixelX - 1, frame.top() * zy / dc.twipsPerPixelY - 1),
                QPointF(frame.right() * zx / dc.twipsPerPixelX + 1,
                    frame.bottom() * zy / dc.twipsPerPixelY + 1)));
        }
        p.restore();
    }

    // Writes a laid-out record's new x, w, h and draw list back to the working copy, found by its
    // bh; false when the record cannot be selected or the update fails.
    bool saveRecord(Document& doc, const Record& r)
    {
        clsDB& db = doc.tempdata();
        if (!db.select(Selection::byBh(r.bh)) || db.isEOF())
            return false;
        db.setField(QStringLiteral("x"), r.x);
        db.setField(QStringLiteral("w"), r.w);
        db.setField(QStringLiteral("h"), r.h);
        db.setField(QStringLiteral("draw"), r.draw);
        return db.Update();
    }

    // What a note line's drawing depends on beyond its own record: whether it ends the score (its
    // final bar lines) and, with staff voices, the document's key. A draw list made under anything
    // but the plain case carries it as its last line (an opcode the replay skips), so that a line
    // that stops or starts being the last one, or a staff after a change of key, is laid out again.
    QString lineContext(const Record& r, bool endsScore, int key)
    {
        // A key matters only to records whose exp names a staff voice; a key of 0 never adds
        // context.
        const bool keyed = key != 0 && r.exp.contains(QLatin1String("WuXianPu"));
        if (!endsScore && !keyed)
            return {};
        // Example: a staff line under key 3 that does not end the score gets
        // "LINECTX<p>3<p>0\r\n"; a numbered last line gets "LINECTX<p>0<p>1\r\n".
        return QStringLiteral("LINECTX<p>%1<p>%2\r\n").arg(keyed ? key : 0).arg(endsScore ? 1 : 0);
    }

    bool madeUnder(const QString& draw, const QString& context)
    {
        // A list made under another key or end state does not end with this exact context, so it
        // counts as stale.
        if (!context.isEmpty())
            return draw.endsWith(context);
        // Searching from size minus 3 skips the list's trailing CR LF and finds the one before the
        // last line. For "A\r\nLINECTX<p>0<p>1\r\n" the slice starts at LINECTX, so the list was
        // not made under the plain case. With no earlier CR LF the whole list is checked.
        const qsizetype last = draw.lastIndexOf(u"\r\n", draw.size() - 3);
        return !QStringView(draw).sliced(last < 0 ? 0 : last + 2).startsWith(u"LINECTX<p>");
    }

    struct HeaderMusic {
        int key = 0;
        int jiepai = -1;
    };
    // The header's "diao" and "jiepai"; when no header record can be selected they stay 0 and -1.
    HeaderMusic headerMusic(Document& doc)
    {
        clsDB& db = doc.tempdata();
        if (!db.select(Selection::header()) || db.isEOF())
            return {};
        return { db.fieldInt(QStringLiteral("diao")), db.fieldInt(QStringLiteral("jiepai")) };
    }

    // The "BC" record holds the page's bar count, not notes, so it is excluded.
    bool isNoteLine(const Record& r) { return r.note && r.bak != QLatin1String("BC") && !r.datap.isEmpty(); }

    // Whether a page in [from, to) holds a note line.
    bool notesOnPages(Document& doc, int from, int to)
    {
        clsDB& db = doc.tempdata();
        for (int p = from; p < to; ++p) {
            // A page whose selection fails is passed over as if it held no note line.
            if (!db.select(Selection::noteLinesOnPage(p)))
                continue;
            for (; !db.isEOF(); db.MoveNext()) {
                if (isNoteLine(db.current()))
                    return true;
            }
        }
        return false;
    }

} // namespace

// Each CR LF voice is drawn at the record's x, and each next one a line height of "1" lower, in
// twips. out.bottom is the y below the last voice; the page walk takes it as the record's h when
// it lies below y.
LineResult drawNoteTextPlainly(DrawContext& dc, const Record& r, const LineEnv&)
{
    LineResult out;
    dc.visibility = 1;
    // Bold adds 1 and italic adds 2, so a bold italic record gets style 3.
    dc.fontStyle = (r.fb ? 1 : 0) + (r.fi ? 2 : 0);
    double y = r.y;
    for (const QString& voice : r.datap.split(QStringLiteral("\r\n"))) {
        DrawAntiAliasText(dc, voice, r.x, y, 1, 1, r.fn, r.fs, r.fc);
        y += measureTextPixels(dc, QStringLiteral("1"), r.fn, r.fs).height() * dc.twipsPerPixelY;
    }
    out.bottom = y;
    return out;
}

NoteLineRenderer defaultNoteLineRenderer() { return txttopic; }

QRectF pageFrame(const DocSettings& s, double picw, double pich, int page)
{
    // Margins given in millimetres are rounded to whole twips.
    const double leftSetting = std::nearbyint(s.leftMarginMm * kTwipsPerMm);
    const double rightSetting = std::nearbyint(s.rightMarginMm * kTwipsPerMm);
    double left = leftSetting;
    double right = picw - rightSetting;
    // Example: with a 20 mm left and 10 mm right margin, page index 1 gets a 10 mm left margin and
    // a 20 mm right margin.
    if (s.evenOddPage != 0 && page % 2 == 1) {
        left = rightSetting;
        right = picw - leftSetting;
    }
    double top = s.frameTop, bottom = s.frameBottom;
    // A frame whose bottom is not below its top falls back to 5% and 95% of the height: a pich of
    // 16838 gives 842 and 15996.
    if (bottom <= top) {
        top = std::nearbyint(pich * 0.05);
        bottom = std::nearbyint(pich * 0.95);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

PageResult printdata(Document& doc, DrawContext& dc, const PageView& view)
{
    PageResult result;
    const int page = view.page;
    const double picw = doc.picw(), pich = doc.pich();
    result.viewSize = QSize(int(std::nearbyint(picw * dc.zoomX / dc.twipsPerPixelX)),
        int(std::nearbyint(pich * dc.zoomY / dc.twipsPerPixelY)));
    result.frame = pageFrame(doc.settings(), picw, pich, page);

    // Bars before this page come from the stored counts of the earlier pages.
    const PageBars before = doc.GetCurBars(page);
    // An empty font name or a size of 0 in the stored count leaves the context's bar-number
    // settings as they were.
    if (!before.fontName.isEmpty())
        dc.settings.bnFontName = before.fontName;
    if (before.fontSize > 0)
        dc.settings.bnFontSize = int(std::nearbyint(before.fontSize));
    // Example: 12 bars stored for earlier pages make this page start at bar 13.
    const int firstBar = before.barsBefore + 1;
    int running = firstBar;
    result.firstBar = firstBar;

    // When bar lengths are hidden, firstPageOfNotes is simply true, which skips the scan of every
    // earlier page.
    const bool lastPageOfNotes = !notesOnPages(doc, page + 1, doc.pageCount());
    const bool firstPageOfNotes = !view.showBarLengths || !notesOnPages(doc, 0, page);
    const HeaderMusic music = headerMusic(doc);
    const int key = music.key;
    std::vector<Record> records;
    clsDB& db = doc.tempdata();
    // A failed selection marks the result as failed, but the background is still drawn.
    if (db.select(Selection::page(page))) {
        for (; !db.isEOF(); db.MoveNext())
            records.push_back(db.current());
    } else {
        result.ok = false;
        result.error = db.lastError();
    }

    const bool screen = dc.target() == DrawTarget::Screen;
    if (screen && view.direct)
        drawBackground(*view.direct, dc, view, result.frame, picw, pich);
    // An empty page returns before the transaction, so its bar count is not rewritten.
    if (records.empty())
        return result;

    // The score's first and last note lines, when they stand on this page: records come in
    // order of y.
    int scoreStart = -1, scoreEnd = -1;
    for (const Record& r : records) {
        if (!isNoteLine(r))
            continue;
        // The first note line counts as the score's start only when no earlier page holds one; the
        // last note line counts as its end only when no later page does.
        if (firstPageOfNotes && scoreStart < 0)
            scoreStart = r.bh;
        if (lastPageOfNotes)
            scoreEnd = r.bh;
    }

    // The record saves and the bar-count update share this transaction and are committed together
    // at the end.
    clsDB::Transaction tx(db);
    // Only note lines that are laid out refresh this; replayed lines leave the voices of the last
    // laid-out one, which marksEnv reads through its pointer.
    std::vector<VoicePlacement> lastVoices; // of the note record laid out last on this page
    std::vector<bool> dirty(records.size(), false);
    MarksEnv marksEnv;
    marksEnv.voices = &lastVoices;
    marksEnv.programFolder = view.programFolder;
    marksEnv.documentFolder = view.documentFolder;
    marksEnv.startPage = doc.settings().firstPageNumber;
    marksEnv.page = page;

    // Row numbers are a help for editing: on the screen only.
    const bool showRows = view.showRowNumbers && screen;
    // So are the marks of bars whose length does not match the time signature.
    const bool showLengths = view.showBarLengths && screen;
    for (size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        const bool barCount = r.bak == QLatin1String("BC");
        // Hidden note records still count: hiding a layer must not renumber the bars after it.
        int bars = 0;
        if (r.note && !barCount) {
            // dc.firstBar is -1 for a record without bars, so nothing numbers it.
            bars = GetStrBar(r.datap, r.exp);
            dc.firstBar = bars > 0 ? running : -1;
            running += bars;
        }
        // The layer index is range-checked before it indexes view.layers.
        const bool shown
            = !barCount && !r.datap.isEmpty() && r.t >= 0 && r.t < kLayerCount && view.layers[r.t]
            && !(view.leaveOut && view.leaveOut(r.bh));
        const bool endsScore = r.note && r.bh == scoreEnd;
        const QString context = r.note ? lineContext(r, endsScore, key) : QString();
        // A stale list is cleared here. A record that is not shown is still saved with the empty
        // list when lists are kept, so a later view lays it out again.
        if (r.note && !r.draw.isEmpty() && !madeUnder(r.draw, context)) {
            r.draw.clear();
            dirty[i] = view.keepDrawLists;
        }
        if (shown) {
            dc.recordAngle = r.angle;
            dc.centreX = (r.x + r.w) / 2 / dc.twipsPerPixelX;
            dc.centreY = (r.y + r.h) / 2 / dc.twipsPerPixelY;
            if (!r.draw.isEmpty()) {
                // A replay must not record, or it would write a draw list into another.
                dc.setRecording(false);
                dc.visibility = 1;
                DrawStrItems(dc, r.draw);
                ++result.replayed;
            } else {
                // Lays the record out; a turned record or a vertical text line is first laid out
                // without drawing, so that it is drawn about the centre of its final box, the centre
                // its draw list is replayed about.
                auto layOut = [&](Record& rec) {
                    if (rec.note) {
                        LineEnv env;
                        // The records below this one on the page, where its lyric records are
                        // found.
                        for (size_t j = i + 1; j < records.size(); ++j)
                            env.following.push_back(&records[j]);
                        env.staff = view.staffRenderer;
                        env.barNumberBorder = before.border ? 1 : 0;
                        env.endsScore = endsScore;
                        env.key = key;
                        const LineResult line
                            = view.noteRenderer ? view.noteRenderer(dc, rec, env) : LineResult {};
                        // A line that failed part-way keeps what it drew; the page goes on.
                        if (line.bottom > rec.y)
                            rec.h = float(line.bottom);
                        lastVoices = line.voices;
                        // Lyric records laid out after this line lose their draw lists, so they
                        // are laid out against the line's new layout; the search looks only below
                        // this record.
                        for (int bh : line.lyricRecords) {
                            for (size_t j = i + 1; j < records.size(); ++j) {
                                if (records[j].bh == bh && !records[j].draw.isEmpty()) {
                                    records[j].draw.clear();
                                    dirty[j] = view.keepDrawLists;
                                }
                            }
                        }
                    } else {
                        TxtToPic2(dc, rec, marksEnv);
                    }
                    dc.visibility = 1;
                };
                // The dry run swaps the target canvas for a NullCanvas, lays out a copy, restores
                // the canvas, then takes the copy's box and recomputes the centre before the real
                // drawing.
                if (r.angle != 0 || r.exp.contains(QLatin1String("ShuJianPu"))) {
                    NullCanvas nothing;
                    Canvas* shown = &dc.targetCanvas();
                    const bool metafile = dc.target() == DrawTarget::Metafile;
                    metafile ? dc.setMetafile(&nothing) : dc.setScreen(&nothing);
                    dc.setRecording(false);
                    Record dry = r;
                    layOut(dry);
                    metafile ? dc.setMetafile(shown) : dc.setScreen(shown);
                    r.x = dry.x;
                    r.w = dry.w;
                    r.h = dry.h;
                    dc.centreX = (r.x + r.w) / 2 / dc.twipsPerPixelX;
                    dc.centreY = (r.y + r.h) / 2 / dc.twipsPerPixelY;
                }
                // The context is appended so that madeUnder accepts the list on the next redraw.
                // The record is saved even when nothing was drawn, because its box may have
                // changed.
                if (view.keepDrawLists) {
                    dc.startRecording();
                    layOut(r);
                    const QString drawn = dc.stopRecording();
                    if (!drawn.isEmpty())
                        r.draw = drawn + context;
                    dirty[i] = true;
                } else {
                    dc.setRecording(false);
                    layOut(r);
                }
                ++result.laidOut;
            }
        }
        // Drawn afresh on every redraw, never kept in the draw list (render/RowNumbers.h).
        if (shown && showRows && r.note)
            drawRowNumbers(dc, r);
        // These marks are recomputed on every redraw and are never recorded.
        if (shown && showLengths && isNoteLine(r)) {
            // Laid out as drawn: the lyrics below widen their notes.
            LineEnv env;
            for (size_t j = i + 1; j < records.size(); ++j)
                env.following.push_back(&records[j]);
            env.endsScore = endsScore;
            env.key = key;
            const std::vector<BarLengthMark> marks = barLengthMarks(
                dc, r, env, music.jiepai, ScoreEnds { r.bh == scoreStart, r.bh == scoreEnd });
            drawBarLengthMarks(dc, marks);
            result.barLengthMarks.insert(result.barLengthMarks.end(), marks.begin(), marks.end());
        }
        // A failed save records the error, but the walk continues with the next record.
        if (dirty[i] && !saveRecord(doc, r)) {
            result.ok = false;
            result.error = db.lastError();
        }
        if (view.reportBox)
            view.reportBox(RecordBox { r.bh, r.x, r.y, r.w, r.h, r.angle, r.p });
    }

    result.bars = running - firstBar;
    // A redraw normally finds the count it stored last time; writing it again would cost a commit
    // to disk for nothing.
    bool countStored = false;
    // Only the first note-layer "BC" record is compared. The count is stored when the count, the
    // border, and the bar-number font name and size match the settings.
    for (const Record& r : records) {
        if (r.bak == QLatin1String("BC") && r.t == LayerNote) {
            const BarCountInfo info = Document::readBarCount(r.datap);
            countStored = info.count == result.bars && info.border == before.border
                && r.fn == doc.settings().bnFontName && r.fs == doc.settings().bnFontSize;
            break;
        }
    }
    if (!countStored && !doc.UpdatePageBar(page, result.bars, before.border)) {
        result.ok = false;
        result.error = db.lastError();
    }
    tx.commit();
    if (view.drawSelectionHandles)
        view.drawSelectionHandles();
    // Reset so that later drawing on this context is neither turned nor numbered.
    dc.recordAngle = 0;
    dc.firstBar = -1;
    return result;
}

int rulerSpacingTwips(int millimetres)
{
    const int twips = int(std::nearbyint(millimetres * kTwipsPerMm));
    // A spacing of 0 mm or less falls back to 113 twips.
    return twips > 0 ? twips : 113;
}

QString rulerTooltip(const QString& text, int spacingTwips)
{
    QString out = text;
    // Example: a spacing of 113 twips is shown as "2".
    return out.replace(QLatin1String("[VAL]"), QString::number(std::nearbyint(spacingTwips / kTwipsPerMm)));
}

void drawRuler(QPainter& p, RulerSide side, QSizeF size, double startPx, int spacingTwips,
    const QString& font, double twipsPerPixel)
{
    const bool across = side == RulerSide::Horizontal;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    p.setPen(QPen(Qt::black, 0));
    // Clamping the spacing to at least 1 twip keeps the step positive, so the loop always ends:
    // 113 twips at 15 twips per pixel gives about 7.5 pixels.
    const double step = std::max(1, spacingTwips) / twipsPerPixel;
    const double length = across ? size.width() : size.height();
    const double inner = across ? size.height() : size.width(); // the edge next to the page
    QFont f(font);
    f.setPointSizeF(across ? 7 : 6);
    p.setFont(f);
    const QFontMetricsF fm(f);
    int count = 0;
    // count rises for ticks left of the strip as well, so the numbers stay tied to the page edge
    // when the view is scrolled.
    for (double at = startPx + 1; at <= length; at += step, ++count) {
        if (at < 0)
            continue;
        const bool tenth = count % 10 == 0;
        // At 15 twips per pixel, a tenth tick is 10 pixels long across the page (about 13
        // vertically), and the others about 6.7.
        const double tick = (tenth ? (across ? 150 : 200) : 100) / twipsPerPixel;
        if (across)
            p.drawLine(QPointF(at, inner), QPointF(at, inner - tick));
        else
            p.drawLine(QPointF(inner, at), QPointF(inner - tick, at));
        if (!tenth)
            continue;
        const QString number = QString::number(count);
        const double w = fm.horizontalAdvance(number);
        if (across) {
            // The number sits above the height of a long tick across the page, or to the left of
            // the short tick length on the vertical strip.
            const double bottom = inner - 150 / twipsPerPixel;
            p.drawText(QPointF(at - w / 2, bottom - fm.descent()), number);
        } else {
            const double right = inner - 100 / twipsPerPixel;
            p.drawText(QPointF(right - w, at + fm.ascent()), number);
        }
    }
    p.restore();
}

bool clearPageNumberDraws(Document& doc, int page)
{
    clsDB& db = doc.tempdata();
    // Empties the draw field of every page-number record on the page; false if the selection or
    // the write fails.
    return db.select(Selection::pageNumberOnPage(page))
        && db.setFieldSelected(QStringLiteral("draw"), QStringLiteral(""));
}

} // namespace tunola
