#include "render/JianPuLine.h"

#include "render/BarEnds.h"
#include "render/BarLineShape.h"
#include "render/CellTokens.h"
#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/LineLayout.h"
#include "render/LyricRender.h"
#include "render/LyricWidths.h"
#include "render/Primitives.h"
#include "render/Shapes.h"
#include "render/StaffRender.h"
#include "render/TextCache.h"
#include "render/TextFont.h"
#include "store/Numbers.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace tunola {

using namespace syntax;

namespace {

    const QString kBracketFont = QStringLiteral("LFSS2");

    // Air, in pixels, between a digit's ink and the underlines and dots under it.
    constexpr double kInkGapPx = 1;
    // Least paper, in pixels, between the lowest underline's y and an octave dot under it.
    constexpr double kDotUnderlineGapPx = 1;

    // One of the two connections (slur, tie or tuplet) a voice can have open.
    struct Connection {
        bool open = false;
        double startX = 0;
        QString number; // tuplet count, empty for a slur
        double markOffsetPx = 0; // highest mark above the notes under it, relative to A (<= 0)
        double continueX = -1; // "X"/"W": where a connection from the previous line comes in
    };

    struct SectionBracket {
        bool open = false;
        double startX = 0;
        double endX = -1; // marked by a second "t"
        QString param; // label parameter text for DrawSectionLine
        double top = 0; // where the bracket is drawn from: the voice top, higher over a staff
    };

    // Lyric widths come from the lyric records under the first voice; `cleared` collects the records
    // whose draw lists the new layout invalidates. `grid` is the walk of the record's text.
    std::vector<double> lyricWidthsFor(DrawContext& dc, const Record& rec, const CellGrid& grid,
        const LineEnv& env, std::vector<int>* cleared)
    {
        std::vector<const Record*> lyrics = lyricRecordsBelow(env.following, rec);
        if (cleared) {
            for (const Record* r : lyrics)
                cleared->push_back(r->bh);
        }
        if (rec.t != LayerNote || !dc.settings.wordAutoWidth || lyrics.empty())
            return {};
        // The widths are matched to the note groups of the first voice.
        int notes = 0;
        if (!grid.voices.empty()) {
            for (const Cell& c : grid.voices[0].cells)
                notes += c.kind == CellKind::Note || c.kind == CellKind::Chord
                    || c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest;
        }
        return JiSuanGeCiKuanDu(
            dc, lyrics, notes, grid.voices.empty() ? std::vector<NoteRole> {} : noteRoles(grid.voices[0]));
    }

    class LineRenderer final : public LineMarks {
    public:
        LineRenderer(DrawContext& dc, const Record& rec, const LineEnv& env, LineResult& res)
            : dc(dc)
            , rec(rec)
            , env(env)
            , res(res)
            , gw(dc)
        {
        }

        void run();

    private:
        DrawContext& dc;
        const Record& rec;
        const LineEnv& env;
        LineResult& res;
        mutable GlyphWidths gw;
        LineLayout L;
        Colour colour = 0;
        // The caller's staff renderer, else the built-in one.
        StaffVoiceRenderer* staffRenderer = nullptr;
        std::unique_ptr<StaffVoiceRenderer> builtInStaff;

        // ---- per voice ----
        int voice = 0;
        const VoiceMetrics* m = nullptr;
        NoteRole cellRole = NoteRole::Starts; // of the cell being drawn, for the lyrics under it
        void notePlaced(double x, double width) { res.voices[voice].notes.push_back({ x, width, cellRole }); }
        double top = 0;
        bool runOpen = false; // underline run
        int runCount = 0;
        double runEnd = 0;
        bool cellUnderlined = false;
        int pendingUnderlines = 0;
        int pendingAbove = 0, pendingBelow = 0;
        QString pendingSigns;
        double lastNoteX = -1;
        Connection conn[2];
        SectionBracket section;
        int nextLabel = 0;
        int voiceBars = 0;
        int barsReached = 0; // bars numbered by the voices above
        bool noteSeen = false;
        double lastBarX = -1;
        double barStartX = 0;
        std::vector<double> barBottoms, aboveBarBottoms;
        // Bar numbers wait for the end of the voice: one that would stand on an ending bracket
        // is lifted over it, and the brackets are known only once drawn.
        struct PendingNumber {
            double x;
            int bar;
        };
        std::vector<PendingNumber> numbers;
        struct BracketSpan {
            double x1, x2, top;
        };
        std::vector<BracketSpan> brackets;

        double px(double pixels) const { return pixels * dc.twipsPerPixelX; }
        double py(double pixels) const { return pixels * dc.twipsPerPixelY; }
        double s() const { return m->scale; }
        const DocSettings& set() const { return dc.settings; }

        void text(
            const QString& t, double x, double y, double size, double scaleY = 1, const QString& font = {})
        {
            DrawAntiAliasText(dc, t, x, y, 1, scaleY, font.isEmpty() ? m->font : font, size, colour);
        }

        // A glyph of the notation: in a voice shown with rotated glyphs ("ShuJianPu") it is turned
        // a quarter turn back about the centre of its own ink, so that it reads upright when the
        // record is turned and stays where the layout put it. Lines, dots and the marks that run
        // along the line keep the line's direction.
        void glyph(
            const QString& t, double x, double y, double size, double scaleY = 1, const QString& font = {})
        {
            const QString f = font.isEmpty() ? m->font : font;
            if (m->rotated)
                turnInPlace(t, x, y, f, size, scaleY);
            DrawAntiAliasText(dc, t, x, y, 1, scaleY, f, size, colour);
        }

