#include "render/StaffRender.h"

#include "render/BarLineShape.h"
#include "render/CellTokens.h"
#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/NoteSyntax.h"
#include "render/Primitives.h"
#include "render/Shapes.h"
#include "render/StaffAccidentals.h"
#include "render/StaffClef.h"
#include "store/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunola {

using namespace syntax;

namespace {

    const QString kStaffFont = QStringLiteral("LFWX");
    const QString kTupletFont = QStringLiteral("Times New Roman");

    // Beams never tilt more than this: a steep beam reads as a pitch contour, not as a beam.
    constexpr double kMaxBeamSlope = 0.2;

    int floorDiv2(int v) { return int(std::floor(v / 2.0)); }
    bool isOdd(int v) { return (v % 2 + 2) % 2 == 1; }
    double whole(double v) { return roundHalfEven(v); }

    // Stem-up glyph, stem-down glyph and rest glyph of a duration code.
    struct CodeGlyphs {
        const char16_t* up;
        const char16_t* down;
        const char16_t* rest;
    };
    const CodeGlyphs* glyphsFor(int code)
    {
        static const CodeGlyphs eighth { u"C", u"S", u"c" }, sixteenth { u"D", u"T", u"d" },
            thirtySecond { u"E", u"U", u"e" }, quarter { u"B", u"R", u"b" }, half { u"A", u"Q", u"a" },
            wholeNote { u"@", u"@", u"`" };
        switch (code) {
        case 1:
            return &eighth;
        case 2:
            return &sixteenth;
        case 3:
            return &thirtySecond;
        case kStaffQuarter:
            return &quarter;
        case kStaffHalf:
        case kStaffDottedHalf:
            return &half;
        case kStaffWhole:
            return &wholeNote;
        default:
            return nullptr;
        }
    }

    // Characters that stand for a note event: before one, a finished group is drawn.
    bool isNoteLike(QChar c) { return isNoteChar(c); }

    bool holdsNoteLike(const QString& text)
    {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return isNoteLike(c); });
    }

} // namespace

std::unique_ptr<StaffVoiceRenderer> makeStaffRenderer() { return std::make_unique<WuXianPuRenderer>(); }

double WuXianPuRenderer::tx() const { return dc_->twipsPerPixelX; }
double WuXianPuRenderer::ty() const { return dc_->twipsPerPixelY; }

double WuXianPuRenderer::glyphWidth(const QString& glyph) { return gw_->width(kStaffFont, size_, glyph); }

double WuXianPuRenderer::voiceWidth(const QString& t, double size)
{
    return gw_->width(m_->font, size > 0 ? size : m_->size, t);
}

void WuXianPuRenderer::text(const QString& t, double x, double y)
{
    DrawAntiAliasText(*dc_, t, whole(x), whole(y), 1, 1, kStaffFont, size_, colour_);
}

void WuXianPuRenderer::line(double x1, double y1, double x2, double y2)
{
    DrawLine(*dc_, x1, y1, x2, y2, colour_);
}

// A staff line grows upwards from its y by the pen, so the line shows half a pen above its y: what
// stands on a line or in a space is lifted by as much.
double WuXianPuRenderer::halfPen() const { return 0.5 * ty(); }

// Where a staff-font glyph of a note at reference y is drawn: the font puts the head's centre (and
// the middle line of a rest) on its baseline, which goes where the staff wants the head, the ascent
// measured at the size in use. The head's centre lies 3.5 staff spaces below the reference y, 2.2
// for grace notes, whose reference y already holds the rest of the way.
double WuXianPuRenderer::glyphY(double y)
{
    return y + headDrop_ - gw_->ascent(kStaffFont, size_) - halfPen();
}

// Dots of dotted notes: half a staff space across, in whole pixels.
double WuXianPuRenderer::dotDiameterPx() const { return std::floor(sp_ / tx() / 2); }

// ------------------------------------------------------------------ hooks of the line renderer

void WuXianPuRenderer::beginRecord(
    DrawContext& dc, const Record& record, const LineLayout& layout, LineMarks* marks)
{
    dc_ = &dc;
    rec_ = &record;
    L_ = &layout;
    marks_ = marks;
    gw_ = std::make_unique<GlyphWidths>(dc);
    colour_ = record.fc;
    pending_.clear();
    slurs_.clear();
    conn_[0] = conn_[1] = Connection {};
    closing_ = 0;
    beam_ = false;
    nextCode_ = 0;
    stemUp_ = stemDown_ = 0;
    slurDir_ = 0;
    label_.clear();
    shift_ = 0;
    accidentals_.clear();
    chordOpen_ = false;
    Proc_WX_JSX_Clear();
}

void WuXianPuRenderer::beginVoice(DrawContext& dc, int voice, double top)
{
    dc_ = &dc;
    voice_ = voice;
    m_ = &L_->voices.at(voice);
    y0_ = top;
    size_ = m_->size;
    sp_ = m_->aPx * ty() * 0.24;
    stemOffset_ = 3.3 * sp_;
    headDrop_ = 3.5 * sp_;
    hw_ = m_->cPx * tx() * 0.83;
    W_ = m_->cPx * tx();
    notesSinceBar_ = 0;
    shift_ = 0;
    accidentals_.clear();
    lastBarX_ = -1;
    // A slur never runs from one voice into another: what a voice leaves open ends it as an opening
    // part, and the next voice starts its own list.
    slurs_.clear();
    conn_[0] = conn_[1] = Connection {};
    closing_ = 0;
    label_.clear();
    slurDir_ = 0;
    bracketTop_ = sectionBracketTop();

    dc.penWidth = 1;
    double x0 = L_->x0;
    for (int n = 7; n >= 3; --n)
        line(x0, y0_ + n * sp_, rec_->w, y0_ + n * sp_);
    drawClefAndKey();
}

