#include "render/StaffAccidentals.h"

#include "render/FontMetricTables.h"
#include "render/LineLayout.h"
#include "render/NoteSyntax.h"
#include "store/Numbers.h"

#include <algorithm>

namespace tunola {

namespace {

    const QString kStaffFont = QStringLiteral("LFWX");

    // Ink box in twips: x from where a glyph or row is drawn, y from the head's centre.
    struct Box {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    // The staff font puts a head's centre on its baseline, and every accidental is drawn on the
    // head's baseline, so the ink measured from the baseline is the ink around the head's centre.
    Box glyphInk(GlyphWidths& gw, int size, QChar glyph)
    {
        const QRectF r = gw.ink(kStaffFont, size, QString(glyph));
        const double base = gw.ascent(kStaffFont, size);
        return { r.left(), r.right(), r.top() - base, r.bottom() - base };
    }

} // namespace

QChar staffAccidentalGlyph(QChar c)
{
    return c == u'<' ? QChar(u'!') : c == u'>' ? QChar(u'"') : QChar(u'#');
}

AccidentalPlacement placeAccidentals(
    GlyphWidths& gw, int size, double staffSpace, const std::vector<NoteAccidentals>& notes, double nearestX)
{
    AccidentalPlacement out;
    out.x.resize(notes.size());
    out.inkLeft = nearestX;
    const double gap = kAccidentalGap * staffSpace;
    // Each note's row, laid out from the head leftwards with its nearest glyph drawn at 0.
    struct Row {
        size_t note;
        std::vector<double> x;
        Box ink;
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < notes.size(); ++i) {
        const QString& g = notes[i].glyphs;
        if (g.isEmpty())
            continue;
        Row row { i, std::vector<double>(size_t(g.size()), 0), {} };
        double at = 0;
        Box next; // the glyph right of the one being set, relative to where it is drawn
        for (qsizetype k = g.size() - 1; k >= 0; --k) {
            const Box ink = glyphInk(gw, size, g[k]);
            const bool nearest = k == g.size() - 1;
            if (!nearest)
                at += next.left - gap - ink.right;
            row.x[size_t(k)] = at;
            if (nearest) {
                row.ink = { at + ink.left, at + ink.right, ink.top, ink.bottom };
            } else {
                row.ink.left = at + ink.left;
                row.ink.top = std::min(row.ink.top, ink.top);
                row.ink.bottom = std::max(row.ink.bottom, ink.bottom);
            }
            next = ink;
        }
        row.ink.top += notes[i].centreY;
        row.ink.bottom += notes[i].centreY;
        rows.push_back(std::move(row));
    }
    // Highest first, then lowest, then the second highest, the second lowest…
    std::sort(rows.begin(), rows.end(),
        [&](const Row& a, const Row& b) { return notes[a.note].centreY < notes[b.note].centreY; });
    std::vector<const Row*> order;
    for (size_t lo = 0, hi = rows.size(); lo < hi;) {
        order.push_back(&rows[lo++]);
        if (lo < hi)
            order.push_back(&rows[--hi]);
    }
    // Each row as far right as it stands clear of the rows set before it: at the heads, or a gap
    // left of one of them.
    std::vector<Box> placed;
    constexpr double slack = 0.5; // twips: rows set exactly a gap apart are clear
    for (const Row* row : order) {
        std::vector<double> shifts { 0 };
        for (const Box& p : placed)
            shifts.push_back(std::min(0.0, p.left - gap - row->ink.right));
        std::sort(shifts.begin(), shifts.end(), std::greater<double>());
        double shift = shifts.back();
        for (double s : shifts) {
            const bool clear = std::none_of(placed.begin(), placed.end(), [&](const Box& p) {
                const bool across = row->ink.top < p.bottom && p.top < row->ink.bottom;
                const bool beside
                    = row->ink.left + s < p.right + gap - slack && p.left < row->ink.right + s + gap - slack;
                return across && beside;
            });
            if (clear) {
                shift = s;
                break;
            }
        }
        placed.push_back({ row->ink.left + shift, row->ink.right + shift, row->ink.top, row->ink.bottom });
        std::vector<double>& xs = out.x[row->note];
        for (double x : row->x)
            xs.push_back(nearestX + shift + x);
        out.inkLeft = std::min(out.inkLeft, nearestX + row->ink.left + shift);
    }
    return out;
}

std::vector<ChordNote> chordNotes(const QString& text)
{
    std::vector<ChordNote> out;
    int shift = 0;
    QString pending;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'!') {
            const qsizetype end = text.indexOf(u'@', i + 1);
            i = end < 0 ? text.size() : end;
        } else if (syntax::isOctaveMark(c)) {
            shift = -syntax::octaveDots(c);
        } else if (syntax::isAccidental(c)) {
            pending += staffAccidentalGlyph(c);
        } else if (c >= u'1' && c <= u'7') {
            out.push_back({ c.unicode() - u'0' - 7 * shift, pending });
            pending.clear();
            shift = 0;
        } else if (c == u'0') {
            pending.clear();
            shift = 0;
        }
    }
    return out;
}