        void turnInPlace(
            const QString& t, double x, double y, const QString& font, double size, double scaleY)
        {
            const QRectF ink
                = dc.textCache().outline(font, textEmPixels(size), dc.fontStyle, t).path.boundingRect();
            if (ink.isEmpty())
                return;
            // The text's origin lies 0.38 digit left of x (the primitive's shift); the ink box is
            // relative to it, and a vertical scale shrinks it towards the box top.
            dc.textRotation = true;
            dc.rotationX = dc.pxX(x) - 0.38 * metricC(roundHalfEven(size)) + ink.center().x() - dc.centreX;
            dc.rotationY = dc.pxY(y) + ink.center().y() * scaleY - dc.centreY;
        }

        // One octave dot with its top-left at (leftPx, topPx) page pixels, `d` pixels wide: a filled
        // circle, or with "PPType" other than 1 the dot glyph "%" of the note font at `size`, which
        // lies 1.5 A below the top of its text box.
        void octaveDot(double leftPx, double topPx, double d, int size)
        {
            if (set().ppType != 0)
                FillEllipse(dc, leftPx, topPx, d, d, colour);
            else
                text(QStringLiteral("%"), dc.twipsPerPixelX * leftPx, py(topPx - 1.5 * metricA(size)), size);
        }

        void drawVoice(int v);
        void JianPuShow(const Cell& cell, const std::vector<Token>& toks);
        void drawNote(const Token& note, double x);
        void JianShiXian(int count, double x);
        void YinGaoYuanDian(double x, int above, int below, int underlines);
        void drawChord(const QString& inside, double x);
        double HZYY(const QString& inside, double x, bool before);
        void drawSigns(const QString& inside, double x);
        void barLineToken(const Token& t, const Cell& cell, double left);
        void barLine(const Token& t, const Cell& cell, double left, double width, double y1, double y2,
            const std::function<void(double, double)>& bridge) override;
        bool sectionLabelShown() const override { return !(section.open && !section.param.isEmpty()); }
        void closeConnection(int k, double endX);
        void drawOpenParts();
        void sectionMark(QChar c, double x, double bracketTop) override;
        void sectionLine(double x1, double top, double x2, int kind, const QString& param)
        {
            DrawSectionLine(dc, x1, top, x2, m->textHeight, kind, param);
            brackets.push_back({ std::min(x1, x2), std::max(x1, x2), top });
        }
        void drawBarNumbers();
        void ShowLineTitle(const QString& title, int voiceNumber);
        void printline(double firstTop, double lastBottom);
        void endRun() { runOpen = false; }
        double verseLeadBelow();
        // Where an arc whose mark is token `k` of a cell (note token `ni`) ends: over the middle of
        // its note. A mark written after the note still belongs to it: the arc must not reach on
        // past the note towards the next bar line.
        double arcEndX(int k, int ni, double x) const
        {
            return (ni >= 0 && k > ni && lastNoteX >= 0 ? lastNoteX : x) + m->u / 2;
        }
        double drawnWidth(const Token& t) const;
    };

    // The widest reach of a numbered verse's first syllable over the lyric lines below that put
    // their syllables on the sounding notes.
    double LineRenderer::verseLeadBelow()
    {
        double lead = 0;
        const int saved = dc.fontStyle;
        for (const Record* r : lyricRecordsBelow(env.following, rec)) {
            if (!soundingLyrics(r->exp))
                continue;
            dc.fontStyle = (r->fb ? 1 : 0) + (r->fi ? 2 : 0);
            const bool whole = r->exp.startsWith(QLatin1String("1,")) || r->exp == QLatin1String("1");
            for (const QString& line : r->datap.split(QStringLiteral("\r\n"))) {
                const LyricVerse verse = parseVerse(line);
                if (!verse.number.isEmpty())
                    lead = std::max(lead, verseLead(dc, verse, { r->fn, double(int(r->fs)), r->fc, whole, false }));
            }
        }
        dc.fontStyle = saved;
        return lead;
    }

    double LineRenderer::drawnWidth(const Token& t) const
    {
        return drawnPrefixWidth(gw, *m, t, dc.twipsPerPixelX);
    }