// Every staff system opens with its clef and the key signature, so that each line reads on its own.
void WuXianPuRenderer::drawClefAndKey()
{
    const StaffLead lead = staffLead(*gw_, size_, ty(), m_->clef, L_->staffKey);
    const double x0 = L_->x0;
    // Glyphs stand on their baseline as note heads do: the clef's on the bottom line.
    const double bottomLine = y0_ + 7 * sp_;
    const double clefTop = bottomLine - clefLiftSpaces(m_->clef) * sp_ - gw_->ascent(kStaffFont, size_) - halfPen();
    text(QString(clefGlyph(m_->clef)), x0 + lead.clefX, clefTop);
    const QString sign = L_->staffKey.signature > 0 ? QStringLiteral("!") : QStringLiteral("\"");
    const std::vector<int> steps = keySignatureSteps(m_->clef, L_->staffKey.signature);
    for (size_t i = 0; i < steps.size() && i < lead.signX.size(); ++i)
        text(sign, x0 + lead.signX[i], glyphY(stepY(steps[i])));
}

// Ending brackets hang over the staff clear of the heads they span and of the stems that rise above
// those, all at one height, as first and second endings are aligned. Over notes that stay in the
// staff they hang from the voice top, where a numbered voice draws them.
double WuXianPuRenderer::sectionBracketTop() const
{
    double inkTop = y0_ + 3 * sp_; // the top staff line
    bool spanned = false; // the walk is under a bracket
    auto note = [&](int step) {
        // A stem-up note reaches its glyph's reference y, a stem-down one the top of its head.
        if (spanned)
            inkTop = std::min(inkTop, step <= 6 ? stepY(step) : stepY(step) + 3 * sp_);
    };
    bool any = false;
    for (const Cell& c : L_->grid.voices.at(voice_).cells) {
        int shift = 0;
        for (const Token& t : tokenizeCell(c.text)) {
            if (t.kind == TokenKind::Section) {
                spanned = t.ch == u'r' || (t.ch == u't' && !spanned);
                any = any || spanned;
            } else if (t.kind == TokenKind::Octave) {
                shift = -t.number;
            } else if (t.kind == TokenKind::Note && t.ch >= u'1' && t.ch <= u'7') {
                note(t.ch.unicode() - u'0' + m_->staffOffset - 7 * shift);
                shift = 0;
            } else if (t.kind == TokenKind::Chord) {
                for (QChar ch : t.text) {
                    if (isOctaveMark(ch)) {
                        shift = -octaveDots(ch);
                    } else if (ch >= u'1' && ch <= u'7') {
                        note(ch.unicode() - u'0' + m_->staffOffset - 7 * shift);
                        shift = 0;
                    }
                }
            }
        }
    }
    if (!any)
        return y0_;
    // The bracket's hooks and its label take about 0.28 of the digit height below its top.
    return std::min(y0_, inkTop - 0.28 * m_->textHeight - 0.25 * sp_);
}

void WuXianPuRenderer::drawCell(DrawContext& dc, int voice, const Cell& cell, double x, double top)
{
    dc_ = &dc;
    if (voice != voice_ || !m_)
        beginVoice(dc, voice, top);
    // A beam runs on only through cells that begin with a beam character of their own.
    beam_ = false;
    nextCode_ = 0;
    const int savedStyle = dc.fontStyle;
    cellX_ = x;
    WuXianPuShow(cell, x);
    dc.fontStyle = savedStyle;
    if (!beam_)
        Proc_WX_JSX_Clear();
}

void WuXianPuRenderer::endVoice(DrawContext& dc, int)
{
    dc_ = &dc;
    ProcWXJsxStr();
    Proc_WX_JSX_Clear();
    chordOpen_ = false;
    // A "V" or "R" after the voice's last note closes its connection there.
    for (int k = 0; k < 2; ++k) {
        if (closing_ & (1 << k))
            drawConnection(k);
    }
    closing_ = 0;
    drawOpeningSlurs();
}

// Slurs that go on into the next line: an opening part from the first note to the voice's last bar
// line, as in a numbered voice, or to the record's right edge when the voice has no bar line after
// the slur's start or after a note its "X"/"W" marks carry on. A tuplet left open has no number to
// show yet and draws nothing.
void WuXianPuRenderer::drawOpeningSlurs()
{
    for (Connection& c : conn_) {
        if (!c.open || !c.label.isEmpty() || c.from >= slurs_.size()) {
            c = Connection {};
            continue;
        }
        const std::vector<SlurEntry> notes(slurs_.begin() + long(c.from), slurs_.end());
        const double reach = std::max(notes.front().x + hw_ / 2, c.continuation);
        const double end = lastBarX_ > reach ? lastBarX_ : rec_->w;
        drawSlurPart(notes, end, 2);
        c = Connection {};
    }
}

// ------------------------------------------------------------------ the character walk

