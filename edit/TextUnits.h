#pragma once

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QtCore/qnamespace.h>
#include <algorithm>
#include <functional>
#include <vector>

namespace tunola {

// One visible unit of the notation text box: a character that takes room, with every zero-width
// character written before it (duration and octave marks, slur and group marks), or a line break.
// Positions in pixels of the box, the scroll offsets already applied.
struct TextItem {
    QString text;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Width as measured; `width` is 0 while the item lies in a collapsed sign group.
    double measured = 0;
    bool lineBreak = false;
    int line = 0;
};

// What a key did to the text box.
struct KeyOutcome {
    bool handled = false; // the box used the key
    bool changed = false; // the text changed
    enum Clipboard { None, Copy, Cut, Paste } clipboard = None; // the owner's clipboard work to do
};

// The text of the notation text box cut into visible units, with a caret and a selection that move
// over those units rather than over characters. Headless: all text measuring goes through the
// function it is given, so that the box's behaviour can be checked without fonts or a window.
//
// Unit 0 is a sentinel before the first visible unit; the caret stands after unit `selStart()`.
class TextUnits {
public:
    // Width and height in pixels of `text` in font `family` at the box's size and style.
    using Measure = std::function<QSizeF(const QString& text, const QString& family)>;

    static const QString kMainFont; // "LFMFont"
    static const QString kNumberFont; // "LFNum"

    // Whether the box's font itself has a glyph for the character (rather than a fallback font).
    using Supports = std::function<bool(const QString& ch)>;

    explicit TextUnits(Measure measure = {});

    void setMeasure(Measure measure);
    void setSupports(Supports supports) { supports_ = std::move(supports); }
    // The family the text is measured and drawn in; changing it lays the text out again.
    void setFontName(const QString& family);
    const QString& fontName() const { return font_; }
    bool mainFont() const { return font_.compare(kMainFont, Qt::CaseInsensitive) == 0; }
    // Forget the measured widths (the font size or style changed) and lay out again.
    void remeasure();

    // The box size in pixels: scrolling keeps the caret inside it.
    void setViewport(double width, double height);
    double viewportWidth() const { return viewW_; }
    double viewportHeight() const { return viewH_; }

    const QString& text() const { return text_; }
    // Replaces the text, puts the caret at the start and lays out again.
    void setText(const QString& text);

    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    // The unit the moving end of the selection stands after: where the caret is drawn.
    int caret() const { return clampIndex(selStart_ + selLength_); }
    void setSelection(int start, int length);
    bool hasSelection() const { return selLength_ != 0; }
    // First and last selected unit (first > last when nothing is selected).
    int selFirst() const;
    int selLast() const;
    QString selText() const;
    // Replaces the selection by `text`; the caret ends after what was inserted.
    void setSelText(const QString& text);

    const std::vector<TextItem>& items() const { return items_; }
    int lineCount() const { return lines_; }
    // 0 for a one-line text, else the width of "99" in the line-number font.
    double gutterWidth() const { return gutter_; }
    double gutterLineHeight() const { return gutterLineH_; }
    double offsetX() const { return offX_; }
    double offsetY() const { return offY_; }
    // Set whenever the units were laid out again; the drawing pass clears it.
    bool dirty() const { return dirty_; }
    void clearDirty() { dirty_ = false; }
    // Top and height of each line, after scrolling.
    double lineTop(int line) const;
    double lineHeight(int line) const;
    // The unit a line starts after (0 for the first line, else its line break) and its last unit.
    int lineStart(int line) const
    {
        return line <= 0 ? 0 : lineStarts_[std::min<size_t>(line, lineStarts_.size() - 1)];
    }
    int lineEnd(int line) const
    {
        return line + 1 < int(lineStarts_.size()) ? lineStarts_[line + 1] - 1 : int(items_.size()) - 1;
    }

    // Whether typing `ch` would insert anything: characters without a visible width are dropped.
    bool typable(const QString& ch) const;

    // ---- keys: the box's own key table ----
    // `key` is a Qt::Key, `text` what the key typed.
    KeyOutcome key(int key, Qt::KeyboardModifiers mods, const QString& text);
    // The text a key inserts in the main notation font instead of its own character, if any.
    QString mappedKey(int key, Qt::KeyboardModifiers mods) const;
    bool backspace();
    bool deleteForward();
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveUp(bool extend);
    void moveDown(bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);
    void selectAll();
    // Caret to the unit under a point of the box; with `extend` the selection grows to it instead.
    void pointTo(double x, double y, bool extend);
    int unitAt(double x, double y) const;

    // ---- owners' helpers ----
    // Puts `ss` into the group bounded by b1 and b2 around the note at the caret.
    void AddSplSign(const QString& ss, const QString& b1, const QString& b2);
    // Removes `ss`, every empty sign group and every empty "#$" from the selected text.
    void CancelSplSign(const QString& ss);
    // Section-bracket starts ("r") in the units up to the caret.
    int GetCurFF() const;

    // Lays the units out again from the text (after a font change, or to be sure).
    void layout();

private:
    int clampIndex(int i) const { return i < 0 ? 0 : (i >= int(items_.size()) ? int(items_.size()) - 1 : i); }
    QSizeF measureChar(const QString& ch) const;
    // Cuts the text into units and measures them.
    void build();
    // Sign groups, positions and scrolling for the current caret.
    void place();
    void caretTo(int index, bool extend);
    // A unit of a folded sign group: it takes no room and shows nothing.
    bool foldedAway(int index) const;
    // Raw text offset just after unit `index`, and the unit a raw offset falls after.
    int offsetAfter(int index) const;
    int unitForOffset(int offset) const;
    // Characters of the text before `index`'s own character that belong to the caret place after
    // unit `index`: the zero-width marks written at the end of a line or of the text.
    QString pendingAfter(int index) const;
    // The text with [from, to) replaced; the caret ends at raw offset `caretOffset`.
    void replaceRaw(int from, int to, const QString& with, int caretOffset);
    bool deleteUnits(bool forward);

    Measure measure_;
    QString font_ = QStringLiteral("LFMFont");
    QString text_;
    QString tail_; // zero-width characters after the last unit
    std::vector<TextItem> items_;
    int selStart_ = 0;
    int selLength_ = 0;
    int lines_ = 1;
    double viewW_ = 1e9;
    double viewH_ = 1e9;
    double gutter_ = 0;
    double gutterLineH_ = 0;
    double offX_ = 0;
    double offY_ = 0;
    bool dirty_ = true;
    std::vector<double> lineTops_;
    std::vector<double> lineHeights_;
    std::vector<int> lineStarts_ { 0 };
    std::vector<int> ends_; // raw text offset just after each unit
    Supports supports_;
    mutable QHash<QString, QSizeF> cache_;
};

} // namespace tunola