    void LineRenderer::run()
    {
        colour = rec.fc;
        dc.visibility = 1;
        dc.penWidth = 1;
        dc.fontStyle = (rec.fb ? 1 : 0) + (rec.fi ? 2 : 0);

        // Walked once: the lyric widths follow the notes of the walk, and the layout is made of it.
        L.grid = walkNoteText(rec.datap);
        finishBarLines(L.grid, parseNoteExp(rec.exp).sectionLabels, env.endsScore);
        std::vector<double> lyricWidths = lyricWidthsFor(dc, rec, L.grid, env, &res.lyricRecords);
        L.key = env.key;
        if (!layOutWalkedLine(dc, gw, rec, lyricWidths, L)) {
            // The walk stopped at an error (a tuplet without a count, an oversized line): the groups
            // before it are still drawn, the record ends there.
            res.ok = false;
            res.error = L.grid.error;
        }
        // The slot positions go to the result when the drawing ends, however it ends (a failing
        // step ends it by an exception): moved then rather than copied now.
        struct HandOver {
            std::vector<double>& from;
            std::vector<double>& to;
            ~HandOver() { to = std::move(from); }
        } handOver { L.slotX, res.slotX };

        staffRenderer = env.staff;
        if (!staffRenderer) {
            builtInStaff = makeStaffRenderer();
            staffRenderer = builtInStaff.get();
        }
        staffRenderer->beginRecord(dc, rec, L, this);
        double y = rec.y;
        double firstTop = y;
        double lastBottom = y;
        for (int v = 0; v < int(L.voices.size()); ++v) {
            top = y;
            drawVoice(v);
            const VoiceMetrics& vm = L.voices[v];
            VoicePlacement& p = res.voices[v];
            p.top = top;
            p.bandEnd = top + vm.textHeight + py(L.exp.extraSpacePx(v));
            lastBottom = top + vm.textHeight;
            y = p.bandEnd;
        }
        dc.visibility = 1;

        if (L.exp.counted && dc.firstBar >= 0) {
            int saved = dc.visibility;
            dc.visibility = set().showsBarCount ? 1 : 0;
            DrawBarNumber(dc, rec.x, rec.y, 0, env.barNumberBorder,
                set().bnFontName.isEmpty() ? dc.interfaceFont : set().bnFontName, set().bnFontSize, colour);
            dc.visibility = saved;
        }
        res.bottom = lastBottom;
        const double lead = verseLeadBelow();
        for (VoicePlacement& p : res.voices)
            p.verseLead = lead;

        const bool tagged = rec.bak.startsWith(QLatin1String("JK")) || rec.bak.startsWith(QLatin1String("JM"))
            || rec.bak.startsWith(QLatin1String("JN")) || rec.bak.startsWith(QLatin1String("JO"));
        if (L.voices.size() > 1 && (set().autoBraces || tagged) && !rec.bak.startsWith(QLatin1String("JL")))
            printline(firstTop, lastBottom);
    }

    void LineRenderer::drawVoice(int v)
    {
        voice = v;
        m = &L.voices[v];
        res.voices.emplace_back();
        dc.visibility = 1;
        dc.surfaceFont = SurfaceFont { m->font, double(m->size), rec.fb, rec.fi };
        runOpen = false;
        pendingUnderlines = pendingAbove = pendingBelow = 0;
        pendingSigns.clear();
        conn[0] = conn[1] = Connection {};
        section = SectionBracket {};
        voiceBars = 0;
        noteSeen = false;
        lastBarX = -1;
        barStartX = L.x0;
        lastNoteX = -1;
        aboveBarBottoms = barBottoms;
        barBottoms.clear();

        // Row numbers are the page renderer's (render/RowNumbers.h): they depend on the records
        // around this one, which its draw list must not.
        ShowLineTitle(L.exp.title(v), v + 1);
        const bool staff = m->staff && staffRenderer;
        if (staff)
            staffRenderer->beginVoice(dc, v, top);

        const std::vector<Cell>& cells = L.grid.voices[v].cells;
        const std::vector<NoteRole> roles = noteRoles(L.grid.voices[v]);
        size_t position = 0;
        for (size_t ci = 0; ci < cells.size(); ++ci) {
            const Cell& c = cells[ci];
            if (c.kind == CellKind::Note || c.kind == CellKind::Chord || c.kind == CellKind::BarRepeat
                || c.kind == CellKind::WholeBarRest) {
                cellRole = position < roles.size() ? roles[position] : NoteRole::Starts;
                ++position;
            }
            if (c.slot < 0 || c.slot > L.lastSlot)
                continue;
            if (staff) {
                staffRenderer->drawCell(dc, v, c, L.slotX[c.slot], top);
                // Lyrics under a staff voice are centred on its notes as under a numbered one.
                if (c.kind == CellKind::Note || c.kind == CellKind::Chord)
                    notePlaced(L.noteX(c.slot, v), m->u);
                else if (c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest)
                    notePlaced(L.slotX[c.slot] - m->u / 2, m->u);
                // Its bar lines are numbered only after a note, as a numbered voice's are.
                noteSeen = noteSeen || (c.kind != CellKind::Prefix && c.kind != CellKind::LineEnd);
                continue;
            }
            cellUnderlined = false;
            JianPuShow(c, L.tokens[v][ci]);
            if (!cellUnderlined)
                endRun();
        }
        if (staff)
            staffRenderer->endVoice(dc, v);
        drawOpenParts();
        drawBarNumbers();
        barsReached = std::max(barsReached, voiceBars);
    }

    void LineRenderer::drawBarNumbers()
    {
        const QString font = set().bnFontName.isEmpty() ? dc.interfaceFont : set().bnFontName;
        const int saved = dc.visibility;
        dc.visibility = set().showsBarCount ? 1 : 0;
        const QSizeF digits = measureTextPixels(dc, QStringLiteral("888"), font, set().bnFontSize);
        const double height = py(digits.height());
        for (const PendingNumber& n : numbers) {
            double y = rec.y;
            const double right = n.x + px(digits.width() + 4);
            for (const BracketSpan& b : brackets) {
                // The bracket's line lies a tenth of the digit height below its top; its hooks
                // and label hang below that line.
                if (b.x1 - px(2) <= right && b.x2 + m->u / 2 >= n.x)
                    y = std::min(y, b.top + m->textHeight / 10 - height - py(2));
            }
            DrawBarNumber(dc, n.x, y, n.bar, env.barNumberBorder, font, set().bnFontSize, colour);
        }
        dc.visibility = saved;
        numbers.clear();
        brackets.clear();
    }