void WuXianPuRenderer::WuXianPuShow(const Cell& cell, double sx)
{
    // Staff glyphs are drawn regular whatever the record's style.
    dc_->fontStyle = 0;
    const std::vector<Token> toks = tokenizeCell(cell.text);
    const int slot = cell.slot;
    const int ni = noteTokenIndex(toks);
    const int prefixEnd = ni >= 0 ? ni : int(toks.size());
    const bool glyphCell = cell.kind == CellKind::BarRepeat || cell.kind == CellKind::WholeBarRest;
    const LineLayout& L = *L_;

    double target = sx + L.glyphWidth[slot];
    if (ni >= 0)
        target = glyphCell ? sx : L.noteX(slot, voice_);

    // Room the prefix marks take on the staff: the accidentals (and a chord's head moved left of its
    // stem) what they need left of the head, as the layout keeps it; grace notes what they draw.
    const double noteRoom = staffPrefixRoom(*gw_, m_->size, tx(), ty(), toks, ni);
    auto widthOf = [&](int from, int to) {
        double w = to == prefixEnd ? noteRoom : 0;
        for (int k = from; k < to; ++k) {
            const Token& t = toks[k];
            switch (t.kind) {
            case TokenKind::Space:
                w += voiceWidth(QStringLiteral(" "));
                break;
            case TokenKind::Glyph:
            case TokenKind::SectionLabel:
            case TokenKind::Dot:
                w += voiceWidth(t.text);
                break;
            case TokenKind::SmallBefore:
                w += holdsNoteLike(t.text) ? graceRoom(t.text).total() : 0;
                break;
            default:
                break;
            }
        }
        return w;
    };

    int firstBar = -1, lastBar = -1;
    for (int k = 0; k < prefixEnd; ++k) {
        if (toks[k].kind == TokenKind::BarLine) {
            if (firstBar < 0)
                firstBar = k;
            lastBar = k;
        }
    }
    // Bar lines stand where a numbered voice of the same text puts them, measured with its widths
    // (grace notes and accidentals take other room on the staff), so that bar lines joined across
    // the voices of a record run straight.
    double firstBarLeft = 0;
    if (firstBar >= 0) {
        double numberedNote = glyphCell && ni >= 0 ? sx - voiceWidth(toks[ni].text) / 2 : target;
        for (int k = firstBar + 1; k < prefixEnd; ++k)
            numberedNote -= drawnPrefixWidth(*gw_, *m_, toks[k], tx());
        firstBarLeft = L.barLineLeft(slot, sx, barLineWidthPx(toks[firstBar].ch) * tx(), numberedNote,
            cell.kind == CellKind::LineEnd, m_->u);
    }
    double x = firstBar >= 0 ? firstBarLeft - widthOf(0, firstBar) : target - widthOf(0, prefixEnd);

    for (int k = 0; k < int(toks.size()); ++k) {
        const Token& t = toks[k];
        switch (t.kind) {
        case TokenKind::Note: {
            const QChar c = t.ch;
            beforeNoteLike();
            if (glyphCell) {
                if (c == QChar(kWholeBarRest)) {
                    // A whole-bar rest stands in the middle of its bar on the staff.
                    const QString g = QStringLiteral("`");
                    text(g, sx - glyphWidth(g) / 2, glyphY(y0_ + 1.5 * sp_ + 0.5 * sp_));
                } else {
                    // The bar-repeat sign of the notation font, centred on the middle line.
                    const double w = voiceWidth(t.text);
                    const double mid = (m_->aPx + m_->bPx) / 2 * ty();
                    DrawAntiAliasText(
                        *dc_, t.text, sx - w / 2, y0_ + 5 * sp_ - mid, 1, 1, m_->font, m_->size, colour_);
                }
                x = sx + voiceWidth(t.text) / 2;
            } else {
                x = target;
                if ((c >= u'1' && c <= u'7') || c == u'0') {
                    addNote(c, x, cell);
                } else if (c != u':' && c != u'l' && c != QChar(kHiddenNote)) {
                    DrawAntiAliasText(*dc_, t.text, x, y0_, 1, 1, m_->font, m_->size, colour_);
                }
                x += voiceWidth(t.text);
            }
            afterNoteLike();
            break;
        }
        case TokenKind::Chord:
            x = target;
            drawChord(t.text, x, cell);
            x += W_;
            break;
        case TokenKind::BarLine: {
            ProcWXJsxStr();
            Proc_WX_JSX_Clear();
            const double bw = barLineWidthPx(t.ch) * tx();
            const double left = k == firstBar ? firstBarLeft : x;
            const double top = y0_ + 3 * sp_, bottom = y0_ + 7 * sp_;
            staffBarline(t.ch, left + bw, top, bottom, true);
            if (marks_) {
                // Joined to the voice above through the gap over the staff, without repeat dots:
                // those belong in the staff's spaces.
                marks_->barLine(t, cell, left, bw, top, bottom,
                    [&](double from, double to) { staffBarline(t.ch, left + bw, from, to, false); });
            }
            if (t.ch != QChar(kInvisibleBar))
                lastBarX_ = left;
            x = left + bw;
            if (k == lastBar)
                x = std::max(x, target - widthOf(k + 1, prefixEnd));
            notesSinceBar_ = 0;
            break;
        }
        case TokenKind::Space:
            ProcWXJsxStr();
            Proc_WX_JSX_Clear();
            x += voiceWidth(t.text);
            break;
        case TokenKind::Duration:
            nextCode_ = t.number;
            beam_ = true;
            break;
        case TokenKind::Octave:
            shift_ = -t.number;
            break;
        case TokenKind::Accidental:
            // Drawn with the note, in the room kept before it.
            accidentals_ += staffAccidentalGlyph(t.ch);
            break;
        case TokenKind::Dot:
            drawDot(x);
            x += voiceWidth(t.text);
            break;
        case TokenKind::Visibility:
            dc_->visibility = t.ch == u'\\' ? 0 : t.ch == u'P' ? 1 : 2;
            break;
        case TokenKind::SlurOpen:
            // "T" or "θ" without its count opens a tuplet without a number: a slur.
            openConnection(t.ch == u'Z' || t.ch == u'T' ? 0 : 1, QString());
            break;
        case TokenKind::Tuplet:
            openConnection(t.ch == u'T' ? 0 : 1, QString::number(t.number));
            break;
        case TokenKind::SlurClose:
            closing_ |= t.ch == u'V' ? 1 : 2;
            break;
        case TokenKind::SlurContinue:
            continueConnection(t.ch == u'X' ? 0 : 1, x);
            break;
        case TokenKind::Section:
            if (marks_)
                marks_->sectionMark(t.ch, x, bracketTop_);
            break;
        case TokenKind::SmallBefore:
            if (holdsNoteLike(t.text)) {
                // The group draws its first heads left of where it starts: it starts past that.
                x += graceRoom(t.text).left;
                x += WXYY(t.text, x, y0_, 1);
            }
            break;
        case TokenKind::SmallAfter:
            if (holdsNoteLike(t.text))
                WXYY(t.text, x + 2 * hw_, y0_, 2);
            break;
        case TokenKind::SectionLabel:
            if (!marks_ || marks_->sectionLabelShown())
                DrawAntiAliasText(*dc_, t.text, x, y0_, 1, 1, m_->font, m_->size, colour_);
            x += voiceWidth(t.text);
            break;
        case TokenKind::Glyph:
            DrawAntiAliasText(*dc_, t.text, x, y0_, 1, 1, m_->font, m_->size, colour_);
            x += voiceWidth(t.text);
            break;
        case TokenKind::Signs: {
            // Signs above a note: over the staff, centred on the note.
            double y = y0_ + 3 * sp_ - m_->bPx * ty();
            for (QChar c : t.text) {
                if (c == QChar(kChordGap))
                    continue;
                const QString s(c);
                const double w = gw_->width(QStringLiteral("LFMFont"), m_->size, s);
                DrawAntiAliasText(
                    *dc_, s, target + (m_->u - w) / 2, y, 1, 1, QStringLiteral("LFMFont"), m_->size, colour_);
                y -= 0.45 * m_->aPx * ty();
            }
            break;
        }
        case TokenKind::Silent:
            break;
        }
    }
}

