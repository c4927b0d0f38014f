#include "render/LineLayout.h"

#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/Primitives.h"
#include "render/StaffAccidentals.h"
#include "render/TextCache.h"
#include "render/TextFont.h"
#include "store/Numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tunola {

using namespace syntax;

namespace {

    // The note-width setting for a value: minimum width of the group in digit widths, whole numbers,
    // 0 read as one digit.
    double noteWidthSetting(const DocSettings& s, double value)
    {
        double w = value == 8 ? s.note4Width
            : value == 4      ? s.note8Width
            : value == 2      ? s.note16Width
                              : s.note32Width;
        int whole = roundHalfEven(w);
        return whole <= 0 ? 1 : whole;
    }

    // Room a prefix token takes: spaces, bar lines, accidentals and "L" always; other printing marks
    // only where nothing stands before them in the bar (first group after a bar line or line start).
    double prefixTokenWidth(
        GlyphWidths& gw, const VoiceMetrics& m, const Token& t, bool firstGroup, double tpp)
    {
        switch (t.kind) {
        case TokenKind::Space:
        case TokenKind::Accidental:
        case TokenKind::BarLine:
        case TokenKind::SmallBefore:
        case TokenKind::SmallAfter:
            return tokenWidth(gw, m, t, tpp);
        case TokenKind::Glyph:
            return t.ch == u'L' || firstGroup ? tokenWidth(gw, m, t, tpp) : 0;
        case TokenKind::SectionLabel:
            return firstGroup ? tokenWidth(gw, m, t, tpp) : 0;
        default:
            return 0;
        }
    }

    // Width of the marks after the note character.
    double afterWidth(
        GlyphWidths& gw, const VoiceMetrics& m, const std::vector<Token>& toks, int from, double tpp)
    {
        double w = 0;
        for (size_t k = from; k < toks.size(); ++k) {
            switch (toks[k].kind) {
            case TokenKind::Dot:
            case TokenKind::Space:
            case TokenKind::Glyph:
            case TokenKind::SmallAfter:
            case TokenKind::Accidental:
            case TokenKind::SectionLabel:
                w += tokenWidth(gw, m, toks[k], tpp);
                break;
            default:
                break;
            }
        }
        return w;
    }

    // Spreads `room` over the slots [from, to). Each slot keeps its glyph width; the room left is shared
    // so that every slot gets the same width per slot of time, except slots whose groups ask for more
    // (a long lyric syllable, a wide ornament), which keep what they ask for. The notes of equal
    // durations thus stand evenly spaced. When the slots ask for more than the room, the shortfall is
    // taken from all of them equally, never below zero.
    void shareRoom(const LineLayout& out, int from, int to, double room, std::vector<double>& slotWidth)
    {
        const int count = to - from;
        if (count <= 0)
            return;
        double glyphs = 0, spreads = 0;
        for (int k = from; k < to; ++k) {
            glyphs += out.glyphWidth[k];
            spreads += out.spreadWidth[k];
        }
        const double target = room - glyphs;
        if (spreads >= target) {
            const double spare = (room - glyphs - spreads) / count;
            for (int k = from; k < to; ++k)
                slotWidth[k] = std::max(0.0, out.glyphWidth[k] + out.spreadWidth[k] + spare);
            return;
        }
        // Water level: the width per slot that, with the wider slots kept, fills the target exactly.
        // The spreads are taken widest first until the level clears the next one. A group spreads
        // one share over all of its slots, so a line's thousand slots hold a few dozen runs of
        // equal spreads: the runs are sorted instead of the slots, and each run still adds its
        // spreads one at a time, so the sums and the level are the same to the last bit.
        std::vector<std::pair<double, int>> runs; // spread, slots
        for (int k = from; k < to; ++k) {
            const double spread = out.spreadWidth[k];
            if (!runs.empty() && runs.back().first == spread)
                ++runs.back().second;
            else
                runs.emplace_back(spread, 1);
        }
        std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        double level = target / count;
        [&] {
            double above = 0; // sum of the spreads above the level
            int j = count;
            for (const auto& [spread, slots] : runs) {
                for (int i = 0; i < slots; ++i, --j) {
                    level = (target - above) / j;
                    if (level >= spread)
                        return;
                    above += spread;
                }
            }
        }();
        for (int k = from; k < to; ++k)
            slotWidth[k] = out.glyphWidth[k] + std::max(out.spreadWidth[k], level);
    }

} // namespace