    void LineRenderer::JianPuShow(const Cell& cell, const std::vector<Token>& toks)
    {
        const int slot = cell.slot;
        const double sx = L.slotX[slot];
        const int ni = noteTokenIndex(toks);
        const int prefixEnd = ni >= 0 ? ni : int(toks.size());
        const bool glyphCell = cell.kind == CellKind::BarRepeat || cell.kind == CellKind::WholeBarRest;

        // Where the prefix ends: just before the note, or at the slot's reserved room without one.
        double target = sx + L.glyphWidth[slot];
        if (ni >= 0)
            target = glyphCell ? sx - gw.width(m->font, m->size, toks[ni].text) / 2 : L.noteX(slot, voice);

        int firstBar = -1, lastBar = -1;
        for (int k = 0; k < prefixEnd; ++k) {
            if (toks[k].kind == TokenKind::BarLine) {
                if (firstBar < 0)
                    firstBar = k;
                lastBar = k;
            }
        }
        auto widthOf = [&](int from, int to) {
            double w = 0;
            for (int k = from; k < to; ++k)
                w += drawnWidth(toks[k]);
            return w;
        };
        // The first bar line stands in the middle of the gap between the notes before and after
        // it (in its reserved room when nothing precedes it, at the right edge at the line end).
        double firstBarLeft = 0;
        if (firstBar >= 0) {
            firstBarLeft = L.barLineLeft(slot, sx, barLineWidthPx(toks[firstBar].ch) * dc.twipsPerPixelX,
                target - widthOf(firstBar + 1, prefixEnd), cell.kind == CellKind::LineEnd, m->u);
        }
        double x = firstBar >= 0 ? firstBarLeft - widthOf(0, firstBar) : target - widthOf(0, prefixEnd);

        for (int k = 0; k < int(toks.size()); ++k) {
            const Token& t = toks[k];
            const double w = drawnWidth(t);
            switch (t.kind) {
            case TokenKind::Note:
                if (glyphCell) {
                    x = target;
                    if (t.ch == QChar(kBarRepeat)) {
                        glyph(t.text, x, top, m->size);
                    } else {
                        // Multi-bar rest: a thick bar over the middle of the bar with short ends.
                        double b = sx - barStartX;
                        double y = top + 0.6 * m->textHeight;
                        double saved = dc.penWidth;
                        dc.penWidth = 4;
                        DrawLine(dc, sx - 0.3 * b, y + py(2), sx + 0.3 * b, y + py(2), colour);
                        dc.penWidth = 1;
                        DrawLine(dc, sx - 0.3 * b, top + 0.48 * m->textHeight, sx - 0.3 * b,
                            top + 0.72 * m->textHeight, colour);
                        DrawLine(dc, sx + 0.3 * b, top + 0.48 * m->textHeight, sx + 0.3 * b,
                            top + 0.72 * m->textHeight, colour);
                        dc.penWidth = saved;
                    }
                    notePlaced(x, gw.width(m->font, m->size, t.text));
                    x += gw.width(m->font, m->size, t.text);
                    pendingUnderlines = pendingAbove = pendingBelow = 0;
                } else {
                    x = target;
                    drawNote(t, x);
                    x += gw.width(m->font, m->size, t.text);
                }
                noteSeen = true;
                break;
            case TokenKind::Chord:
                x = target;
                drawChord(t.text, x);
                x += tokenWidth(gw, *m, t, dc.twipsPerPixelX);
                noteSeen = true;
                break;
            case TokenKind::BarLine: {
                endRun();
                double bw = barLineWidthPx(t.ch) * dc.twipsPerPixelX;
                double left = k == firstBar ? firstBarLeft : x;
                barLineToken(t, cell, left);
                x = left + bw;
                if (k == lastBar)
                    x = std::max(x, target - widthOf(k + 1, prefixEnd));
                break;
            }
            case TokenKind::Space:
                endRun();
                x += w;
                break;
            case TokenKind::Duration:
                pendingUnderlines = t.number;
                break;
            case TokenKind::Octave:
                if (t.number > 0)
                    pendingAbove = t.number;
                else
                    pendingBelow = -t.number;
                break;
            case TokenKind::Dot:
                glyph(t.text, x, top + 0.02 * m->textHeight, m->size);
                x += w;
                break;
            case TokenKind::SectionLabel:
                if (sectionLabelShown())
                    glyph(t.text, x, top, m->size);
                x += w;
                break;
            case TokenKind::Accidental:
            case TokenKind::Glyph:
                glyph(t.text, x, top, m->size);
                x += w;
                break;
            case TokenKind::Visibility:
                dc.visibility = t.ch == u'\\' ? 0 : t.ch == u'P' ? 1 : 2;
                break;
            case TokenKind::SlurOpen:
            case TokenKind::Tuplet: {
                Connection& c = conn[(t.ch == u'Z' || t.ch == u'T') ? 0 : 1];
                c.open = true;
                c.startX = arcEndX(k, ni, x);
                c.number = t.kind == TokenKind::Tuplet ? QString::number(t.number) : QString();
                c.markOffsetPx = 0;
                break;
            }
            case TokenKind::SlurClose:
                closeConnection(t.ch == u'V' ? 0 : 1, arcEndX(k, ni, x));
                break;
            case TokenKind::SlurContinue: {
                Connection& c = conn[t.ch == u'X' ? 0 : 1];
                if (!c.open)
                    c.continueX = x;
                break;
            }
            case TokenKind::Section:
                sectionMark(t.ch, x, top);
                break;
            case TokenKind::SmallBefore:
            case TokenKind::SmallAfter:
                HZYY(t.text, x, t.kind == TokenKind::SmallBefore);
                x += w;
                break;
            case TokenKind::Signs:
                if (k > ni && ni >= 0 && lastNoteX >= 0)
                    drawSigns(t.text, lastNoteX);
                else
                    pendingSigns += t.text;
                break;
            case TokenKind::Silent:
                break;
            }
        }
    }