void WuXianPuRenderer::beforeNoteLike()
{
    if (!pending_.empty() && !beam_ && !(chordOpen_ && chordNotes_ > 0))
        ProcWXJsxStr();
}

// A connection closed by "V" or "R" takes the note after the mark as its last note.
void WuXianPuRenderer::afterNoteLike()
{
    for (int k = 0; k < 2; ++k) {
        if (closing_ & (1 << k))
            drawConnection(k);
    }
    closing_ = 0;
}

void WuXianPuRenderer::openConnection(int k, const QString& label)
{
    conn_[k] = Connection { true, slurs_.size(), label, 0 };
    if (!label.isEmpty())
        label_ = label;
    // Its side follows its own notes' stems.
    slurDir_ = 0;
}

// "X" or "W": inside an open connection it marks how far the notes reach (a little right of the
// cursor); without one, the connection comes in from the previous line and its closing part starts
// at the centre of the note that follows. Only the first such mark of a line starts the part.
void WuXianPuRenderer::continueConnection(int k, double x)
{
    Connection& c = conn_[k];
    const double one = voiceWidth(QStringLiteral("1"));
    if (c.open) {
        c.continuation = x + std::floor(0.3 * one);
    } else if (c.continuation == 0) {
        c.continuation = -(x + std::floor(0.5 * one)) - 1;
        c.from = slurs_.size();
        slurDir_ = 0;
    }
}

// Draws connection k over its notes: a slur or tuplet opened on this line, or the closing part of one
// that comes in from the previous line (from its "X"/"W" mark, else from the line start).
void WuXianPuRenderer::drawConnection(int k)
{
    Connection& c = conn_[k];
    const size_t from = std::min(c.from, slurs_.size());
    const std::vector<SlurEntry> notes(slurs_.begin() + long(from), slurs_.end());
    if (c.open) {
        ProcWXLyxStr(notes, c.label);
        if (c.label == label_)
            label_.clear();
    } else if (!notes.empty()) {
        const double start = c.continuation < 0 ? -c.continuation - 1 : L_->x0;
        drawSlurPart(notes, start, 3);
    }
    // A later closing mark without an opening one takes only the notes after this one.
    c = Connection {};
    c.from = slurs_.size();
}

// How many cells of extension dashes follow the note: its length in quarters beyond the first.
int WuXianPuRenderer::extensionCount(const Cell& cell, QChar digit) const
{
    const std::vector<Cell>& cells = L_->grid.voices.at(voice_).cells;
    size_t index = cells.size();
    if (!cells.empty() && &cell >= cells.data() && &cell < cells.data() + cells.size())
        index = size_t(&cell - cells.data());
    else
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].slot == cell.slot)
                index = i;
    if (index >= cells.size())
        return 0;
    // A rest alone in its bar is a whole-bar rest, whatever its written length.
    if (digit == u'0' && notesSinceBar_ == 0 && index + 1 < cells.size()) {
        const int next = cells[index + 1].slot;
        if (next >= 0 && next < int(L_->barWidth.size()) && L_->barWidth[next] > 0)
            return 3;
    }
    int d = 0;
    for (size_t i = index + 1; i < cells.size(); ++i) {
        const QString& t = cells[i].text;
        if (t.isEmpty())
            continue;
        if (!t.contains(u':'))
            break;
        ++d;
    }
    return d;
}

// Where the bar of `cell` ends when nothing but extension dashes follow the cell up to the next bar
// line; -1 otherwise.
double WuXianPuRenderer::barEndX(const Cell& cell) const
{
    const std::vector<Cell>& cells = L_->grid.voices.at(voice_).cells;
    for (const Cell& c : cells) {
        if (c.slot <= cell.slot)
            continue;
        if (c.slot < int(L_->barWidth.size()) && L_->barWidth[c.slot] > 0)
            return L_->slotX[c.slot] + L_->preBarWidth[c.slot];
        if (!c.text.contains(u':'))
            return -1;
    }
    return -1;
}

void WuXianPuRenderer::addNote(QChar digit, double x, const Cell& cell)
{
    const bool rest = digit == u'0';
    const int step = digit.unicode() - u'0' + (rest ? 0 : m_->staffOffset) - 7 * shift_;
    shift_ = 0;
    // The numbered accidental alters the key's own degree: on the staff it shows what the note
    // then is against the key signature.
    if (!rest) {
        const int letter = digit.unicode() - u'1' + L_->staffKey.tonicLetter;
        for (QChar& a : accidentals_)
            a = accidentalInKey(L_->staffKey, letter, a);
    }
    double y = stepY(step);
    slurs_.push_back({ label_, step, whole(x), whole(y), digit });

    StaffEntry e;
    if (!beam_) {
        e.code = kStaffQuarter + extensionCount(cell, digit);
    } else {
        e.code = nextCode_;
        nextCode_ = 0;
    }
    if (digit != u'0') {
        (step > 6 ? stemDown_ : stemUp_)++;
        lastStep_ = step;
    } else {
        y = y0_ + 1.5 * sp_;
        // A dotted rest carries its dot in the space above the middle line.
        lastStep_ = 8;
    }
    if (digit == u'0' && e.code == kStaffWhole && notesSinceBar_ == 0) {
        // A rest that fills its bar stands in the middle of the bar, as engravers centre it.
        // The bar that opens the line begins after the clef and key signature.
        const double start = cellX_ + (cell.slot == 0 ? L_->staffLead : 0);
        const double end = barEndX(cell);
        if (end > start)
            x = (start + end) / 2 - glyphWidth(QStringLiteral("`")) / 2;
    }
    ++notesSinceBar_;
    e.step = step;
    e.x = whole(x);
    e.y = whole(y);
    e.digit = digit;
    e.accidentals = accidentals_;
    accidentals_.clear();
    pending_.push_back(e);
    if (dc_->visibility == 0)
        pending_.clear();
    if (!beam_ && !chordOpen_)
        ProcWXJsxStr();
}

