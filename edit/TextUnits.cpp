/*
 * Cuts the text box's raw text into visible units, lays them out with scrolling, and edits the
 * text while the caret and selection are kept as unit indices. build fills items_ and the parallel
 * ends_ (the raw offset after each unit), and place then computes sign-group folding, positions
 * and scroll offsets; every change to text, font, measurer or caret runs place, and text or font
 * changes run build first. Edits rewrite the raw text through replaceRaw, which rebuilds
 * everything and maps a raw caret offset back to a unit. Measured sizes are cached per character
 * until the font or measurer changes.
 */
#include "edit/TextUnits.h"

#include "render/NoteSyntax.h"

#include <algorithm>
#include <cmath>

namespace tunola {

const QString TextUnits::kMainFont = QStringLiteral("LFMFont");
const QString TextUnits::kNumberFont = QStringLiteral("LFNum");

namespace {
    // Only the CR LF pair is recognised as a line break. A lone CR or LF is measured like any
    // other character.
    const QString kLineBreak = QStringLiteral("\r\n");

    // The character that gives a unit its room: the last one of its text.
    QChar visibleChar(const TextItem& item)
    {
        // Line breaks and empty items have no visible character, so they never match a sign
        // bracket.
        return item.text.isEmpty() || item.lineBreak ? QChar() : item.text.back();
    }
}

TextUnits::TextUnits(Measure measure)
    : measure_(std::move(measure))
{
    // build must come before place, which reads items_, lineStarts_ and lineHeights_.
    build();
    place();
}

void TextUnits::setMeasure(Measure measure)
{
    measure_ = std::move(measure);
    // The cached sizes came from the old measurer, so they are dropped with the rest of the
    // layout.
    remeasure();
}

void TextUnits::setFontName(const QString& family)
{
    if (family == font_)
        return;
    font_ = family;
    remeasure();
}

void TextUnits::remeasure()
{
    // The cache is cleared first so that build measures every character again.
    cache_.clear();
    layout();
}

void TextUnits::setViewport(double width, double height)
{
    if (width == viewW_ && height == viewH_)
        return;
    viewW_ = width;
    viewH_ = height;
    place();
}

void TextUnits::layout()
{
    // Caret and anchor are saved as raw offsets because unit indices can shift when widths change;
    // for example, a character now measuring 0 merges into the next unit. unitForOffset then finds
    // the unit holding the same text position.
    const int caretOffset = offsetAfter(caret());
    const int anchorOffset = offsetAfter(selStart_);
    build();
    selStart_ = unitForOffset(anchorOffset);
    // The length keeps its sign, so a selection made leftwards stays leftwards.
    selLength_ = unitForOffset(caretOffset) - selStart_;
    place();
}

QSizeF TextUnits::measureChar(const QString& ch) const
{
    auto it = cache_.constFind(ch);
    if (it != cache_.constEnd())
        return *it;
    // Without a measurer, every non-empty string is 8 by 16. Negative widths are clamped to 0,
    // which makes the character a zero-width mark in build.
    QSizeF s = measure_ ? measure_(ch, font_) : QSizeF(ch.isEmpty() ? 0 : 8, 16);
    if (s.width() < 0)
        s.setWidth(0);
    cache_.insert(ch, s);
    return s;
}

bool TextUnits::typable(const QString& ch) const
{
    // Zero-width characters are rejected before the font-support check, and that check applies
    // only when one is set.
    if (ch.isEmpty() || measureChar(ch).width() <= 0)
        return false;
    return !supports_ || supports_(ch);
}

void TextUnits::setText(const QString& text)
{
    text_ = text;
    selStart_ = 0;
    selLength_ = 0;
    build();
    place();
}

void TextUnits::build()
{
    items_.clear();
    ends_.clear();
    lineHeights_.clear();
    lineStarts_.assign(1, 0);
    TextItem sentinel;
    // The sentinel takes the height of "a", so even an empty text has a caret line height.
    sentinel.height = measureChar(QStringLiteral("a")).height();
    items_.push_back(sentinel);
    ends_.push_back(0);

    // A line break takes the height of the last character measured before it, zero-width ones
    // included, or the sentinel's height for a leading break.
    double lastHeight = sentinel.height;
    int line = 0;
    QString pending;
    const int n = int(text_.size());
    for (int i = 0; i < n;) {
        // Marks waiting before the break join the break unit, so they stay in the text without
        // taking room; pendingAfter reads them back.
        if (text_[i] == u'\r' && i + 1 < n && text_[i + 1] == u'\n') {
            lineHeights_.push_back(lastHeight);
            TextItem item;
            item.text = pending + kLineBreak;
            item.lineBreak = true;
            item.height = lastHeight;
            item.line = ++line;
            lineStarts_.push_back(int(items_.size()));
            items_.push_back(item);
            pending.clear();
            i += 2;
            ends_.push_back(i);
            continue;
        }
        // A surrogate pair is measured as one character; a lone surrogate is measured by itself.
        const int len = text_[i].isHighSurrogate() && i + 1 < n && text_[i + 1].isLowSurrogate() ? 2 : 1;
        const QString ch = text_.mid(i, len);
        i += len;
        const QSizeF size = measureChar(ch);
        lastHeight = size.height();
        if (size.width() <= 0) {
            // A modifier: it rides with the next unit it changes.
            pending += ch;
            continue;
        }
        TextItem item;
        item.text = pending + ch;
        item.measured = size.width();
        item.width = size.width();
        item.height = size.height();
        item.line = line;
        items_.push_back(item);
        // ends_ runs parallel to items_; for "x\r\ny" it holds 0, 1, 3, 4.
        ends_.push_back(i);
        pending.clear();
    }
    lineHeights_.push_back(lastHeight);
    // Trailing zero-width marks belong to no unit, so the last entry of ends_ can be less than the
    // text's size.
    tail_ = pending;
    lines_ = line + 1;
    gutter_ = 0;
    gutterLineH_ = 0;
    // The line-number gutter exists only for more than one line, with the width of "99" rounded
    // up.
    if (lines_ > 1) {
        const QSizeF nn = measure_ ? measure_(QStringLiteral("99"), kNumberFont) : QSizeF(16, 16);
        gutter_ = std::ceil(nn.width());
        gutterLineH_ = nn.height();
    }
}

void TextUnits::place()
{
    const int c = caret();
    const int count = int(items_.size());

    // Sign groups fold away unless the caret works inside them: their signs are drawn over the
    // note that follows, so the line reads as the score does.
    for (int i = 1; i < count; ++i)
        items_[i].width = items_[i].lineBreak ? 0 : items_[i].measured;
    for (int i = 1; i < count; ++i) {
        // A group runs from an open sign to the next close on the same line. An open with no close
        // before the line break or text end is left unfolded.
        if (visibleChar(items_[i]) != QChar(syntax::kSignOpen))
            continue;
        int j = i + 1;
        while (j < count && !items_[j].lineBreak && visibleChar(items_[j]) != QChar(syntax::kSignClose))
            ++j;
        if (j >= count || items_[j].lineBreak)
            continue;
        // Example: open at unit 4, close at 7. A caret at 4, 5 or 6 keeps the group open, while a
        // caret at 3 or 7 folds units 4..7 to width 0.
        const bool inside = c >= i && c < j;
        if (!inside) {
            for (int k = i; k <= j; ++k)
                items_[k].width = 0;
        }
        // Scanning resumes after the close, so an open sign inside the group does not start a
        // group of its own.
        i = j;
    }

    // Positions before scrolling.
    lineTops_.assign(lines_, 0);
    for (int l = 1; l < lines_; ++l)
        lineTops_[l] = lineTops_[l - 1] + lineHeights_[l - 1];
    double x = 0;
    items_[0].x = 0;
    items_[0].y = 0;
    for (int i = 1; i < count; ++i) {
        TextItem& it = items_[i];
        // A line break is drawn at x 0 of its new line with that line's height, which makes it the
        // caret place at the line's start.
        if (it.lineBreak) {
            x = 0;
            it.x = 0;
            it.y = lineTops_[it.line];
            it.height = lineHeights_[it.line];
            continue;
        }
        it.x = x;
        it.y = lineTops_[it.line];
        x += it.width;
    }

    // Keep the caret's unit, and room for one more, in view, and clear of the line numbers.
    const TextItem& ci = items_[c];
    // The offset never exceeds the gutter width, and it starts from the previous offset so the
    // horizontal scroll holds still while the caret stays in view.
    double off = std::min(offX_, gutter_);
    // Example: view width 100, gutter 0, caret unit at x 90 with width 10. Since 90 + 20 ≥ 100,
    // the offset becomes min(-10, 0) = -10.
    if (ci.x + 2 * ci.width + off >= viewW_)
        off = std::min(viewW_ - (ci.x + 2 * ci.width), gutter_);
    // A caret unit that would fall under the line numbers pushes the text right; at unit 0 the
    // offset is the whole gutter.
    if (gutter_ >= off + ci.x)
        off = std::min(c == 0 ? gutter_ : gutter_ - ci.x, gutter_);
    offX_ = off;
    double offY = 0;
    // The vertical offset is worked out from 0 each time. If the caret line is taller than the
    // view, the top check runs last and wins.
    if (ci.y + ci.height > viewH_)
        offY = viewH_ - (ci.y + ci.height);
    if (ci.y + offY < 0)
        offY = -ci.y;
    offY_ = offY;

    // Stored positions include scrolling, while lineTops_ stay unscrolled; lineTop adds offY_
    // itself.
    for (TextItem& it : items_) {
        it.x += offX_;
        it.y += offY_;
    }
    dirty_ = true;
}

double TextUnits::lineTop(int line) const
{
    return line >= 0 && line < int(lineTops_.size()) ? lineTops_[line] + offY_ : 0;
}

double TextUnits::lineHeight(int line) const
{
    return line >= 0 && line < int(lineHeights_.size()) ? lineHeights_[line] : 0;
}

int TextUnits::offsetAfter(int index) const
{
    if (ends_.empty())
        return 0;
    // Out-of-range indices are clamped, so -1 reads ends_[0], which is 0.
    return ends_[std::clamp(index, 0, int(ends_.size()) - 1)];
}

int TextUnits::unitForOffset(int offset) const
{
    // The result is the last unit whose end is at or before the offset. With ends 0, 1, 3, 4,
    // offset 2 (inside the CR LF) gives unit 1.
    auto it = std::upper_bound(ends_.begin(), ends_.end(), offset);
    return std::max(0, int(it - ends_.begin()) - 1);
}

QString TextUnits::pendingAfter(int index) const
{
    // At or after the last unit, the waiting marks are tail_. Otherwise only a following line
    // break can hold them, minus its CR LF.
    if (index >= int(items_.size()) - 1)
        return tail_;
    const TextItem& next = items_[index + 1];
    if (next.lineBreak)
        return next.text.chopped(2);
    return {};
}

// Plus one because the selection begins after its lower unit. Start 5 with length -2 gives units
// 4..5; length 0 gives first 6 > last 5.
int TextUnits::selFirst() const { return std::min(selStart_, selStart_ + selLength_) + 1; }

int TextUnits::selLast() const { return std::max(selStart_, selStart_ + selLength_); }

void TextUnits::setSelection(int start, int length)
{
    selStart_ = clampIndex(start);
    selLength_ = clampIndex(selStart_ + length) - selStart_;
    place();
}

QString TextUnits::selText() const
{
    QString s;
    const int last = std::min(selLast(), int(items_.size()) - 1);
    // The sentinel is never part of the text.
    for (int i = std::max(1, selFirst()); i <= last; ++i)
        s += items_[i].text;
    // Trailing marks are copied only when the selection reaches the last unit.
    if (hasSelection() && last == int(items_.size()) - 1)
        s += tail_;
    return s;
}

void TextUnits::replaceRaw(int from, int to, const QString& with, int caretOffset)
{
    // The whole layout is rebuilt and the selection collapses at the unit holding caretOffset.
    text_ = text_.left(from) + with + text_.mid(to);
    build();
    selStart_ = unitForOffset(caretOffset);
    selLength_ = 0;
    place();
}

void TextUnits::setSelText(const QString& text)
{
    // first is the unit the selection begins after, so its end offset is the raw start of the
    // replaced text.
    const int first = std::max(0, std::min(selStart_, selStart_ + selLength_));
    const int last = selLast();
    int from = offsetAfter(first);
    int to = offsetAfter(last);
    if (first == last) {
        // Marks typed at the end of a line wait for their note: what comes now goes after them.
        from = to = from + int(pendingAfter(first).size());
    } else if (last == int(items_.size()) - 1) {
        to = int(text_.size());
    }
    // If the inserted text ends with zero-width marks, the caret lands on the unit before them,
    // and they wait as pending marks.
    replaceRaw(from, to, text, from + int(text.size()));
}

bool TextUnits::deleteUnits(bool forward)
{
    if (!hasSelection()) {
        const int at = caret();
        const QString pending = pendingAfter(at);
        if (!pending.isEmpty()) {
            // Invisible marks waiting at the caret go first, one at a time.
            const int start = offsetAfter(at);
            // Forward removes the first waiting mark and backward the last; the caret stays in
            // front of the marks left.
            const int pos = forward ? start : start + int(pending.size()) - 1;
            replaceRaw(pos, pos + 1, QString(), start);
            return true;
        }
        // Extending by one move selects a single unit, together with a folded sign group next to
        // it.
        selStart_ = at;
        selLength_ = 0;
        if (forward)
            moveRight(true);
        else
            moveLeft(true);
        // At the start or end of the text, the move selects nothing and nothing is deleted.
        if (!hasSelection())
            return false;
    }
    setSelText(QString());
    return true;
}

bool TextUnits::backspace() { return deleteUnits(false); }

bool TextUnits::deleteForward() { return deleteUnits(true); }

void TextUnits::caretTo(int index, bool extend)
{
    index = clampIndex(index);
    if (extend) {
        // Only the moving end changes; selStart_ stays as the anchor.
        selLength_ = index - selStart_;
    } else {
        selStart_ = index;
        selLength_ = 0;
    }
    place();
}

bool TextUnits::foldedAway(int index) const
{
    // The sentinel and line breaks never count as folded.
    return index > 0 && index < int(items_.size()) && items_[index].width == 0 && !items_[index].lineBreak;
}

void TextUnits::moveLeft(bool extend)
{
    if (!extend && hasSelection()) {
        // Without extend, a selection collapses to its left edge.
        caretTo(selFirst() - 1, false);
        return;
    }
    int a = caret();
    if (a == 0) {
        caretTo(0, extend);
        return;
    }
    // A selection takes a whole note: the unit it crosses and, before it, a folded sign group
    // that shows nothing of its own.
    do
        --a;
    while (extend && a > 0 && foldedAway(a + 1));
    // Example: units 3..6 folded and caret at 7. The loop above stops at 6, and this one walks
    // down to 2, so the selection covers 3..7.
    while (extend && foldedAway(a))
        --a;
    caretTo(a, extend);
}

void TextUnits::moveRight(bool extend)
{
    if (!extend && hasSelection()) {
        // Without extend, a selection collapses to its right edge.
        caretTo(selLast(), false);
        return;
    }
    const int last = int(items_.size()) - 1;
    int a = caret();
    if (a >= last) {
        caretTo(last, extend);
        return;
    }
    do
        ++a;
    while (extend && a < last && foldedAway(a));
    caretTo(a, extend);
}

int TextUnits::unitAt(double x, double y) const
{
    int line = 0;
    for (int l = 0; l < lines_; ++l) {
        if (y >= lineTop(l))
            line = l;
    }
    // The units of that line, the caret place at its start first.
    int start = 0;
    for (int i = 1; i < int(items_.size()); ++i) {
        if (items_[i].lineBreak && items_[i].line == line) {
            start = i;
            break;
        }
    }
    int i = start + 1;
    for (; i < int(items_.size()) && !items_[i].lineBreak; ++i) {
        // The caret goes before the first unit whose middle lies past x, or after the line's last
        // unit.
        if (items_[i].x + items_[i].width / 2 > x)
            return i - 1;
    }
    return i - 1;
}

void TextUnits::pointTo(double x, double y, bool extend) { caretTo(unitAt(x, y), extend); }

void TextUnits::moveUp(bool extend)
{
    const TextItem& c = items_[caret()];
    if (c.line == 0) {
        caretTo(0, extend);
        return;
    }
    // The target is the caret unit's right edge on the line above; on the first line the caret
    // goes to the text start.
    caretTo(unitAt(c.x + c.width, lineTop(c.line - 1)), extend);
}

void TextUnits::moveDown(bool extend)
{
    const TextItem& c = items_[caret()];
    if (c.line >= lines_ - 1) {
        // On the last line the caret goes to the end of the text.
        caretTo(int(items_.size()) - 1, extend);
        return;
    }
    caretTo(unitAt(c.x + c.width, lineTop(c.line + 1)), extend);
}

void TextUnits::moveHome(bool extend)
{
    int i = caret();
    // The caret stops on the line break, which is the caret place at the line's start.
    while (i > 0 && !items_[i].lineBreak)
        --i;
    caretTo(i, extend);
}

void TextUnits::moveEnd(bool extend)
{
    int i = caret();
    const int last = int(items_.size()) - 1;
    // The caret stops before the next line break.
    while (i < last && !items_[i + 1].lineBreak)
        ++i;
    caretTo(i, extend);
}

void TextUnits::selectAll()
{
    selStart_ = 0;
    // This covers every unit from the sentinel on; selText then also includes tail_.
    selLength_ = int(items_.size()) - 1;
    place();
}

QString TextUnits::mappedKey(int key, Qt::KeyboardModifiers mods) const
{
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
    // Shift with comma or period gives the sign brackets too. Without shift they map to nothing
    // here, so typing proceeds as usual.
    case Qt::Key_Less:
        return QString(QChar(syntax::kSignOpen));
    case Qt::Key_Greater:
        return QString(QChar(syntax::kSignClose));
    case Qt::Key_Comma:
        return shift ? QString(QChar(syntax::kSignOpen)) : QString();
    case Qt::Key_Period:
        return shift ? QString(QChar(syntax::kSignClose)) : QString();
    case Qt::Key_BraceLeft:
        return QStringLiteral("!");
    case Qt::Key_BraceRight:
        return QStringLiteral("@");
    case Qt::Key_BracketLeft:
        // Ctrl takes precedence over shift for both square brackets.
        return ctrl ? QStringLiteral("#") : (shift ? QStringLiteral("!") : QStringLiteral("q"));
    case Qt::Key_BracketRight:
        return ctrl ? QStringLiteral("$") : (shift ? QStringLiteral("@") : QStringLiteral("w"));
    default:
        return {};
    }
}