GlyphWidths::FontTable& GlyphWidths::table(const QString& font, double size)
{
    const int style = dc_.fontStyle;
    // Sizes are told apart by their bits, as a hash key would: a size that is not a number still
    // finds its table.
    auto matches = [&](const FontTable& t) {
        return std::bit_cast<quint64>(t.size) == std::bit_cast<quint64>(size) && t.style == style
            && t.font == font;
    };
    if (last_ && matches(*last_))
        return *last_;
    auto it = std::find_if(tables_.begin(), tables_.end(), matches);
    last_ = it != tables_.end() ? &*it : &tables_.emplace_back(FontTable { font, size, style, {}, {}, {} });
    return *last_;
}

double GlyphWidths::width(const QString& font, double size, const QString& text)
{
    QHash<QString, double>& widths = table(font, size).widths;
    auto it = widths.constFind(text);
    if (it != widths.constEnd())
        return *it;
    double w = MeasureTextWidth(dc_, font, size, text);
    widths.insert(text, w);
    return w;
}

double GlyphWidths::height(const QString& font, double size, const QString& text)
{
    QHash<QString, double>& heights = table(font, size).heights;
    auto it = heights.constFind(text);
    if (it != heights.constEnd())
        return *it;
    double h = measureTextPixels(dc_, text, font, size).height() * dc_.twipsPerPixelY;
    heights.insert(text, h);
    return h;
}

QRectF GlyphWidths::ink(const QString& font, double size, const QString& text)
{
    QHash<QString, QRectF>& inks = table(font, size).inks;
    auto it = inks.constFind(text);
    if (it != inks.constEnd())
        return *it;
    // The outline's origin is the top-left of the text box, which the text primitive places 0.38
    // of a digit left of the x it is given.
    const QRectF box
        = dc_.textCache().outline(font, textEmPixels(size), dc_.fontStyle, text).path.boundingRect();
    QRectF tw;
    if (!box.isEmpty()) {
        const double shift = 0.38 * metricC(roundHalfEven(size));
        tw = QRectF(QPointF((box.left() - shift) * dc_.twipsPerPixelX, box.top() * dc_.twipsPerPixelY),
            QPointF((box.right() - shift) * dc_.twipsPerPixelX, box.bottom() * dc_.twipsPerPixelY));
    }
    inks.insert(text, tw);
    return tw;
}

double GlyphWidths::ascent(const QString& font, double size)
{
    return dc_.textCache().font(font, textEmPixels(size), dc_.fontStyle).ascent * dc_.twipsPerPixelY;
}

VoiceMetrics voiceMetrics(DrawContext& dc, GlyphWidths& gw, const QString& font, double size)
{
    VoiceMetrics m;
    m.font = font;
    m.size = std::clamp(int(size), 1, 200);
    m.aPx = metricA(m.size);
    m.bPx = metricB(m.size);
    m.cPx = metricC(m.size);
    m.scale = m.aPx / metricA(16);
    m.u = m.cPx * dc.twipsPerPixelX;
    m.q = 0.45 * m.aPx * dc.twipsPerPixelY;
    m.textHeight = gw.height(font, m.size, QStringLiteral("1"));
    return m;
}

double drawnPrefixWidth(GlyphWidths& gw, const VoiceMetrics& m, const Token& t, double tpp)
{
    switch (t.kind) {
    case TokenKind::Space:
    case TokenKind::Accidental:
    case TokenKind::Glyph:
    case TokenKind::SectionLabel:
    case TokenKind::SmallBefore:
    case TokenKind::SmallAfter:
    case TokenKind::Dot:
        return tokenWidth(gw, m, t, tpp);
    default:
        return 0;
    }
}