double staffNoteRoom(GlyphWidths& gw, int size, double twipsPerPixelX, double twipsPerPixelY,
    const std::vector<ChordNote>& notes)
{
    const double sp = metricA(size) * twipsPerPixelY * 0.24;
    const double hw = metricC(size) * twipsPerPixelX * 0.83;
    // A second in a chord with its stems down puts the lower head left of the stem.
    int up = 0, down = 0;
    bool second = false;
    for (size_t i = 0; i < notes.size(); ++i) {
        (notes[i].step > 6 ? down : up)++;
        second = second || (i > 0 && notes[i].step - notes[i - 1].step == 1);
    }
    const double headLeft = second && up < down ? -hw : 0;
    std::vector<NoteAccidentals> acc;
    for (const ChordNote& n : notes) {
        if (!n.glyphs.isEmpty())
            acc.push_back({ -n.step * sp / 2, n.glyphs });
    }
    if (acc.empty())
        return -headLeft;
    const double nearest = staffGlyphDx(size) + headLeft - hw;
    const AccidentalPlacement p = placeAccidentals(gw, size, sp, acc, nearest);
    return std::max(0.0, -p.inkLeft) + kAccidentalGap * sp;
}

double staffPrefixRoom(GlyphWidths& gw, int size, double twipsPerPixelX, double twipsPerPixelY,
    const std::vector<Token>& toks, int ni)
{
    if (ni < 0 || ni >= int(toks.size()))
        return 0;
    QString before;
    for (int k = 0; k < ni; ++k) {
        if (toks[k].kind == TokenKind::Accidental)
            before += staffAccidentalGlyph(toks[k].ch);
    }
    std::vector<ChordNote> notes;
    if (toks[ni].kind == TokenKind::Chord)
        notes = chordNotes(toks[ni].text);
    else if (toks[ni].ch >= u'1' && toks[ni].ch <= u'7')
        notes.push_back({ 0, QString() });
    if (notes.empty())
        return 0;
    notes.front().glyphs.prepend(before);
    return staffNoteRoom(gw, size, twipsPerPixelX, twipsPerPixelY, notes);
}

int graceSize(int size) { return std::max(1, roundHalfEven(size * 0.6)); }

GraceRoom staffGraceRoom(GlyphWidths& gw, const QString& font, int size, double twipsPerPixelX,
    double twipsPerPixelY, const QString& graceText)
{
    const int small = graceSize(size);
    const double sp = metricA(size) * twipsPerPixelY * 0.24;
    const double hw = metricC(size) * twipsPerPixelX * 0.83;
    const double wide = metricC(size) * twipsPerPixelX;
    const double smallHw = gw.width(kStaffFont, small, QStringLiteral("1"));
    const double dx = staffGlyphDx(small);
    const double headLeft = gw.ink(kStaffFont, small, QStringLiteral("s")).left();
    // The same walk as the drawing: every digit moves the grace x on, every note but "0" draws a
    // head there with the accidental last written before it, and ledger lines off the staff.
    double gx = -1.5 * smallHw;
    double inkLeft = 0;
    int shift = 0;
    QString accidental;
    for (QChar c : graceText) {
        const char16_t u = c.unicode();
        if (syntax::isOctaveMark(c)) {
            shift = -syntax::octaveDots(c);
        } else if (u == u'v' || u == u'b' || u == u'n') {
            shift = 1;
        } else if (u == u'm' || u == u',' || u == u'.') {
            shift = 2;
        } else if (syntax::isAccidental(c)) {
            accidental = QString(c);
        } else if (u >= u'0' && u <= u'7') {
            if (u != u'0') {
                const int s = int(u - u'0') - 7 * shift;
                inkLeft = std::min(inkLeft, gx + dx + headLeft);
                const int half = s >= 0 ? s / 2 : -((1 - s) / 2);
                const bool ledgers = s > 6 ? 3 >= 10 - half - (s % 2 != 0 ? 1 : 0) - 1 : 9 - (half + 1) >= 7;
                if (ledgers)
                    inkLeft = std::min(inkLeft, gx - 0.2 * wide);
                if (!accidental.isEmpty()) {
                    const AccidentalPlacement p
                        = placeAccidentals(gw, small, sp, { { 0, accidental } }, gx + dx - smallHw);
                    inkLeft = std::min(inkLeft, p.inkLeft);
                }
            }
            shift = 0;
            gx += 1.5 * gw.width(font, small, QString(c));
        }
    }
    return { -inkLeft + kAccidentalGap * sp, std::max(0.0, gx + 0.5 * hw) };
}

} // namespace tunola