void WuXianPuRenderer::drawChord(const QString& inside, double x, const Cell& cell)
{
    chordOpen_ = true;
    chordNotes_ = 0;
    for (int i = 0; i < inside.size(); ++i) {
        const QChar c = inside[i];
        if (c == u'!') {
            // Grace notes of one chord note: drawn before the chord.
            int end = int(inside.indexOf(u'@', i + 1));
            if (end < 0)
                end = int(inside.size());
            const QString grace = inside.mid(i + 1, end - i - 1);
            if (holdsNoteLike(grace))
                WXYY(grace, x, y0_, 1);
            i = end;
        } else if (isOctaveMark(c)) {
            shift_ = -octaveDots(c);
        } else if (isAccidental(c)) {
            accidentals_ += staffAccidentalGlyph(c);
        } else if ((c >= u'1' && c <= u'7') || c == u'0') {
            beforeNoteLike();
            addNote(c, x, cell);
            ++chordNotes_;
            afterNoteLike();
        }
    }
    chordOpen_ = false;
    chordNotes_ = 0;
    if (!beam_)
        ProcWXJsxStr();
}

// The augmentation dot of the most recent note: in its space, or in the space above a note on a line.
void WuXianPuRenderer::drawDot(double x)
{
    const double d = dotDiameterPx();
    double y = y0_ + (chordOpen_ ? 0 : 0.02 * m_->textHeight);
    y += (12 - lastStep_) * sp_ / 2 + 2 * sp_ - d - halfPen();
    if (isOdd(lastStep_))
        y -= 0.4 * sp_;
    FillEllipse(*dc_, (x + 0.5 * glyphWidth(QStringLiteral("s"))) / tx(), y / ty(), d, d, colour_);
}

// A bar line from `top` to `bottom` whose place ends at `right`. Across the staff, repeat dots sit in
// its middle spaces; `withDots` off draws the strokes alone (the stretch that joins two voices).
void WuXianPuRenderer::staffBarline(QChar c, double right, double top, double bottom, bool withDots)
{
    int dots = 0;
    const char16_t u = c.unicode();
    if (u == u'[' || u == u']' || u == u'?')
        dots = 2;
    else if (u == kRepeatStart3 || u == kRepeatEnd3)
        dots = 3;
    else if (u == kRepeatStart4 || u == kRepeatEnd4)
        dots = 4;
    if (dots == 0) {
        barline(*dc_, c, right, top, bottom, colour_);
        return;
    }
    const double saved = dc_->penWidth;
    dc_->penWidth = 1;
    auto thin = [&](double px) { line(right + px * tx(), top, right + px * tx(), bottom); };
    auto thick = [&](double from, double to) {
        FillRectangle(*dc_, right + from * tx(), top, right + to * tx(), bottom, colour_);
    };
    // Spaces counted from the top: the middle two for two dots, then outwards.
    static const double spaces2[] = { 1.5, 2.5 }, spaces3[] = { 0.5, 1.5, 2.5 },
                        spaces4[] = { 0.5, 1.5, 2.5, 3.5 };
    const double* spaces = dots == 2 ? spaces2 : dots == 3 ? spaces3 : spaces4;
    auto dotColumn = [&](double px) {
        for (int i = 0; withDots && i < dots; ++i)
            FillEllipse(*dc_, right / tx() + px, (top + spaces[i] * sp_) / ty() - 1.5, 3, 3, colour_);
    };
    const bool start = u == u'[' || u == kRepeatStart3 || u == kRepeatStart4;
    if (u == u'?') {
        dotColumn(-15);
        thin(-10);
        thick(-7, -5);
        thin(-3);
        dotColumn(-1);
    } else if (start) {
        thick(-10, -8);
        thin(-6);
        dotColumn(-4);
    } else {
        dotColumn(-11);
        thin(-6);
        thick(-3, -1);
    }
    dc_->penWidth = saved;
}

// ------------------------------------------------------------------ groups

void WuXianPuRenderer::ProcWXJsxStr()
{
    if (pending_.empty())
        return;
    std::vector<StaffEntry> list;
    list.swap(pending_);
    size_t first = 0, last = list.size();
    while (first < last && list[first].isRest())
        ProcWXJsxStr_f({ list[first++] });
    while (last > first && list[last - 1].isRest())
        ProcWXJsxStr_f({ list[--last] });
    if (first < last) {
        std::vector<StaffEntry> group(list.begin() + long(first), list.begin() + long(last));
        int previous = kStaffEighth;
        for (StaffEntry& e : group) {
            if (e.code == 0)
                e.code = previous;
            previous = e.code;
        }
        ProcWXJsxStr_f(group);
    }
    Proc_WX_JSX_Clear();
}

void WuXianPuRenderer::Proc_WX_JSX_Clear()
{
    pending_.clear();
    const int drawn = stemDown_ < stemUp_ ? 1 : 2;
    if (slurDir_ == 0)
        slurDir_ = drawn;
    stemUp_ = stemDown_ = 0;
}

void WuXianPuRenderer::drawRest(const StaffEntry& e, bool inGroup)
{
    const double x = e.x, y = e.y;
    // Rests stand on the staff as the heads do.
    auto rest = [&](const char16_t* glyph, double offset) {
        text(QString::fromUtf16(glyph), x, glyphY(y + offset));
    };
    switch (e.code) {
    case 1:
        rest(u"c", -0.5 * sp_);
        break;
    case 2:
        rest(u"d", 0.1 * sp_);
        break;
    case 3:
        rest(u"e", (inGroup ? 0.1 : 0.2) * sp_);
        break;
    case kStaffQuarter:
        if (!inGroup)
            rest(u"b", 0);
        break;
    case kStaffHalf:
        if (!inGroup)
            rest(u"a", 0.3 * sp_);
        break;
    case kStaffDottedHalf:
        if (!inGroup) {
            rest(u"a", 0);
            const double d = dotDiameterPx();
            FillEllipse(*dc_, (x + hw_ + 0.5 * glyphWidth(QStringLiteral("s"))) / tx(),
                (y + sp_ * 2.8 - d - halfPen()) / ty(), d, d, colour_);
        }
        break;
    case kStaffWhole:
        if (!inGroup)
            rest(u"`", 0.5 * sp_);
        break;
    default:
        break;
    }
}