double tokenWidth(GlyphWidths& gw, const VoiceMetrics& m, const Token& t, double tpp)
{
    switch (t.kind) {
    case TokenKind::BarLine:
        return barLineWidthPx(t.ch) * tpp;
    case TokenKind::SmallBefore:
    case TokenKind::SmallAfter: {
        // Only what is printed of a small-note group takes room: its notes and accidentals, at two
        // thirds of the size, and its gap to the main note.
        double small = std::max(1, roundHalfEven(m.size * 2.0 / 3.0));
        double w = 0;
        bool notes = false;
        for (QChar c : t.text) {
            if (isNoteChar(c) || isAccidental(c))
                w += gw.width(m.font, small, QString(c));
            notes = notes || isNoteChar(c);
        }
        if (notes)
            w += (t.kind == TokenKind::SmallBefore ? kSmallBeforeGap : kSmallAfterGap) * m.u;
        return w;
    }
    case TokenKind::Chord: {
        for (QChar c : t.text) {
            if (isNoteChar(c))
                return gw.width(m.font, m.size, QString(c));
        }
        return m.u;
    }
    case TokenKind::Note:
    case TokenKind::Accidental:
    case TokenKind::Space:
    case TokenKind::Dot:
    case TokenKind::Glyph:
    case TokenKind::SectionLabel:
        return gw.width(m.font, m.size, t.text);
    default:
        return 0;
    }
}

StaffLead staffLead(GlyphWidths& gw, int size, double twipsPerPixelY, Clef clef, const StaffKey& key)
{
    static const QString font = QStringLiteral("LFWX");
    // The staff space of the staff renderer: 0.24 of the voice's A.
    const double sp = metricA(size) * twipsPerPixelY * 0.24;
    StaffLead lead;
    const QRectF clefInk = gw.ink(font, size, QString(clefGlyph(clef)));
    // Half a space of staff before the clef, as engraved systems begin.
    double x = 0.5 * sp;
    lead.clefX = x - clefInk.left();
    x += clefInk.width() + 0.8 * sp;
    const QString sign = key.signature > 0 ? QStringLiteral("!") : QStringLiteral("\"");
    const QRectF signInk = gw.ink(font, size, sign);
    const int signs = std::min(std::abs(key.signature), 7);
    for (int i = 0; i < signs; ++i) {
        lead.signX.push_back(x - signInk.left());
        x += signInk.width() + 0.15 * sp;
    }
    if (signs > 0)
        x += 0.65 * sp;
    // The first note's own room begins here; one more space keeps it off the signature.
    lead.width = x + 0.5 * sp;
    return lead;
}

bool buildLineLayout(DrawContext& dc, GlyphWidths& gw, const Record& record,
    const std::vector<double>& lyricWidths, LineLayout& out)
{
    out.grid = walkNoteText(record.datap);
    return layOutWalkedLine(dc, gw, record, lyricWidths, out);
}