KeyOutcome TextUnits::key(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    KeyOutcome out;
    // Movement keys count as handled but not changed, even when the caret moves.
    out.handled = true;
    switch (key) {
    case Qt::Key_Backspace:
        out.changed = backspace();
        return out;
    case Qt::Key_Delete:
        out.changed = deleteForward();
        return out;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setSelText(kLineBreak);
        out.changed = true;
        return out;
    // Escape is consumed without doing anything.
    case Qt::Key_Escape:
        return out;
    case Qt::Key_Home:
        ctrl ? caretTo(0, shift) : moveHome(shift);
        return out;
    case Qt::Key_End:
        ctrl ? caretTo(int(items_.size()) - 1, shift) : moveEnd(shift);
        return out;
    case Qt::Key_Left:
        moveLeft(shift);
        return out;
    case Qt::Key_Right:
        moveRight(shift);
        return out;
    case Qt::Key_Up:
        moveUp(shift);
        return out;
    case Qt::Key_Down:
        moveDown(shift);
        return out;
    default:
        break;
    }
    if (ctrl && !shift && key == Qt::Key_A) {
        selectAll();
        return out;
    }
    if (ctrl && !shift && key == Qt::Key_X) {
        // The clipboard requests only report what to do; the text is left as it is, and a cut's
        // removal is left to the owner.
        out.clipboard = KeyOutcome::Cut;
        return out;
    }
    if (ctrl && !shift && key == Qt::Key_C) {
        out.clipboard = KeyOutcome::Copy;
        return out;
    }
    if (ctrl && !shift && key == Qt::Key_V) {
        out.clipboard = KeyOutcome::Paste;
        return out;
    }
    // Key mapping applies only in the main notation font; other fonts type keys as they are.
    if (mainFont()) {
        const QString mapped = mappedKey(key, mods);
        if (!mapped.isEmpty()) {
            setSelText(mapped);
            out.changed = true;
            return out;
        }
    }
    // Ctrl and Alt combinations, empty text and unprintable characters go back to the owner
    // unhandled.
    if (ctrl || (mods & Qt::AltModifier) || text.isEmpty() || !text[0].isPrint()) {
        out.handled = false;
        return out;
    }
    // A character the font cannot show would be an invisible surprise in the text: it is dropped.
    if (typable(text)) {
        setSelText(text);
        out.changed = true;
    }
    return out;
}