    void LineRenderer::drawNote(const Token& note, double x)
    {
        // The token's text is its note character.
        const QChar c = note.ch;
        const double w = gw.width(m->font, m->size, note.text);
        if (c != u'l' && c != QChar(kHiddenNote))
            glyph(note.text, x, top, m->size);
        if (pendingUnderlines > 0)
            JianShiXian(pendingUnderlines, x);
        YinGaoYuanDian(x, pendingAbove, pendingBelow, pendingUnderlines);
        if (pendingAbove > 0) {
            double d = set().ppRadius * 9.0 / 100 * s();
            double extent = set().ppNoteSpa * s() + pendingAbove * d + (pendingAbove - 1) * set().ppSpa * s();
            for (Connection& k : conn) {
                if (k.open)
                    k.markOffsetPx = std::min(k.markOffsetPx, -extent);
            }
        }
        if (!pendingSigns.isEmpty()) {
            drawSigns(pendingSigns, x);
            pendingSigns.clear();
        }
        notePlaced(x, w);
        lastNoteX = x;
        pendingUnderlines = pendingAbove = pendingBelow = 0;
    }

    // `JianShiXian`: the note's own duration underlines, and the beam to the previous note of the run.
    void LineRenderer::JianShiXian(int count, double x)
    {
        // The band of a line lies above its y, and the digits reach down to B exactly: one more
        // pixel keeps the first underline clear of the digits.
        const double y0 = top + py(m->bPx + (set().ctlNoteSpa - 2) * s() + kInkGapPx);
        const double step = py(set().ctlCtlSpa * s());
        const double x1 = x + set().ctlLeftCt * m->u;
        const double x2 = x + (1 - set().ctlRightCt) * m->u;
        const double saved = dc.penWidth;
        dc.penWidth = 1;
        if (runOpen && runCount > 0) {
            int joined = std::min(runCount, count);
            for (int j = 0; j < joined; ++j)
                DrawLine(dc, runEnd, y0 + j * step, x1, y0 + j * step, colour);
        }
        for (int j = 0; j < count; ++j)
            DrawLine(dc, x1, y0 + j * step, x2, y0 + j * step, colour);
        dc.penWidth = saved;
        runOpen = true;
        runCount = count;
        runEnd = x2;
        cellUnderlined = true;
    }

    // `YinGaoYuanDian`: octave dots centred on the note, above it or below its underlines.
    void LineRenderer::YinGaoYuanDian(double x, int above, int below, int underlines)
    {
        if (above <= 0 && below <= 0)
            return;
        const double d = set().ppRadius * 9.0 / 100 * s();
        const double gap = set().ppSpa * s() + d;
        const double left = dc.pxX(x) + (m->cPx - d) / 2;
        const double topPx = dc.pxY(top);
        auto dot = [&](double yPx) { octaveDot(left, yPx, d, m->size); };
        double y = topPx + m->aPx - set().ppNoteSpa * s() - d;
        for (int i = 0; i < above; ++i, y -= gap)
            dot(y);
        double u = underlines > 0
            ? (set().ctlNoteSpa + set().ctlPointSpa + set().ctlCtlSpa * (underlines - 1)) * s()
            : (set().lpNoteSpa - 1) * s();
        // Below-dots keep the same pixel of air from the underline or from the digit.
        y = topPx + m->bPx - 2 + u + (underlines > 0 ? kInkGapPx : 2 * kInkGapPx);
        if (underlines > 0) {
            // Small sizes shrink the settings' gaps below the width of a line: the dot must never
            // touch the lowest underline, whose band lies just above its y.
            const double lowest = topPx + m->bPx + (set().ctlNoteSpa - 2) * s() + kInkGapPx
                + (underlines - 1) * set().ctlCtlSpa * s();
            y = std::max(y, lowest + kDotUnderlineGapPx);
        }
        for (int i = 0; i < below; ++i, y += gap)
            dot(y);
    }