void WuXianPuRenderer::drawSingle(const StaffEntry& e)
{
    if (e.isRest()) {
        drawRest(e, false);
        return;
    }
    const double x = e.x + staffGlyphDx(size_);
    const double y = e.y;
    const bool down = e.step > 6;
    if (const CodeGlyphs* g = glyphsFor(e.code)) {
        const QString glyph = QString::fromUtf16(down ? g->down : g->up);
        DrawOneNote(glyph, x, y, e.step);
        if (e.code == kStaffDottedHalf) {
            if (!down) {
                const double d = dotDiameterPx();
                const double c = (isOdd(e.step) ? sp_ * 2.8 : sp_ * 3.2) - d;
                FillEllipse(*dc_, (x + hw_ + 0.5 * glyphWidth(QStringLiteral("A"))) / tx(),
                    whole(y + c - halfPen()) / ty(), d, d, colour_);
            } else {
                text(QStringLiteral(":"), x + 1.8 * glyphWidth(QStringLiteral("Q")),
                    glyphY(isOdd(e.step) ? y - 0.25 * sp_ : y));
            }
        }
    }
    drawAccidentals({ &e }, x);
}

// The accidentals of the notes of one chord (or of one note) whose leftmost head is drawn at
// `headX`: rows right to left, columns for notes too close to share one.
void WuXianPuRenderer::drawAccidentals(const std::vector<const StaffEntry*>& notes, double headX)
{
    std::vector<NoteAccidentals> acc;
    for (const StaffEntry* e : notes)
        acc.push_back({ e->y, e->accidentals });
    const AccidentalPlacement p = placeAccidentals(*gw_, size_, sp_, acc, headX - hw_);
    for (size_t i = 0; i < notes.size(); ++i) {
        const QString& g = notes[i]->accidentals;
        for (qsizetype k = 0; k < g.size() && size_t(k) < p.x[i].size(); ++k)
            text(QString(g[k]), p.x[i][size_t(k)], glyphY(notes[i]->y));
    }
}

bool WuXianPuRenderer::ProcWXJsxStr_f(const std::vector<StaffEntry>& entries)
{
    if (entries.empty())
        return true;
    if (entries.size() == 1) {
        drawSingle(entries.front());
        return true;
    }
    DrawContext& dc = *dc_;
    const StaffEntry& f = entries.front();
    const StaffEntry& l = entries.back();
    const double x0 = f.x, y0 = f.y, xL = l.x, yL = l.y;
    double k = xL == x0 ? 0 : (yL - y0) / (xL - x0);
    k = std::clamp(k, -kMaxBeamSlope, kMaxBeamSlope);
    auto lineAt = [&](double x) { return y0 + k * (x - x0); };
    const double lowOff = (12 - std::min(f.step, l.step)) * sp_ / 2 - sp_;
    double up = lowOff - 5 * sp_;
    double down = -(lowOff + 2 * sp_);
    int upCount = 0, downCount = 0;
    for (const StaffEntry& e : entries) {
        up = std::max(up, lineAt(e.x) - e.y);
        down = std::max(down, e.y - lineAt(e.x));
        if (e.step > 6)
            ++downCount;
        else
            ++upCount;
    }
    const bool stemsDown = upCount < downCount;
    const bool beamed = xL != x0;
    const double px = tx(), py = ty();
    const double saved = dc.penWidth;

    double base, second, third, shift;
    if (stemsDown) {
        if (beamed) {
            dc.penWidth = 3;
            line(x0 + 0.5 * px, y0 + 6.5 * sp_ + 3 * py + down, xL + 1.5 * px,
                lineAt(xL) + 6.5 * sp_ + 3 * py + down);
        } else if (l.code >= 1 && l.code <= 3) {
            text(QString(QChar(u'X' + l.code - 1)), x0 + 0.5 * px, yL + 1.2 * sp_);
        }
        base = -(5.5 * sp_ + down);
        second = 2.1 * py + 0.8 * sp_;
        third = -3 * py + 0.6 * sp_;
        shift = 0;
    } else {
        if (beamed) {
            dc.penWidth = 3;
            line(x0 + hw_ + 0.5 * px, y0 + 3 * py - up, xL + hw_ + 0.5 * px, lineAt(xL) + 3 * py - up);
        } else if (l.code >= 1 && l.code <= 3) {
            text(QString(QChar(u'H' + l.code - 1)), x0, yL);
        }
        base = up;
        second = 8.1 * py + 0.5 * sp_;
        third = 14.1 * py + 0.5 * sp_;
        shift = hw_;
    }

    // Stems and heads. Notes a second apart at one x (a chord) must not overlap: one of the two
    // heads goes to the other side of the stem.
    dc.penWidth = 1;
    bool flag = stemsDown;
    std::vector<const StaffEntry*> chord;
    double chordLeft = std::numeric_limits<double>::max();
    int prevStep = -10;
    double prevX = stemsDown ? 0 : -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const StaffEntry& e = entries[i];
        if (e.code == 0) {
            // A grace note without a duration letter: the group cannot be finished.
            dc.penWidth = saved;
            return false;
        }
        if (e.isRest()) {
            drawRest(e, true);
            continue;
        }
        double hx = e.x;
        if (stemsDown) {
            if (e.code != kStaffWhole)
                line(e.x + 0.5 * px, e.y + stemOffset_, e.x + 0.5 * px, lineAt(e.x) + 6.5 * sp_ + py + down);
            if (flag && e.x == prevX && e.step - prevStep == 1) {
                flag = false;
            } else {
                const StaffEntry* n = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
                flag = !(flag && n && e.x == n->x && n->step - e.step == 1);
            }
            hx = flag ? e.x : e.x - hw_;
        } else {
            if (e.code != kStaffWhole)
                line(e.x + hw_ + 0.5 * px, lineAt(e.x) - up, e.x + hw_ + 0.5 * px, e.y + stemOffset_);
            if (e.x != prevX || e.step - prevStep != 1 || flag) {
                flag = false;
            } else {
                hx = e.x + hw_;
                flag = true;
            }
        }
        ShowWXNote(hx, e.y, e.code, e.step, QString());
        prevStep = e.step;
        prevX = e.x;
        // The accidentals of a chord are set together once its last note is drawn, left of its
        // leftmost head.
        chord.push_back(&e);
        chordLeft = std::min(chordLeft, hx);
        if (i + 1 == entries.size() || entries[i + 1].x != e.x || entries[i + 1].isRest()) {
            drawAccidentals(chord, chordLeft + staffGlyphDx(size_));
            chord.clear();
            chordLeft = std::numeric_limits<double>::max();
        }
    }

    if (beamed) {
        dc.penWidth = 3;
        auto beamY = [&](double x, double offset) { return lineAt(x) - base - 0.5 * sp_ + offset; };
        auto beams = [&](int level, double offset) {
            for (size_t i = 0; i < entries.size(); ++i) {
                const StaffEntry& e = entries[i];
                if (e.code < level)
                    continue;
                const StaffEntry* n = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
                double xa, xb;
                if (n && n->code >= level && !e.isRest() && !n->isRest()) {
                    xa = e.x;
                    xb = n->x;
                } else if (i == 0) {
                    xa = e.x;
                    xb = e.x + 100;
                } else if (e.isRest()) {
                    continue;
                } else if (entries[i - 1].code >= level && !entries[i - 1].isRest()) {
                    // Already joined to the note before it: a stub would only stick out when the
                    // notes stand closer than the stub is long.
                    continue;
                } else {
                    xa = e.x - 100;
                    xb = e.x;
                }
                line(xa + shift + 0.5 * px, beamY(xa, offset), xb + shift + 0.5 * px, beamY(xb, offset));
            }
        };
        beams(2, second);
        beams(3, third);
    }
    dc.penWidth = saved;
    return true;
}