int TextUnits::GetCurFF() const
{
    int n = 0;
    const int c = caret();
    // This counts every "r" in the unit texts up to the caret, zero-width marks included; tail_ is
    // not counted.
    for (int i = 1; i <= c; ++i)
        n += int(items_[i].text.count(u'r'));
    return n;
}

void TextUnits::AddSplSign(const QString& ss, const QString& b1, const QString& b2)
{
    if (ss.isEmpty() || b1.isEmpty() || b2.isEmpty())
        return;
    // The note at the caret: the unit just before it, or the first one of the text.
    int note = caret();
    // At the text start or on a line break, the note is the next unit. If that is another break or
    // the end of the text, nothing is added.
    if (note == 0 || items_[note].lineBreak)
        ++note;
    if (note >= int(items_.size()) || items_[note].lineBreak)
        return;
    const int caretOffset = offsetAfter(caret());
    // noteStart is where the note unit's marks begin; noteEnd lies just after its visible
    // character.
    const int noteStart = offsetAfter(note - 1);
    const int noteEnd = offsetAfter(note);
    int at = -1;
    QString insert;
    if (b1 == QStringLiteral("#")) {
        // Small notes after the main note: join a group that follows it, else open one.
        if (text_.mid(noteEnd, b1.size()) == b1) {
            const int close = text_.indexOf(b2, noteEnd + int(b1.size()));
            if (close >= 0) {
                at = close;
                insert = ss;
            }
        }
        if (at < 0) {
            at = noteEnd;
            insert = b1 + ss + b2;
        }
    } else {
        // Groups before the note: its own marks may hold the group's end ("!…@"), or the group
        // ends right before it (the sign brackets are units of their own).
        const QString marks = text_.mid(noteStart, noteEnd - noteStart - 1);
        // The last b2 among the marks is used, so ss goes in just before that group's end.
        const int inMarks = marks.lastIndexOf(b2);
        if (inMarks >= 0) {
            at = noteStart + inMarks;
            insert = ss;
        } else if (noteStart >= int(b2.size()) && text_.mid(noteStart - int(b2.size()), b2.size()) == b2) {
            at = noteStart - int(b2.size());
            insert = ss;
        } else {
            at = noteStart;
            insert = b1 + ss + b2;
        }
    }
    // The caret keeps its place in the text. Example: caret offset 10, insertion at 4 of three
    // characters gives offset 13.
    const int caretAfter = caretOffset > at ? caretOffset + int(insert.size()) : caretOffset;
    replaceRaw(at, at, insert, caretAfter);
}

void TextUnits::CancelSplSign(const QString& ss)
{
    if (!hasSelection())
        return;
    QString s = selText();
    const QString before = s;
    // Every occurrence of ss is removed; an empty ss is skipped.
    if (!ss.isEmpty())
        s.remove(ss);
    const QString emptySigns = QString(QChar(syntax::kSignOpen)) + QChar(syntax::kSignClose);
    // The removal repeats because clearing an inner empty pair can leave an outer pair empty.
    while (s.contains(emptySigns))
        s.remove(emptySigns);
    while (s.contains(QStringLiteral("#$")))
        s.remove(QStringLiteral("#$"));
    // An unchanged selection is not written back, so the caret and selection stay as they were.
    if (s != before)
        setSelText(s);
}

} // namespace tunola