    void LineRenderer::drawChord(const QString& inside, double x)
    {
        const double v = set().chordSetting;
        int size = m->size;
        double scaleY = v;
        double q2 = m->q;
        if (v >= 10) {
            size = std::clamp(roundHalfEven(v * 10) % 100, 1, 60);
            q2 = 0.45 * metricA(size) * dc.twipsPerPixelY;
            scaleY = 1;
        }
        double y = v < 10 ? 3 * (1 - v) * m->q : 3 * (m->q - q2);
        const double step = v < 10 ? v * m->q : q2;
        const double dotPx = set().ppRadius * 9.0 / 100 * s();
        const double dotRoom = py((dotPx + set().ppSpa * s()));
        const double aPx = metricA(size) * scaleY;
        const double bPx = metricB(size) * scaleY;
        const double chordU = metricC(size) * dc.twipsPerPixelX;
        const double nx = x + (m->u - chordU) / 2;

        if (pendingUnderlines > 0)
            JianShiXian(pendingUnderlines, x);
        pendingUnderlines = pendingAbove = pendingBelow = 0;

        int above = 0, below = 0;
        QString accidentals;
        for (QChar c : inside) {
            if (c == u'z' || c == u'x' || c == u'c')
                continue;
            if (isOctaveMark(c)) {
                int dots = octaveDots(c);
                (dots > 0 ? above : below) = std::abs(dots);
                continue;
            }
            if (c == QChar(kChordGap)) {
                y -= dotRoom;
                continue;
            }
            if (isAccidental(c)) {
                accidentals += c;
                continue;
            }
            if (!isNoteChar(c))
                continue;
            y -= below * dotRoom;
            const double glyphTop = top + y;
            if (!accidentals.isEmpty()) {
                double aw = gw.width(m->font, size, accidentals);
                glyph(accidentals, nx - aw, glyphTop, size, scaleY);
                accidentals.clear();
            }
            if (c != u'l' && c != QChar(kHiddenNote))
                glyph(QString(c), nx, glyphTop, size, scaleY);
            // Octave dots of a chord note hug its own (possibly squeezed) glyph; they keep the
            // voice's dot size, also in glyph form.
            const double left = dc.pxX(nx) + (metricC(size) - dotPx) / 2;
            double dy = dc.pxY(glyphTop) + aPx - 1 - dotPx;
            for (int i = 0; i < above; ++i, dy -= dotPx + set().ppSpa * s())
                octaveDot(left, dy, dotPx, m->size);
            dy = dc.pxY(glyphTop) + bPx + 1;
            for (int i = 0; i < below; ++i, dy += dotPx + set().ppSpa * s())
                octaveDot(left, dy, dotPx, m->size);
            y -= step + above * dotRoom;
            above = below = 0;
        }
        notePlaced(x, m->u);
        lastNoteX = x;
        if (!pendingSigns.isEmpty()) {
            drawSigns(pendingSigns, x);
            pendingSigns.clear();
        }
    }

    // `HZYY`: small notes at two thirds of the size, with their own underlines and dots and a
    // connecting sign below. Returns the width used.
    double LineRenderer::HZYY(const QString& inside, double x, bool before)
    {
        const int size = std::max(1, roundHalfEven(m->size * 2.0 / 3.0));
        const double aS = metricA(size), bS = metricB(size), cS = metricC(size);
        const double d = set().ppRadius * 9.0 / 100 * s() * 2 / 3;
        // The group's room (tokenWidth) holds its gap to the main note: a group after the note
        // starts that gap to the right of the current point, a group before it ends that gap
        // short of the note.
        if (!before)
            x += kSmallAfterGap * m->u;
        x += px(set().graceX2Note * s());
        double baseTop = top + py((m->aPx - aS) + set().graceY2Note * s());

        struct Small {
            QChar c;
            QString accidentals;
            int underlines = 0, above = 0, below = 0;
        };
        std::vector<Small> notes;
        Small cur;
        bool altSign = false;
        for (QChar c : inside) {
            if (c == u'A' || c == u'S') {
                altSign = true;
            } else if (isNoteChar(c)) {
                cur.c = c;
                notes.push_back(cur);
                cur = Small {};
            } else if (underlineCount(c) > 0) {
                cur.underlines = underlineCount(c);
                if (octaveDots(c) < 0)
                    cur.below = -octaveDots(c);
            } else if (isOctaveMark(c)) {
                int dots = octaveDots(c);
                (dots > 0 ? cur.above : cur.below) = std::abs(dots);
            } else if (isAccidental(c)) {
                cur.accidentals += c;
            }
        }
        if (notes.empty())
            return 0;
        const double digitH = (bS - aS);
        baseTop -= py(0.15 * digitH * notes[notes.size() / 2].underlines);
        const double start = x;
        int maxUnderlines = 0;
        for (const Small& n : notes)
            maxUnderlines = std::max(maxUnderlines, n.underlines);
        const double saved = dc.penWidth;
        dc.penWidth = 1;
        for (const Small& n : notes) {
            if (!n.accidentals.isEmpty()) {
                glyph(n.accidentals, x, baseTop, size);
                x += gw.width(m->font, size, n.accidentals);
            }
            const double w = gw.width(m->font, size, QString(n.c));
            glyph(QString(n.c), x, baseTop, size);
            const double lineTop = baseTop + py(bS + 1);
            for (int j = 0; j < n.underlines; ++j)
                DrawLine(dc, x, lineTop + py(2.2 * j), x + w, lineTop + py(2.2 * j), colour);
            const double left = dc.pxX(x) + (cS - d) / 2;
            double y = dc.pxY(baseTop) + aS - 1 - d;
            for (int i = 0; i < n.above; ++i, y -= d + 1)
                octaveDot(left, y, d, size);
            y = dc.pxY(baseTop) + bS + 1 + 2.2 * n.underlines;
            for (int i = 0; i < n.below; ++i, y += d + 1)
                octaveDot(left, y, d, size);
            x += w;
        }
        dc.penWidth = saved;
        QString sign = altSign  ? (before ? "y" : "z")
            : notes.size() <= 2 ? (before ? "u" : "v")
                                : (before ? "w" : "x");
        // The sign's ink lies on its font's baseline (0.8 em below the box top): hang it 1 px under
        // the small digits.
        const double em = m->size * 1.3;
        const double smallBottom = dc.pxY(baseTop) + bS + 2.2 * maxUnderlines;
        DrawAntiAliasText(
            dc, sign, start, py(smallBottom + 1 - 0.63 * em), 1, 1, kBracketFont, m->size, colour);
        return x - start;
    }