void WuXianPuRenderer::ShowWXNote(double x, double y, int code, int step, const QString& accidentals)
{
    x += staffGlyphDx(size_);
    const QString head = code == kStaffHalf || code == kStaffDottedHalf ? QStringLiteral("{")
        : code == kStaffWhole                                           ? QStringLiteral("@")
                                                                        : QStringLiteral("s");
    DrawOneNote(head, x, y, step);
    if (code == kStaffDottedHalf) {
        const double d = dotDiameterPx();
        const double c = (isOdd(step) ? sp_ * 2.8 : sp_ * 3.2) - d;
        FillEllipse(*dc_, (x + hw_ + 0.5 * glyphWidth(QStringLiteral("{"))) / tx(),
            whole(y + c - halfPen()) / ty(), d, d, colour_);
    }
    if (!accidentals.isEmpty()) {
        StaffEntry e;
        e.y = y;
        e.accidentals = accidentals;
        drawAccidentals({ &e }, x);
    }
}

void WuXianPuRenderer::DrawOneNote(const QString& glyph, double x, double y, int step)
{
    text(glyph, x, glyphY(y));
    const double g = glyphWidth(glyph);
    const double ref = y - ((12 - step) * sp_ / 2 - sp_);
    const double saved = dc_->penWidth;
    dc_->penWidth = 1;
    auto ledger = [&](double ly) { line(x - 0.3 * g, ly, x + 1.3 * g, ly); };
    if (step > 6) {
        const int last = 10 - floorDiv2(step) - (isOdd(step) ? 1 : 0) - 1;
        for (int i = 2; i >= last; --i)
            ledger(ref + i * sp_);
    } else {
        for (int n = 9 - (floorDiv2(step) + 1); n >= 8; --n)
            ledger(ref + n * sp_);
    }
    dc_->penWidth = saved;
}

// ------------------------------------------------------------------ grace notes

// The room a grace group before the main note takes, as the line layout keeps it.
GraceRoom WuXianPuRenderer::graceRoom(const QString& graceText)
{
    return staffGraceRoom(*gw_, m_->font, m_->size, tx(), ty(), graceText);
}

double WuXianPuRenderer::WXYY(const QString& graceText, double x, double y, int kind)
{
    const int oldSize = size_;
    const double oldHw = hw_, oldStem = stemOffset_, oldDrop = headDrop_;
    size_ = graceSize(m_->size);
    hw_ = glyphWidth(QStringLiteral("1"));
    stemOffset_ = 2 * sp_;
    headDrop_ = 2.2 * sp_;
    auto restore = [&]() {
        size_ = oldSize;
        hw_ = oldHw;
        stemOffset_ = oldStem;
        headDrop_ = oldDrop;
    };

    double gx = x - 1.5 * hw_;
    int shift = 0, code = 0;
    QString accidental;
    double yl = 0;
    std::vector<StaffEntry> entries;
    const double saved = dc_->penWidth;
    dc_->penWidth = 1;
    for (QChar c : graceText) {
        const char16_t u = c.unicode();
        if (isOctaveMark(c)) {
            shift = -octaveDots(c);
        } else if (u == u'z' || u == u'B') {
            code = 1;
        } else if (u == u'x' || u == u'N') {
            code = 2;
        } else if (u == u'c' || u == u'M') {
            code = 3;
        } else if (u == u'v' || u == u'b' || u == u'n') {
            code = u == u'v' ? 1 : u == u'b' ? 2 : 3;
            shift = 1;
        } else if (u == u'm' || u == u',' || u == u'.') {
            code = u == u'm' ? 1 : u == u',' ? 2 : 3;
            shift = 2;
        } else if (isAccidental(c)) {
            accidental = QString(c);
        } else if (u >= u'0' && u <= u'7') {
            const int s = int(u - u'0') + (u != u'0' ? m_->staffOffset : 0) - 7 * shift;
            yl = (12 - s) * sp_ / 2 + 0.3 * sp_;
            if (u != u'0') {
                auto ledger = [&](double ly) { line(gx - 0.2 * W_, ly, gx + 1.2 * W_, ly); };
                if (s > 6) {
                    for (int i = 3; i >= 10 - floorDiv2(s) - (isOdd(s) ? 1 : 0) - 1; --i)
                        ledger(y + i * sp_);
                } else {
                    for (int n = 9 - (floorDiv2(s) + 1); n >= 7; --n)
                        ledger(y + n * sp_);
                }
                StaffEntry e;
                e.code = code;
                e.step = 4; // grace notes always have their stems up
                e.x = whole(gx);
                e.y = whole(y + yl);
                e.digit = c;
                e.accidentals = accidental;
                entries.push_back(e);
            }
            code = 0;
            shift = 0;
            gx += 1.5 * voiceWidth(QString(c), size_);
        }
    }
    dc_->penWidth = saved;

    const bool drawn = ProcWXJsxStr_f(entries);
    if (!drawn) {
        restore();
        return 0;
    }
    const double xe = gx;
    dc_->penWidth = 1;
    if (kind == 1) {
        DrawBezier(*dc_, x - hw_, y + yl + 2.8 * sp_, x + (xe - x) / 2, y + yl + 300 + 2.8 * sp_,
            xe + 2.8 * hw_, y + yl + 2 * sp_, colour_);
    } else {
        DrawBezier(*dc_, x - 4 * hw_, y + yl + 3.3 * sp_, x + (xe - x) / 2, y + yl + 300 + 2.8 * sp_, xe,
            y + yl + 2 * sp_, colour_);
    }
    dc_->penWidth = saved;
    restore();
    return xe - x + 0.5 * hw_;
}