bool layOutWalkedLine(DrawContext& dc, GlyphWidths& gw, const Record& record,
    const std::vector<double>& lyricWidths, LineLayout& out)
{
    out.exp = parseNoteExp(record.exp);
    const CellGrid& grid = out.grid;
    const int voiceCount = int(grid.voices.size());
    const bool bracketRoom = voiceCount > 1 && !record.bak.startsWith(QLatin1String("JL"));
    out.x0 = record.x + (bracketRoom ? 130 : 0);
    out.lineWidth = record.w - out.x0;
    const double tpp = dc.twipsPerPixelX;

    out.voices.clear();
    for (int v = 0; v < voiceCount; ++v) {
        VoiceMetrics m = voiceMetrics(dc, gw, record.fn, out.exp.fontSize(v, record.fs));
        m.staff = out.exp.isStaff(v);
        m.rotated = out.exp.isRotated(v);
        out.voices.push_back(m);
    }
    out.staffKey = staffKeyOf(out.key);
    out.staffLead = 0;
    for (int v = 0; v < voiceCount; ++v) {
        VoiceMetrics& m = out.voices[v];
        if (!m.staff)
            continue;
        if (!clefFromName(out.exp.clef(v), m.clef))
            m.clef = automaticClef(grid.voices[v], out.staffKey);
        m.staffOffset = out.staffKey.tonicLetter + clefOffset(m.clef);
        out.staffLead
            = std::max(out.staffLead, staffLead(gw, m.size, dc.twipsPerPixelY, m.clef, out.staffKey).width);
    }

    const int N = std::clamp(grid.lastSlot(), 0, kMaxSlots);
    out.lastSlot = N;
    const size_t slots = size_t(N) + 1;
    out.glyphWidth.assign(slots, 0);
    out.spreadWidth.assign(slots, 0);
    out.barWidth.assign(slots, 0);
    out.preBarWidth.assign(slots, 0);
    out.digitWidth.assign(slots, 0);
    out.tokens.assign(voiceCount, {});
    out.barCount.assign(voiceCount, 0);
    out.noteCount.assign(voiceCount, 0);

    // A syllable is centred under its note, so a syllable wider than its note's own room needs half
    // of the excess before the note and half after it: the group before the note carries the first
    // half, the note's own group the second.
    std::vector<double> lyricExtra;
    if (voiceCount > 0 && !lyricWidths.empty()) {
        const VoiceMetrics& m = out.voices[0];
        std::vector<double> excess;
        for (const Cell& c : grid.voices[0].cells) {
            if (c.kind == CellKind::Prefix || c.kind == CellKind::LineEnd)
                continue;
            const size_t i = excess.size();
            double minimum = c.kind == CellKind::Note || c.kind == CellKind::Chord
                ? std::max(noteWidthSetting(dc.settings, c.baseValue) * m.u * c.tupletFactor, m.u)
                : m.u;
            excess.push_back(i < lyricWidths.size() ? std::max(0.0, lyricWidths[i] - minimum) : 0.0);
        }
        lyricExtra.assign(excess.size(), 0);
        for (size_t i = 0; i < excess.size(); ++i)
            lyricExtra[i] = excess[i] / 2 + (i + 1 < excess.size() ? excess[i + 1] / 2 : 0);
    }

    // Groups that stand before a bar line: their ink end is known once the slots are spaced.
    struct BeforeBar {
        int barSlot, noteSlot, voice;
        double ink; // width of the note and its marks after it (no trailing spaces)
        bool centred; // "┌"/"ν" glyphs are centred on their slot
    };
    std::vector<BeforeBar> beforeBars;
    // Cells that open with a bar line: where their ink starts is known once the slots are spaced.
    struct AfterBar {
        int slot, voice;
        double prefix; // drawn width of the marks between the bar line and the note
        double centredWidth; // width of a "┌"/"ν" glyph centred on the slot, else -1
        bool note;
    };
    std::vector<AfterBar> afterBars;

    // First pass: the width every group asks for.
    for (int v = 0; v < voiceCount; ++v) {
        const VoiceMetrics& m = out.voices[v];
        bool firstGroup = true;
        double previousBar = -1; // width of the previous bar that held notes
        double currentBar = 0;
        double pendingPrefix = 0; // prefix of a "┌"/"ν" group, kept at its start slot
        int lastNoteSlot = -1;
        double lastInk = 0;
        bool lastCentred = false;
        // The slots of the group measured last and the room it spread over them: a bar line
        // right after it asks that group for the clearance on both sides of the bar line.
        struct Spread {
            int start = 0, end = 0;
            double rest = 0;
        } lastSpread;
        const std::vector<Cell>& cells = grid.voices[v].cells;
        std::vector<std::vector<Token>>& voiceTokens = out.tokens[v];
        voiceTokens.resize(cells.size());
        for (size_t ci = 0; ci < cells.size(); ++ci) {
            const Cell& c = cells[ci];
            if (c.slot < 0 || c.slot > N)
                continue;
            voiceTokens[ci] = tokenizeCell(c.text);
            const std::vector<Token>& toks = voiceTokens[ci];
            const int ni = noteTokenIndex(toks);
            const int prefixEnd = ni >= 0 ? ni : int(toks.size());
            // A staff voice sets its accidentals, wider than the numbered ones, left of the head
            // with room of their own (and a chord's head moved left of its stem with them); its
            // grace notes, drawn from left of where they start, take room of their own too.
            const double staffRoom
                = m.staff ? staffPrefixRoom(gw, m.size, tpp, dc.twipsPerPixelY, toks, ni) : 0;
            auto hasStaffRoom = [&](const Token& t) {
                return m.staff && (t.kind == TokenKind::Accidental || t.kind == TokenKind::SmallBefore);
            };
            auto staffGrace = [&](const Token& t) {
                if (!m.staff || t.kind != TokenKind::SmallBefore
                    || std::none_of(t.text.begin(), t.text.end(), [](QChar c) { return isNoteChar(c); }))
                    return 0.0;
                return staffGraceRoom(gw, m.font, m.size, tpp, dc.twipsPerPixelY, t.text).total();
            };
            double g = 0;
            for (int k = 0; k < prefixEnd; ++k) {
                const Token& t = toks[k];
                if (t.kind == TokenKind::BarLine) {
                    if (lastNoteSlot >= 0 && c.kind != CellKind::LineEnd)
                        beforeBars.push_back({ c.slot, lastNoteSlot, v, lastInk, lastCentred });
                    if (lastNoteSlot >= 0 && lastSpread.end > lastSpread.start) {
                        // The bar line is centred in the gap between the notes around it: the gap
                        // holds its own room and a clearance on either side, which a crowded bar
                        // takes from the room of its last group. Lines with room to spare keep
                        // their spacing, their gaps being wider already.
                        const double share = (lastSpread.rest + 2 * kBarLineClearance * m.u)
                            / (lastSpread.end - lastSpread.start);
                        for (int k = lastSpread.start; k < lastSpread.end; ++k)
                            out.spreadWidth[k] = std::max(out.spreadWidth[k], share);
                    }
                    lastNoteSlot = -1;
                    out.preBarWidth[c.slot] = std::max(out.preBarWidth[c.slot], g);
                    double bw = barLineWidthPx(t.ch) * tpp;
                    out.barWidth[c.slot] = std::max(out.barWidth[c.slot], bw);
                    g += bw;
                    firstGroup = true;
                    if (t.counted) {
                        ++out.barCount[v];
                        if (currentBar > 0)
                            previousBar = currentBar;
                        currentBar = 0;
                    }
                    continue;
                }
                if (!hasStaffRoom(t))
                    g += prefixTokenWidth(gw, m, t, firstGroup, tpp);
                g += staffGrace(t);
            }
            g += staffRoom;
            out.glyphWidth[c.slot] = std::max<double>(out.glyphWidth[c.slot], roundHalfEven(g));
            out.digitWidth[c.slot] = std::max(out.digitWidth[c.slot], m.u);
            for (int k = 0; k < prefixEnd && c.kind != CellKind::LineEnd; ++k) {
                if (toks[k].kind != TokenKind::BarLine)
                    continue;
                AfterBar a { c.slot, v, staffRoom, -1, ni >= 0 };
                for (int j = k + 1; j < prefixEnd; ++j) {
                    if (!hasStaffRoom(toks[j]))
                        a.prefix += drawnPrefixWidth(gw, m, toks[j], tpp);
                    a.prefix += staffGrace(toks[j]);
                }
                if (ni >= 0 && (c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest))
                    a.centredWidth = gw.width(m.font, m.size, toks[ni].text);
                afterBars.push_back(a);
                break;
            }
            if (c.kind == CellKind::Prefix) {
                pendingPrefix = g;
                continue;
            }
            if (c.kind == CellKind::LineEnd || ni < 0)
                continue;

            int start = c.slot;
            double minimum;
            if (c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest) {
                start = std::clamp(c.groupSlot, 0, N);
                g += pendingPrefix;
                minimum = previousBar > 0 ? previousBar : 8 * gw.width(m.font, m.size, QStringLiteral("ν"));
            } else {
                minimum = std::max(noteWidthSetting(dc.settings, c.baseValue) * m.u * c.tupletFactor, m.u);
            }
            pendingPrefix = 0;
            const double after = afterWidth(gw, m, toks, ni + 1, tpp);
            {
                double trailing = 0;
                for (int k = int(toks.size()) - 1; k > ni && toks[k].kind == TokenKind::Space; --k)
                    trailing += tokenWidth(gw, m, toks[k], tpp);
                lastNoteSlot = c.slot;
                lastInk = tokenWidth(gw, m, toks[ni], tpp) + after - trailing;
                lastCentred = c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest;
            }
            double w = g + after + minimum;
            const int index = out.noteCount[v]++;
            if (v == 0 && index < int(lyricExtra.size()))
                w += lyricExtra[index];
            currentBar += w;
            firstGroup = false;

            double rest = std::max(w - out.glyphWidth[start], m.u);
            int span = c.span;
            lastSpread = Spread {};
            if (span > 0) {
                double share = rest / span;
                int end = std::min(start + span, N + 1);
                for (int k = start; k < end; ++k)
                    out.spreadWidth[k] = std::max(out.spreadWidth[k], share);
                lastSpread = Spread { start, end, rest };
            }
        }
    }

    // The clef and key signature of staff voices stand before everything at the line start; the
    // notes of all voices move right together, so that they still line up.
    out.glyphWidth[0] += out.staffLead;
    out.preBarWidth[0] += out.staffLead;

    // Spacing: slots 0..N-1 share the spare width; the line end keeps its own room at the right.
    std::vector<double> slotWidth(slots, 0);
    auto natural = [&](int k) { return out.glyphWidth[k] + out.spreadWidth[k]; };
    const bool equalBars = dc.settings.allBarEquallySplit || out.exp.equalBars;
    if (N > 0 && !equalBars) {
        shareRoom(out, 0, N, out.lineWidth - natural(N), slotWidth);
    } else if (N > 0) {
        // Every bar equally wide; the bars are those of the voice with the most bars.
        int most = 0;
        for (int v = 1; v < voiceCount; ++v) {
            if (out.barCount[v] > out.barCount[most])
                most = v;
        }
        std::vector<int> bounds { 0 };
        if (voiceCount > 0) {
            const std::vector<Cell>& cells = grid.voices[most].cells;
            for (size_t ci = 0; ci < cells.size(); ++ci) {
                const Cell& c = cells[ci];
                if (c.slot <= bounds.back() || c.slot >= N)
                    continue;
                for (const Token& t : out.tokens[most][ci]) {
                    if (t.kind == TokenKind::BarLine && t.counted) {
                        bounds.push_back(c.slot);
                        break;
                    }
                }
            }
        }
        bounds.push_back(N);
        const int bars = int(bounds.size()) - 1;
        const double barRoom = (out.lineWidth - out.barWidth[N]) / bars;
        for (int b = 0; b < bars; ++b)
            shareRoom(out, bounds[b], bounds[b + 1], barRoom, slotWidth);
    }
    slotWidth[N] = natural(N);
    out.slotX.assign(slots, out.x0);
    for (int k = 1; k <= N; ++k)
        out.slotX[k] = out.slotX[k - 1] + slotWidth[k - 1];

    out.barGapStart.assign(slots, -1);
    for (const BeforeBar& b : beforeBars) {
        double end = b.centred ? out.slotX[b.noteSlot] + b.ink / 2 : out.noteX(b.noteSlot, b.voice) + b.ink;
        out.barGapStart[b.barSlot] = std::max(out.barGapStart[b.barSlot], end);
    }
    out.barGapEnd.assign(slots, -1);
    for (const AfterBar& a : afterBars) {
        double target = out.slotX[a.slot] + out.glyphWidth[a.slot];
        if (a.note)
            target
                = a.centredWidth >= 0 ? out.slotX[a.slot] - a.centredWidth / 2 : out.noteX(a.slot, a.voice);
        const double start = target - a.prefix;
        double& end = out.barGapEnd[a.slot];
        end = end < 0 ? start : std::min(end, start);
    }
    return grid.ok;
}

} // namespace tunola