    void LineRenderer::drawSigns(const QString& inside, double x)
    {
        // Units of signs stack upwards above the note; "α" joins characters into one unit.
        QStringList units;
        QString unit;
        bool joined = false;
        for (QChar c : inside) {
            if (c == QChar(kChordGap)) {
                if (joined && !unit.isEmpty()) {
                    units << unit;
                    unit.clear();
                }
                joined = !joined;
                continue;
            }
            unit += c;
            if (!joined) {
                units << unit;
                unit.clear();
            }
        }
        if (!unit.isEmpty())
            units << unit;
        // The sign glyphs sit just above the digits when drawn from the voice top.
        double y = top;
        for (const QString& u : units) {
            double w = gw.width(QStringLiteral("LFMFont"), m->size, u);
            glyph(u, x + (m->u - w) / 2, y, m->size, 1, QStringLiteral("LFMFont"));
            y -= py(0.45 * m->aPx);
        }
    }

    void LineRenderer::barLineToken(const Token& t, const Cell& cell, double left)
    {
        const double bw = barLineWidthPx(t.ch) * dc.twipsPerPixelX;
        const double right = left + bw;
        const double y1 = top + set().barLineTop / 100.0 * m->textHeight;
        const double y2 = top + set().barLineBottom / 100.0 * m->textHeight;
        barline(dc, t.ch, right, y1, y2, colour);
        barLine(t, cell, left, bw, y1, y2,
            [&](double from, double to) { barline(dc, t.ch, right, from, to, colour); });
    }

    void LineRenderer::barLine(const Token& t, const Cell& cell, double left, double bw, double y1, double y2,
        const std::function<void(double, double)>& bridge)
    {
        if (t.counted)
            ++voiceBars;
        // Join to the bar line of the same number in the voice above.
        if (set().barLineOne != 0 && voice > 0 && !L.exp.barLineDetached(voice) && voiceBars >= 1
            && voiceBars <= int(aboveBarBottoms.size())) {
            double from = aboveBarBottoms[voiceBars - 1];
            if (from < y1)
                bridge(from, y1);
        }
        if (t.counted) {
            if (int(barBottoms.size()) < voiceBars)
                barBottoms.resize(voiceBars, y2);
            barBottoms[voiceBars - 1] = y2;
        }
        if (t.counted && L.exp.counted && noteSeen && cell.kind != CellKind::LineEnd
            && voiceBars > barsReached)
            numbers.push_back({ left + bw / 2, voiceBars });
        lastBarX = left;
        barStartX = left + bw;
    }

    void LineRenderer::closeConnection(int k, double endX)
    {
        Connection& c = conn[k];
        const bool opened = c.open;
        const double start = opened ? c.startX : (c.continueX >= 0 ? c.continueX : L.x0);
        const QString number = opened ? c.number : QString();
        const double offset = c.markOffsetPx;
        c = Connection {};
        if (!number.isEmpty() && dc.visibility == 2)
            return;
        const double span = std::max(endX - start, 1.0);
        const double h = m->textHeight / 30 + span / 20;
        const double leg = k == 0 ? set().legLine2Note1 : set().legLine2Note2;
        const double base = top + py(m->aPx + offset - leg * s());
        const int flat = opened ? 0 : (set().half2Flat ? -1 : 0);
        DrawSlurArc(dc, start, base - h, span, h, number, opened ? 1 : 3, flat);
    }

    void LineRenderer::drawOpenParts()
    {
        for (int k = 0; k < 2; ++k) {
            Connection& c = conn[k];
            if (!c.open)
                continue;
            // The opening part runs to the line's last bar line, or to the right edge when no bar
            // line follows the slur's start, and stops the bar line's clearance short of it.
            const double end
                = std::max(c.startX + m->u / 2, (lastBarX > c.startX ? lastBarX : rec.w) - kBarLineClearance * m->u);
            const double span = std::max(end - c.startX, 1.0);
            const double h = m->textHeight / 30 + span / 20;
            const double leg = k == 0 ? set().legLine2Note1 : set().legLine2Note2;
            const double base = top + py(m->aPx + c.markOffsetPx - leg * s());
            if (!(c.number.size() && dc.visibility == 2))
                DrawSlurArc(dc, c.startX, base - h, span, h, c.number, 2, set().half2Flat ? -1 : 0);
            c = Connection {};
        }
        if (section.open) {
            sectionLine(section.startX, section.top, rec.w, 2, section.param);
            section = SectionBracket {};
        }
    }

    void LineRenderer::sectionMark(QChar c, double x, double bracketTop)
    {
        auto label = [&]() {
            const QStringList& labels = L.exp.sectionLabels;
            return nextLabel < labels.size() ? labels.at(nextLabel++) : QString();
        };
        if (c == u't') {
            if (!section.open) {
                section = SectionBracket { true, x, -1, QString(), bracketTop };
            } else {
                section.endX = x;
            }
        } else if (c == u'r') {
            if (section.open && section.endX >= 0)
                sectionLine(section.startX, section.top, section.endX, 2, section.param);
            section = SectionBracket { true, x, -1, label(), bracketTop };
        } else if (c == u'y') {
            if (section.open)
                sectionLine(section.startX, section.top, x, 1, section.param);
            else
                sectionLine(L.x0, bracketTop, x, 3, QString());
            section = SectionBracket {};
        }
    }