// ------------------------------------------------------------------ slurs and tuplets

void WuXianPuRenderer::ProcWXLyxStr(const std::vector<SlurEntry>& notes, const QString& label)
{
    if (notes.size() < 2)
        return;
    DrawContext& dc = *dc_;
    const SlurEntry& f = notes.front();
    const SlurEntry& l = notes.back();
    const double x0 = f.x, y0 = f.y, xL = l.x;
    double k = xL == x0 ? 0 : (l.y - y0) / (xL - x0);
    k = std::clamp(k, -kMaxBeamSlope, kMaxBeamSlope);
    auto lineAt = [&](double x) { return y0 + k * (x - x0); };
    double above = 0, below = 0;
    for (const SlurEntry& e : notes) {
        above = std::max(above, lineAt(e.x) - e.y);
        below = std::max(below, e.y - lineAt(e.x));
    }
    const double mid = x0 + (xL - x0) / 2;
    const double saved = dc.penWidth;
    dc.penWidth = 1;

    if (label.isEmpty()) {
        const bool slurBelow = slurGoesBelow(notes);
        if (slurBelow) {
            // Under the heads, bowing down past the lowest of them.
            DrawBezier(dc, x0 + hw_ / 2, y0 + 3.8 * sp_, mid, y0 + 300 + 3.8 * sp_ + below, xL + hw_ / 2,
                lineAt(xL) + 3.8 * sp_, colour_);
        } else {
            DrawBezier(dc, x0 + hw_ / 2, y0 + 2.8 * sp_, mid, y0 - 300 + 2.8 * sp_ - above, xL + hw_ / 2,
                lineAt(xL) + 2.8 * sp_, colour_);
        }
        dc.penWidth = saved;
        return;
    }

    const double size = m_->size / 2.0;
    const QSizeF box = measureTextPixels(dc, label, kTupletFont, size);
    const double H = box.height() * ty();
    const double L = MeasureTextWidth(dc, kTupletFont, size, label);
    const bool bracket = f.digit == u'0' || l.digit == u'0';
    const bool showNumber = dc.visibility != 2;
    if (stemUp_ < stemDown_) {
        const double y = lineAt(mid) + below + 5.5 * sp_ + 3 * ty() + 0.5 * H;
        if (showNumber)
            DrawAntiAliasText(dc, label, mid, y, 1, 1, kTupletFont, size, colour_);
        if (bracket) {
            const double yb = y + 0.5 * H;
            line(x0, yb - 100, x0, yb);
            line(x0, yb, mid, yb);
            line(mid + L, yb, xL, yb);
            line(xL, yb - 100, xL, yb);
        }
    } else {
        const double y = lineAt(mid) - 3 * ty() - above - 0.5 * H;
        if (showNumber)
            DrawAntiAliasText(dc, label, mid + hw_, y, 1, 1, kTupletFont, size, colour_);
        if (bracket) {
            const double yb = y + 0.5 * H;
            line(x0 + hw_, yb, mid + hw_, yb);
            line(mid + L + hw_, yb, xL + hw_, yb);
            line(x0 + hw_, yb, x0 + hw_, yb + 100);
            line(xL + hw_, yb, xL + hw_, yb + 100);
        }
    }
    dc.penWidth = saved;
}

// The side of a slur follows the stems of the group drawn first after it opened; without one yet, the
// stems its own notes would have.
bool WuXianPuRenderer::slurGoesBelow(const std::vector<SlurEntry>& notes)
{
    if (stemUp_ == 0 && stemDown_ == 0) {
        for (const SlurEntry& e : notes)
            (e.step > 6 ? stemDown_ : stemUp_)++;
    }
    return slurDir_ == 1 || (slurDir_ == 0 && stemDown_ < stemUp_);
}

void WuXianPuRenderer::drawSlurPart(const std::vector<SlurEntry>& notes, double edgeX, int kind)
{
    if (notes.empty())
        return;
    // Far enough from the heads it passes that it reads as one slur leaving the line, not as a tie.
    constexpr double kClearance = 200;
    const bool below = slurGoesBelow(notes);
    const double off = below ? 3.8 * sp_ : 2.8 * sp_;
    double level = notes.front().y;
    for (const SlurEntry& e : notes)
        level = below ? std::max(level, e.y) : std::min(level, e.y);
    level += below ? off + kClearance : off - kClearance;
    const SlurEntry& end = kind == 2 ? notes.front() : notes.back();
    const double noteX = end.x + hw_ / 2, noteY = end.y + off;
    const double width = std::abs(edgeX - noteX);
    const double saved = dc_->penWidth;
    dc_->penWidth = 1;
    // Leaves the note steeply and runs on at its height to the line's edge, or comes in the same way.
    if (kind == 2)
        DrawBezier(*dc_, noteX, noteY, noteX + width / 15, level, edgeX, level, colour_);
    else
        DrawBezier(*dc_, edgeX, level, noteX - width / 15, level, noteX, noteY, colour_);
    dc_->penWidth = saved;
}

} // namespace tunola