    // `ShowLineTitle`: the voice's title in the left margin, right-aligned to the record's x.
    void LineRenderer::ShowLineTitle(const QString& title, int voiceNumber)
    {
        if (title.isEmpty())
            return;
        QStringList f = (title + QStringLiteral("\\\\\\\\\\\\")).split(u'\\');
        if (f.value(3) != QLatin1String("TTShow"))
            return;
        const QString font = f.value(1).isEmpty() ? dc.interfaceFont : f.value(1);
        const double size = parseNumber(f.value(2)).value_or(10);
        const int baseStyle
            = (f.value(4) == QLatin1String("1") ? 1 : 0) + (f.value(5) == QLatin1String("1") ? 2 : 0);
        QString body = f.value(0);
        body.replace(QLatin1String("%RN%"), QString::number(voiceNumber));
        QStringList lines = body.split(QStringLiteral("\r\n"));
        const int savedStyle = dc.fontStyle;
        dc.fontStyle = baseStyle;
        const double lineH = gw.height(font, size, QStringLiteral("1"));
        double y = top + (m->textHeight - lineH * lines.size()) / 2;
        for (const QString& line : lines) {
            QStringList pieces = line.split(u'+');
            double right = rec.x - px(4);
            for (int i = int(pieces.size()) - 1; i >= 0; --i) {
                QStringList parts = pieces[i].split(u'?');
                QString t = parts.value(0);
                int style = baseStyle;
                double dx = 0, dy = 0;
                for (int k = 1; k < parts.size(); ++k) {
                    const QString code = parts[k].trimmed().toUpper();
                    if (code == QLatin1String("B"))
                        style |= 1;
                    else if (code == QLatin1String("I"))
                        style |= 2;
                    else if (code == QLatin1String("U"))
                        dy -= lineH / 2;
                    else if (code == QLatin1String("D"))
                        dy += lineH / 2;
                    else if (code == QLatin1String("L"))
                        dx -= m->u / 2;
                    else if (code == QLatin1String("R"))
                        dx += m->u / 2;
                }
                dc.fontStyle = style;
                double w = gw.width(font, size, t);
                // The title of a voice written vertically turns with its glyphs, so that it reads
                // the same way as they do once the record is turned.
                if (m->rotated)
                    turnInPlace(t, right - w + dx, y + dy, font, size, 1);
                DrawAntiAliasText(dc, t, right - w + dx, y + dy, 1, 1, font, size, colour);
                right -= w;
            }
            y += lineH;
        }
        dc.fontStyle = savedStyle;
    }

    // `printline`: the bracket that joins the voices at the left.
    void LineRenderer::printline(double firstTop, double lastBottom)
    {
        const VoiceMetrics& first = L.voices.front();
        const double y1 = firstTop + py(first.aPx) - py(4);
        const double y2 = lastBottom - py(L.voices.back().textHeight > 0 ? 2 : 0);
        if (y2 <= y1)
            return;
        int kind = L.exp.bracketKind;
        if (rec.bak.startsWith(QLatin1String("JN")) || rec.bak.startsWith(QLatin1String("JO")))
            kind = 2;
        else if (rec.bak.startsWith(QLatin1String("JM")) || rec.bak.startsWith(QLatin1String("JK")))
            kind = 1;
        const double saved = dc.penWidth;
        dc.penWidth = 1;
        if (kind == 2) {
            // A brace stretched to the span of the voices, 100 twips wide.
            const QSizeF box = measureTextPixels(dc, QStringLiteral("{"), kBracketFont, 60);
            const double w = std::max(box.width(), 1.0) * dc.twipsPerPixelX;
            const double h = std::max(box.height(), 1.0) * dc.twipsPerPixelY;
            DrawAntiAliasText(
                dc, QStringLiteral("{"), rec.x + 10, y1, 100 / w, (y2 - y1) / h, kBracketFont, 60, colour);
        } else {
            const double size = std::max(1, m->size);
            const double x = rec.x + 15;
            FillRectangle(dc, x, y1, x + px(3), y2, colour);
            DrawLine(dc, x + px(5), y1, x + px(5), y2, colour);
            // The wings lie on the font's baseline, 0.8 em below the box top: "[" rises from it, "]"
            // hangs from it.
            const double scale = size / 16;
            const double baseline = py(0.8 * 16 * 1.3 * scale);
            DrawAntiAliasText(
                dc, QStringLiteral("["), x, y1 - baseline, scale, scale, kBracketFont, 16, colour);
            DrawAntiAliasText(
                dc, QStringLiteral("]"), x, y2 - baseline, scale, scale, kBracketFont, 16, colour);
        }
        dc.penWidth = saved;
    }

} // namespace

std::vector<double> lineSlotX(DrawContext& dc, const Record& record, const LineEnv& env)
{
    try {
        GlyphWidths gw(dc);
        LineLayout layout;
        layout.grid = walkNoteText(record.datap);
        finishBarLines(layout.grid, parseNoteExp(record.exp).sectionLabels, env.endsScore);
        layout.key = env.key;
        layOutWalkedLine(dc, gw, record, lyricWidthsFor(dc, record, layout.grid, env, nullptr), layout);
        return layout.slotX;
    } catch (...) {
        return {};
    }
}

LineResult txttopic(DrawContext& dc, const Record& record, const LineEnv& env)
{
    LineResult res;
    res.bottom = record.h;
    try {
        LineRenderer r(dc, record, env, res);
        r.run();
    } catch (const std::exception& e) {
        // A failing step ends this record's drawing; what was drawn stays and the page goes on.
        res.ok = false;
        res.error = QString::fromUtf8(e.what());
    } catch (...) {
        res.ok = false;
        res.error = QStringLiteral("rendering failed");
    }
    dc.visibility = 1;
    dc.textRotation = false;
    return res;
}

} // namespace tunola
