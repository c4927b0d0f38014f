/*
 * Provides a custom text-editing widget that hands its text, layout, caret and selection to a
 * TextUnits object (units_) and draws the units with the notation drawing primitives. Every edit
 * takes snapshot() first and calls edited(before) afterwards, which keeps a single undo step and
 * emits changed(). Changes that are not edits call contentChanged(), which restarts the caret and
 * schedules a repaint. Painting hashes each line's units in lineStates(); paintEvent redraws into
 * the cached content_ image only the lines whose hash changed, unless contentStale_ or a change of
 * size, pixel ratio, line count or vertical offset forces a full redraw. UnitPainter carries the
 * per-line drawing state: joined underlines, slurs, section brackets and group colours.
 */
#include "edit/widgets/LFTextBox.h"

#include "render/FontMetricTables.h"
#include "render/NoteSyntax.h"
#include "render/PainterCanvas.h"
#include "render/Primitives.h"
#include "render/Shapes.h"
#include "render/TextFont.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRawFont>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

namespace tunola {

using namespace syntax;

namespace {
    // Half the blink period: the timer flips caretOn_ every 500 ms.
    constexpr int kBlinkMs = 500;
    constexpr Colour kGroupDelimiter = 0xFF0000; // blue
    constexpr Colour kGroupInside = 6710886; // grey 0x666666
    constexpr Colour kSelection = 16750899; // 0xFF9933
    constexpr Colour kWhite = 0xFFFFFF;
    constexpr Colour kGutter = 13421772; // 0xCCCCCC

    // Characters that open a group; kClosers at the same positions close one, and greyAfter uses
    // both sets.
    const QString kOpeners = QStringLiteral("!q#") + QChar(kSignOpen);
    const QString kClosers = QStringLiteral("@w$") + QChar(kSignClose);

    bool startsWithDelimiter(const QString& s)
    {
        // An empty string gives false; only the first character is tested.
        return !s.isEmpty() && (kOpeners.contains(s.front()) || kClosers.contains(s.front()));
    }

    // Whether the units after `it` are drawn as the inside of a group.
    bool greyAfter(const TextItem& it, bool grey)
    {
        // The scan runs in order, so the last opener or closer wins: "!a@" ends false and "a!"
        // ends true.
        for (QChar c : it.text) {
            if (kOpeners.contains(c))
                grey = true;
            else if (kClosers.contains(c))
                grey = false;
        }
        return grey;
    }

    // The box draws in its own pixels; the primitives take page twips at 96 dpi.
    constexpr double kTw = 15;

    // Text fonts other than the program's carry no origin shift in their outlines; the box puts
    // their glyphs back where it measured them.
    bool programFont(const QString& family)
    {
        // Case-insensitive prefix test, so "lfmain" counts as well as "LFMain".
        return family.startsWith(QStringLiteral("LF"), Qt::CaseInsensitive);
    }
}

LFTextBox::LFTextBox(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    // paintEvent covers every pixel with content_, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // Every pixel coordinate is multiplied by kTw before it reaches a primitive, so 10 pixels
    // become 150 twips on both axes.
    dc_.twipsPerPixelX = dc_.twipsPerPixelY = kTw;
    // TextUnits measures and tests glyphs through these callbacks, so they pick up this box's size
    // and style at the time of the call.
    units_.setMeasure([this](const QString& text, const QString& family) { return measure(text, family); });
    units_.setSupports([this](const QString& ch) { return supports(ch); });
    units_.setViewport(width(), height());
}

LFTextBox::~LFTextBox() = default;

void LFTextBox::setTranslate(Translate tr) { tr_ = std::move(tr); }

QSizeF LFTextBox::measure(const QString& text, const QString& family) const
{
    // dc_ is shared with drawing and with drawGutter, which sets fontStyle to 0, so each
    // measurement sets the style again first.
    dc_.fontStyle = style();
    QSizeF s = measureTextPixels(dc_, text, family, size_);
    // Wide characters of a text font: the font's own advance may be the larger one.
    if (text.size() == 1 && text[0].unicode() > 255 && s.width() > 0) {
        const QFont f = oversampledFont(family, textEmPixels(size_), style());
        s.setWidth(std::max(s.width(), oversampledAdvance(f, text)));
    }
    return s;
}

bool LFTextBox::supports(const QString& ch) const
{
    // Another font would stand in for a missing glyph of a text font and show it; the notation
    // fonts' codes mean notation, and a stand-in glyph there would mean nothing.
    if (!programFont(units_.fontName()) || ch.isEmpty())
        return true;
    // The raw font is cached and rebuilt only when the family or style differs from those cached.
    if (rawFontFamily_ != units_.fontName() || rawFontStyle_ != style()) {
        rawFont_ = QRawFont::fromFont(oversampledFont(units_.fontName(), textEmPixels(size_), style()));
        rawFontFamily_ = units_.fontName();
        rawFontStyle_ = style();
    }
    // The family test rejects a substitute font Qt may hand back; only the first code point is
    // checked.
    return rawFont_.isValid() && rawFont_.familyName().compare(units_.fontName(), Qt::CaseInsensitive) == 0
        && rawFont_.supportsCharacter(ch.toUcs4().value(0));
}

QString LFTextBox::text() const { return units_.text(); }

void LFTextBox::setText(const QString& text)
{
    units_.setText(text);
    // A replaced text is not an undo step, so any undo held from before is dropped.
    canUndo_ = false;
    contentChanged();
}

int LFTextBox::selStart() const { return units_.selStart(); }
int LFTextBox::selLength() const { return units_.selLength(); }

void LFTextBox::setSelection(int start, int length)
{
    // Selection alone is not an edit, so neither the undo snapshot nor changed() is touched.
    units_.setSelection(start, length);
    contentChanged();
}

QString LFTextBox::selText() const { return units_.selText(); }

void LFTextBox::setSelText(const QString& text)
{
    const Snapshot before = snapshot();
    units_.setSelText(text);
    edited(before);
}

QString LFTextBox::fontName() const { return units_.fontName(); }

void LFTextBox::setFontName(const QString& family)
{
    units_.setFontName(family);
    fontChanged();
}

double LFTextBox::fontSize() const { return size_; }

void LFTextBox::setFontSize(double points)
{
    // For example, 0 becomes 1 and 500 becomes 400 points.
    size_ = std::clamp(points, 1.0, 400.0);
    fontChanged();
}

bool LFTextBox::fontBold() const { return bold_; }

void LFTextBox::setFontBold(bool on)
{
    bold_ = on;
    fontChanged();
}

bool LFTextBox::fontItalic() const { return italic_; }

void LFTextBox::setFontItalic(bool on)
{
    italic_ = on;
    fontChanged();
}

uint32_t LFTextBox::foreColor() const { return fore_; }

void LFTextBox::setForeColor(uint32_t bgr)
{
    // Keeps the low 24 bits, so 0xFF123456 is stored as 0x123456. Colours are not part of the line
    // hashes, so contentStale_ forces a full redraw.
    fore_ = bgr & 0xFFFFFF;
    contentStale_ = true;
    contentChanged();
}

uint32_t LFTextBox::backColor() const { return back_; }

void LFTextBox::setBackColor(uint32_t bgr)
{
    back_ = bgr & 0xFFFFFF;
    contentStale_ = true;
    contentChanged();
}

bool LFTextBox::freeEdit() const { return freeEdit_; }
void LFTextBox::setFreeEdit(bool on) { freeEdit_ = on; }
int LFTextBox::imeMode() const { return imeMode_; }
void LFTextBox::setImeMode(int mode)
{
    imeMode_ = mode;
    // Input methods are on for every mode except kImeOff and kImeDisable.
    const bool on = mode != kImeOff && mode != kImeDisable;
    // Nothing to do when the attribute already matches, so the input method is not told again.
    if (testAttribute(Qt::WA_InputMethodEnabled) == on)
        return;
    setAttribute(Qt::WA_InputMethodEnabled, on);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void LFTextBox::setInterfaceFont(const QString& family)
{
    interfaceFont_ = family;
    // The interface font draws tuplet numbers and the preedit text, neither of which is covered by
    // the line hashes.
    contentStale_ = true;
    contentChanged();
}

void LFTextBox::fontChanged()
{
    // Widths depend on font, size and style, so every unit is measured again; sizeHint depends on
    // line heights, hence updateGeometry.
    units_.remeasure();
    updateGeometry();
    contentStale_ = true;
    contentChanged();
}

void LFTextBox::contentChanged()
{
    // Any change shows the caret at once and restarts its blink before the deferred repaint.
    restartCaret();
    update();
    // Keeps the input method's candidate window next to the moved caret.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void LFTextBox::Reflash()
{
    // Lays the units out again and paints at once with repaint rather than waiting for the event
    // loop.
    units_.layout();
    contentStale_ = true;
    repaint();
}

void LFTextBox::AddSplSign(const QString& ss, const QString& b1, const QString& b2)
{
    const Snapshot before = snapshot();
    units_.AddSplSign(ss, b1, b2);
    edited(before);
}

void LFTextBox::CancelSplSign(const QString& ss)
{
    const Snapshot before = snapshot();
    units_.CancelSplSign(ss);
    edited(before);
}

int LFTextBox::GetCurFF() const { return units_.GetCurFF(); }

int LFTextBox::GetTxtWidth(const QString& s) const
{
    dc_.fontStyle = style();
    // Rounds to the nearest pixel, halves away from zero: 12.5 gives 13.
    return int(std::lround(measureTextPixels(dc_, s, units_.fontName(), size_).width()));
}

int LFTextBox::GetTxtHeight(const QString& s) const
{
    dc_.fontStyle = style();
    return int(std::lround(measureTextPixels(dc_, s, units_.fontName(), size_).height()));
}

// True only while a snapshot is held and it differs from the current text.
bool LFTextBox::canUndoText() const { return canUndo_ && undo_.text != units_.text(); }

void LFTextBox::undoText()
{
    if (!canUndoText())
        return;
    units_.setText(undo_.text);
    units_.setSelection(undo_.selStart, undo_.selLength);
    // One step only: a second undo belongs to the document.
    canUndo_ = false;
    contentChanged();
    // changed() is emitted even though this is a restore rather than a new edit.
    Q_EMIT changed();
}

void LFTextBox::setKeyHook(std::function<bool(QKeyEvent*)> hook) { keyHook_ = std::move(hook); }

LFTextBox::Snapshot LFTextBox::snapshot() const
{
    // Text plus selection, so undo restores where the selection was.
    return { units_.text(), units_.selStart(), units_.selLength() };
}

void LFTextBox::edited(const Snapshot& before)
{
    // Always repaints, but an undo step and changed() follow only when the text really differs, so
    // a caret move keeps the undo step held before it.
    contentChanged();
    if (units_.text() == before.text)
        return;
    undo_ = before;
    canUndo_ = true;
    Q_EMIT changed();
}

QRectF LFTextBox::caretRect() const
{
    // The caret index names the unit it stands after; the caret is a 1-pixel-wide rectangle at
    // that unit's right edge.
    const TextItem& c = units_.items()[units_.caret()];
    return QRectF(c.x + c.width, c.y, 1, c.height);
}

QSize LFTextBox::sizeHint() const
{
    // Height runs from the top of the view to the bottom of the last line; for example a last line
    // top of 40, offset 0 and height 20 gives 60 + 2 = 62 pixels. Width is always 320.
    const double h = units_.lineTop(units_.lineCount() - 1) - units_.offsetY()
        + units_.lineHeight(units_.lineCount() - 1);
    return QSize(320, int(std::ceil(std::max(h, 16.0))) + 2);
}

// ---- keys ----

bool LFTextBox::event(QEvent* e)
{
    // Accepting the override makes Qt send the key as a key press to this box instead of firing a
    // window shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        // While the box has the focus its editing keys are its own, not the window's shortcuts.
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift and keypad are ignored here, so Shift+Left or a keypad Enter still counts as an
        // editing key.
        const Qt::KeyboardModifiers m = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const int key = k->key();
        const bool editing = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Home
            || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
            || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool clip = m == Qt::ControlModifier
            && (key == Qt::Key_A || key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X
                || key == Qt::Key_BracketLeft || key == Qt::Key_BracketRight);
        // Printable text typed with no modifier other than Shift is kept as well.
        const bool typed = m == Qt::NoModifier && !k->text().isEmpty() && k->text()[0].isPrint();
        if ((editing && m == Qt::NoModifier) || clip || typed) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void LFTextBox::keyPressEvent(QKeyEvent* e)
{
    // keyDown goes out for every key, even one the hook or free edit mode then swallows.
    Q_EMIT keyDown(e->key(), e->modifiers());
    // A hook that returns true consumes the key; units_ never sees it.
    if (keyHook_ && keyHook_(e)) {
        e->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // In free edit mode plain keys are accepted and dropped; keys with Shift, Ctrl or Alt still
    // reach units_.
    if (freeEdit_ && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        e->accept();
        return;
    }
    const Snapshot before = snapshot();
    // Copy, cut and paste run after the units handle the key; cut and paste edit through
    // setSelText, which records its own snapshot.
    const KeyOutcome out = units_.key(e->key(), mods, e->text());
    switch (out.clipboard) {
    case KeyOutcome::Copy:
        copy();
        break;
    case KeyOutcome::Cut:
        cut();
        break;
    case KeyOutcome::Paste:
        paste();
        break;
    case KeyOutcome::None:
        break;
    }
    // An edit the units report goes through edited so it can be undone; anything else only
    // repaints.
    if (out.changed)
        edited(before);
    else
        contentChanged();
    // Unhandled keys go on to QWidget, which can pass them to the parent.
    if (out.handled)
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void LFTextBox::keyReleaseEvent(QKeyEvent* e)
{
    Q_EMIT keyUp(e->key(), e->modifiers());
    QWidget::keyReleaseEvent(e);
}

// ---- clipboard ----

void LFTextBox::copy()
{
    const QString s = units_.selText();
    // An empty selection leaves the clipboard as it was.
    if (s.isEmpty())
        return;
    // Plain text: other programs take it as 8-bit or as Unicode text from the same entry.
    QApplication::clipboard()->setText(s);
}

void LFTextBox::paste()
{
    QString s = QApplication::clipboard()->text();
    if (s.isEmpty())
        return;
    // Texts from elsewhere break lines with a bare LF; the note text breaks them with CR LF.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // Replaces the selection through setSelText, so the whole paste is one undo step.
    setSelText(s);
}

void LFTextBox::cut()
{
    if (!units_.hasSelection())
        return;
    copy();
    // Deletes the selection only after copying it to the clipboard.
    setSelText(QString());
}

void LFTextBox::clear()
{
    const Snapshot before = snapshot();
    // Unlike setText, clearing goes through edited and can be undone.
    units_.setText(QString());
    edited(before);
}

QMenu* LFTextBox::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Labels go through tr_ when one is set and otherwise show the English key.
    auto text = [this](const char* key) {
        const QString k = QString::fromLatin1(key);
        return tr_ ? tr_(k) : k;
    };
    // Enabled states are computed once, when the menu is built.
    menu->addAction(text("Copy"), this, &LFTextBox::copy)->setEnabled(units_.hasSelection());
    menu->addAction(text("Paste"), this, &LFTextBox::paste)
        ->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu->addAction(text("Cut"), this, &LFTextBox::cut)->setEnabled(units_.hasSelection());
    menu->addAction(text("Clear"), this, &LFTextBox::clear)->setEnabled(!units_.text().isEmpty());
    return menu;
}

void LFTextBox::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createContextMenu(this);
    // popup returns at once, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}

// ---- mouse ----

void LFTextBox::mousePressEvent(QMouseEvent* e)
{
    // mouseDown goes out for every button; only the left button moves the caret, and Shift extends
    // the selection.
    Q_EMIT mouseDown(e->button(), e->modifiers(), e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        units_.pointTo(e->position().x(), e->position().y(), e->modifiers() & Qt::ShiftModifier);
        dragging_ = true;
        contentChanged();
    }
    e->accept();
}

void LFTextBox::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        // A drag always extends the selection from where the press put its anchor.
        units_.pointTo(e->position().x(), e->position().y(), true);
        contentChanged();
    }
}

void LFTextBox::mouseReleaseEvent(QMouseEvent* e)
{
    // Any button's release ends the drag.
    dragging_ = false;
    Q_EMIT mouseUp(e->button(), e->modifiers(), e->position().toPoint());
    e->accept();
}

// ---- input methods ----

void LFTextBox::inputMethodEvent(QInputMethodEvent* e)
{
    // In free edit mode committed text is dropped, but the preedit is still shown.
    if (!freeEdit_ && !e->commitString().isEmpty()) {
        // An input method's result goes in as a whole, whatever the notation font shows of it.
        setSelText(e->commitString());
    }
    // Stored for paintEvent, which draws it at the caret; an empty string hides it.
    preedit_ = e->preeditString();
    contentChanged();
    e->accept();
}

QVariant LFTextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The box reports no surrounding text and positions of 0, so an input method gets no context
    // from the text.
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect().toAlignedRect();
    case Qt::ImFont:
        return QFont(interfaceFont_);
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- caret ----

void LFTextBox::restartCaret()
{
    // The caret shows at once and the timer restarts, so it does not blink off right after a
    // keystroke; without focus no timer runs.
    caretOn_ = true;
    if (hasFocus())
        blink_.start(kBlinkMs, this);
}

void LFTextBox::focusInEvent(QFocusEvent* e)
{
    restartCaret();
    update();
    QWidget::focusInEvent(e);
}

void LFTextBox::focusOutEvent(QFocusEvent* e)
{
    // The timer stops and paintEvent only draws the caret while the box has focus, so the caret
    // disappears.
    blink_.stop();
    dragging_ = false;
    update();
    QWidget::focusOutEvent(e);
}

void LFTextBox::timerEvent(QTimerEvent* e)
{
    // Timers other than the blink go on to QWidget.
    if (e->timerId() != blink_.timerId()) {
        QWidget::timerEvent(e);
        return;
    }
    caretOn_ = !caretOn_;
    // Only the caret's area plus 2 pixels is repainted; content_ is reused unless something
    // changed.
    update(caretRect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

// ---- drawing ----

void LFTextBox::resizeEvent(QResizeEvent* e)
{
    // The units get the new size and the whole box is drawn again.
    units_.setViewport(width(), height());
    contentStale_ = true;
    QWidget::resizeEvent(e);
}

namespace {

    // One pass of drawing the units: the state that runs from one unit to the next along a line
    // (joined underlines, open slurs and section brackets, group colours).
    class UnitPainter {
    public:
        UnitPainter(DrawContext& dc, const TextUnits& units, double size, Colour fore, const QString& uiFont,
            int ppSpa)
            : dc(dc)
            , units(units)
            , size(size)
            , s(metricA(int(std::lround(size))) / metricA(16))
            , fore(fore)
            , uiFont(uiFont)
            , ppSpa(ppSpa)
            , main(units.mainFont())
            , family(units.fontName())
        {
            // Slurs and brackets that come from an earlier line start here: at the gutter's edge,
            // or else at the horizontal offset.
            lineStartX = units.gutterWidth() > 0 ? units.gutterWidth() : units.offsetX();
        }

        // Draws the units of one line; `grey` is the group colour state the line starts in.
        void runLine(int line, bool grey, double viewW, double viewH)
        {
            const std::vector<TextItem>& items = units.items();
            const int first = units.selFirst();
            const int last = units.selLast();
            // The line's start unit is not drawn; units run from the one after it through lineEnd
            // inclusive.
            const int from = units.lineStart(line) + 1;
            const int to = units.lineEnd(line);
            QString signs;
            for (int i = from; i <= to; ++i) {
                const TextItem& it = items[i];
                // Empty or zero-width units draw nothing.
                if (it.text.isEmpty() || it.width <= 0) {
                    // A folded sign group: its signs stand over the note that follows.
                    if (main && !it.text.isEmpty() && it.text.back() == QChar(kSignOpen)) {
                        signs.clear();
                        int j = i + 1;
                        for (; j <= to && items[j].text.back() != QChar(kSignClose); ++j)
                            signs += items[j].text;
                        i = std::min(j, to);
                    }
                    continue;
                }
                Colour colour = fore;
                // Only the main font colours groups: delimiters get one colour, units inside a
                // group another. The state updates after the choice, so an opener takes the
                // delimiter colour rather than the inside colour.
                if (main) {
                    if (startsWithDelimiter(it.text))
                        colour = kGroupDelimiter;
                    else if (grey)
                        colour = kGroupInside;
                    grey = greyAfter(it, grey);
                }
                // Units outside the view still pass through drawItem, so underline joins and slurs
                // carry across them, but nothing is painted.
                const bool shown = it.x + it.width > units.gutterWidth() && it.x < viewW && it.y < viewH
                    && it.y + it.height > 0;
                // Selected shown units get a filled background and are drawn in white.
                const bool selected = i >= first && i <= last;
                if (shown && selected) {
                    FillRectangle(dc, it.x * kTw, it.y * kTw, (it.x + it.width) * kTw,
                        (it.y + it.height) * kTw, kSelection);
                    colour = kWhite;
                }
                drawItem(it, colour, shown);
                if (!signs.isEmpty()) {
                    if (shown)
                        drawSigns(it, signs, colour);
                    // Signs attach only to the first drawn unit after their group, and are cleared
                    // even when that unit is off the view.
                    signs.clear();
                }
            }
            // For a line whose end is its start unit, this is the start unit itself; the index
            // never falls before it.
            finishLine(items[std::max(from - 1, to)]);
        }

    private:
        struct Slur {
            bool open = false;
            double startX = 0;
            // firstMark and lastMark are -1 until a continuation mark is seen.
            double firstMark = -1;
            double lastMark = -1;
            int kind = 0; // 0 slur, 1 tuplet, 3 continuing from the line start
        };
        struct Bracket {
            bool open = false;
            double startX = 0;
            // endX is -1 until an end mark is seen, and the bracket then runs to the closing unit.
            double endX = -1;
        };

        // 45 % down the unit: y 10 and height 20 give 19.
        double topLine(const TextItem& it) const { return it.y + 0.45 * it.height; }

        void glyphs(const QString& t, double x, double y, const QString& font, double sz, Colour c)
        {
            DrawAntiAliasText(dc, t, x * kTw, y * kTw, 1, 1, font, sz, c);
        }

        void drawItem(const TextItem& it, Colour colour, bool shown)
        {
            // A unit's last character is the visible glyph; the characters before it are
            // zero-width marks.
            const QChar visible = it.text.back();
            if (!main) {
                if (shown) {
                    // Fonts outside the program's set are shifted right by 0.38 of metricC at this
                    // size.
                    const double shift = programFont(family) ? 0 : 0.38 * metricC(int(std::lround(size)));
                    glyphs(QString(visible), it.x + shift, it.y, family, size, colour);
                }
                return;
            }
            int underlines = 0, above = 0, below = 0;
            const double centre = it.x + it.width / 2;
            // Marks are read in order, so a later mark of the same kind overrides an earlier one.
            for (int k = 0; k + 1 < it.text.size(); ++k)
                mark(it.text[k], it, centre, underlines, above, below);
            // Cleared before the checks below, so only a note that draws its dots leaves a count
            // for drawSigns.
            aboveDots = 0;
            // A space or a bar line breaks underline joining; a bar line also lifts the signs
            // drawn over it.
            if (visible == u' ' || isBarLine(visible)) {
                joinLevels = 0;
                barNote = isBarLine(visible);
            } else {
                barNote = false;
            }
            if (shown)
                glyphs(QString(visible), it.x, it.y, family, size, colour);
            // Only notes get underlines and octave dots.
            if (!isNoteChar(visible))
                return;
            // The note's own underlines, joined to those of the note before at the same levels.
            const double step = 3 * s;
            const double y0 = it.y + 0.68 * it.height;
            const double saved = dc.penWidth;
            dc.penWidth = 1;
            for (int j = 0; j < underlines; ++j) {
                // The first joinLevels levels start at the previous note's right edge, so the
                // lines run unbroken. For example, after a note with 2 levels, a note with 1 joins
                // only at level 0.
                const double from = j < joinLevels ? joinRight : it.x;
                if (shown)
                    DrawLine(dc, from * kTw, (y0 + j * step) * kTw, (it.x + it.width) * kTw,
                        (y0 + j * step) * kTw, colour);
            }
            dc.penWidth = saved;
            // Recorded for the next note's underlines.
            joinLevels = underlines;
            joinRight = it.x + it.width;
            // Octave dots, centred on the glyph: above its top line, or below the lowest underline.
            const double d = 3 * s;
            const double gap = 3 * s + 1;
            const double left = centre - d / 2;
            if (shown) {
                for (int k = 0; k < above; ++k)
                    FillEllipse(dc, left, topLine(it) - 1 - d - k * gap, d, d, colour);
                // Dots below start under the lowest underline, or just above its first level when
                // there is none.
                const double base = underlines > 0 ? y0 + (underlines - 1) * step : y0 - 1;
                for (int k = 0; k < below; ++k)
                    FillEllipse(dc, left, base + 1 + k * gap, d, d, colour);
            }
            aboveDots = above;
        }

        // The zero-width marks before a unit's character.
        void mark(QChar c, const TextItem& it, double centre, int& underlines, int& above, int& below)
        {
            // Positive dot counts go above and negative ones below: -2 gives two dots below.
            if (const int u = underlineCount(c); u > 0)
                underlines = u;
            if (const int d = octaveDots(c); d > 0)
                above = d;
            else if (d < 0)
                below = -d;
            // Z and T open a slur or tuplet at level 0, Q and kSecondTuplet at level 1; X/C and
            // W/E mark continuations, and V and R close. Each mark uses the unit's centre as its
            // x.
            switch (c.unicode()) {
            case u'Z':
                slurs[0] = { true, centre, -1, -1, 0 };
                break;
            case u'T':
                slurs[0] = { true, centre, -1, -1, 1 };
                break;
            case u'Q':
                slurs[1] = { true, centre, -1, -1, 0 };
                break;
            case kSecondTuplet:
                slurs[1] = { true, centre, -1, -1, 1 };
                break;
            case u'X':
            case u'C':
                continuation(slurs[0], centre);
                break;
            case u'W':
            case u'E':
                continuation(slurs[1], centre);
                break;
            case u'V':
                closeSlur(0, it, centre);
                break;
            case u'R':
                closeSlur(1, it, centre);
                break;
            case u'r':
                // A new 'r' first draws any open bracket as kind 2, ending at its end mark or at
                // this unit.
                if (bracket.open)
                    drawBracket(it, bracket.endX >= 0 ? bracket.endX : it.x, 2);
                bracket = { true, it.x, -1 };
                break;
            case u't':
            case u'u':
                if (bracket.open)
                    bracket.endX = it.x;
                break;
            case u'y':
                // 'y' closes an open bracket as kind 1; without one, a kind 3 bracket is drawn
                // from the line start.
                if (bracket.open) {
                    drawBracket(it, centre, 1);
                } else {
                    bracket.startX = lineStartX;
                    drawBracket(it, centre, 3);
                }
                bracket = {};
                break;
            default:
                break;
            }
            // Set for every unit passed to mark, so finishLine can place lines left open at the
            // height of the last marked unit.
            lastTop = topLine(it);
        }

        void continuation(Slur& slur, double x)
        {
            // The first continuation mark is kept and the last is always updated.
            if (slur.firstMark < 0)
                slur.firstMark = x;
            slur.lastMark = x;
        }

        void drawSlur(int level, double x1, double x2, double top, int style, bool number)
        {
            // Level 0 sits 6 * s and level 1 sits 9 * s above the top line, so the two levels do
            // not overlap.
            const double y = top - (level == 0 ? 2 : 3) * 3 * s;
            // A zero or backward span draws nothing, not even the number.
            if (x2 <= x1)
                return;
            const double saved = dc.penWidth;
            dc.penWidth = 1;
            // Drawn in the foreground colour, whatever colour the unit took.
            FlatNoteLinkLine(dc, x1 * kTw, y * kTw, x2 * kTw, style, fore);
            dc.penWidth = saved;
            if (number) {
                // The count is computed when the line is laid out on the page; here a placeholder.
                const double sz = size * (level == 0 ? 0.5 : 0.6);
                const QSizeF m = measureTextPixels(dc, QStringLiteral("X"), uiFont, sz);
                // The placeholder sits 4, 6 or 8 pixels above the line by span: a span of 25 gives
                // 6.
                const double band = y - ((x2 - x1) <= 20 ? 4 : ((x2 - x1) <= 30 ? 6 : 8));
                glyphs(QStringLiteral("X"),
                    (x1 + x2) / 2 - m.width() / 2 + 0.38 * metricC(int(std::lround(sz))),
                    band - m.height() / 2, uiFont, sz, fore);
            }
        }

        void closeSlur(int level, const TextItem& it, double x)
        {
            Slur& slur = slurs[level];
            // An open tuplet draws style 1 with its number; an open slur draws style 0. A closer
            // with nothing open continues from an earlier line: style 3 from the first
            // continuation mark or the line start.
            if (slur.open)
                drawSlur(level, slur.startX, x, topLine(it), slur.kind == 1 ? 1 : 0, slur.kind == 1);
            else
                drawSlur(level, slur.firstMark >= 0 ? slur.firstMark : lineStartX, x, topLine(it), 3, false);
            // Reset so a later opener on the line starts fresh.
            slur = {};
        }

        void drawBracket(const TextItem& it, double x2, int kind)
        {
            // The bracket stands 27 * s above the top line and is 27 * s tall.
            const double y = topLine(it) - 27 * s;
            DrawSectionLine(dc, bracket.startX * kTw, y * kTw, x2 * kTw, 27 * s * kTw, kind, QString());
        }

        void finishLine(const TextItem& last)
        {
            // The -1e9 sentinel means no unit set lastTop; the top line of the last unit is used
            // instead.
            const double top = lastTop > -1e8 ? lastTop : topLine(last);
            const double end = last.x + last.width;
            for (int level = 0; level < 2; ++level) {
                Slur& slur = slurs[level];
                // A slur still open at the line end runs to its last continuation mark past its
                // start, or to the line end, in style 2.
                if (slur.open)
                    drawSlur(
                        level, slur.startX, slur.lastMark > slur.startX ? slur.lastMark : end, top, 2, false);
                slur = {};
            }
            if (bracket.open) {
                DrawSectionLine(dc, bracket.startX * kTw, (top - 27 * s) * kTw,
                    (bracket.endX >= 0 ? bracket.endX : end) * kTw, 27 * s * kTw, 2, QString());
            }
            // Everything resets, so each line starts with no slurs, brackets or joins.
            bracket = {};
            joinLevels = 0;
            lastTop = -1e9;
        }

        void drawSigns(const TextItem& it, const QString& signs, Colour colour)
        {
            // Units: single characters, or runs between two "α".
            QStringList parts;
            for (int k = 0; k < signs.size(); ++k) {
                // A run starting at kChordGap extends to the next kChordGap; an unmatched one is
                // skipped.
                if (signs[k] == kChordGap) {
                    const int end = signs.indexOf(kChordGap, k + 1);
                    if (end > k) {
                        parts << signs.mid(k + 1, end - k - 1);
                        k = end;
                        continue;
                    }
                    continue;
                }
                parts << QString(signs[k]);
            }
            // Signs rise in steps of a tenth of the height of "1": with h1 20 and nothing raised,
            // the first unit is drawn at y - 2 and the second at y - 4. They start higher over a
            // bar line and above octave dots.
            const double h1 = measureTextPixels(dc, QStringLiteral("1"), TextUnits::kMainFont, size).height();
            double raise = (barNote ? 0.15 * h1 : 0) + aboveDots * (3 * s + 1);
            const double centre = it.x + it.width / 2;
            for (const QString& u : parts) {
                if (u == QStringLiteral(" ")) {
                    // A space unit adds a (ppSpa + 3) * s gap and draws nothing.
                    raise += (ppSpa + 3) * s;
                    continue;
                }
                raise += h1 / 10;
                const double w = measureTextPixels(dc, u, TextUnits::kMainFont, size).width();
                glyphs(u, centre - w / 2, it.y - raise, TextUnits::kMainFont, size, colour);
            }
        }

        // Only references are held, so a painter must not outlive the box; drawLine creates and
        // uses one in a single expression.
        DrawContext& dc;
        const TextUnits& units;
        double size;
        double s;
        Colour fore;
        QString uiFont;
        int ppSpa;
        bool main;
        QString family;
        double lineStartX = 0;
        Slur slurs[2];
        Bracket bracket;
        int joinLevels = 0;
        double joinRight = 0;
        int aboveDots = 0;
        bool barNote = false;
        // The sentinel that finishLine tests against -1e8.
        double lastTop = -1e9;
    };

} // namespace

void LFTextBox::beginDrawing(QPainter& painter, PainterCanvas& canvas)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Zoom 1 and no centre offset, so twips map straight back to box pixels; callers set the
    // screen back to null when drawing ends.
    dc_.setScreen(&canvas);
    dc_.setTarget(DrawTarget::Screen);
    dc_.visibility = 1;
    dc_.zoomX = dc_.zoomY = 1;
    dc_.centreX = dc_.centreY = 0;
    dc_.recordAngle = 0;
    dc_.penWidth = 1;
    dc_.fontStyle = style();
    dc_.interfaceFont = interfaceFont_;
    dc_.foreColour = Colour(fore_);
}

std::vector<LFTextBox::LineState> LFTextBox::lineStates() const
{
    // Each line's hash covers its top and height, its starting group state, the gutter width, and
    // each unit's text, x, width and selected flag. Colours and fonts are not covered, hence
    // contentStale_.
    std::vector<LineState> out(units_.lineCount());
    const std::vector<TextItem>& items = units_.items();
    const int first = units_.selFirst();
    const int last = units_.selLast();
    bool grey = false;
    for (int l = 0; l < units_.lineCount(); ++l) {
        LineState& st = out[l];
        st.greyIn = grey;
        size_t h = qHashMulti(0, units_.lineTop(l), units_.lineHeight(l), grey, units_.gutterWidth());
        for (int i = units_.lineStart(l) + 1; i <= units_.lineEnd(l); ++i) {
            const TextItem& it = items[i];
            h = qHashMulti(h, it.text, it.x, it.width, i >= first && i <= last);
            if (units_.mainFont())
                grey = greyAfter(it, grey);
        }
        st.hash = h;
    }
    return out;
}

void LFTextBox::drawLine(int line, bool greyIn)
{
    // ppSpa comes from the drawing settings in dc_.
    UnitPainter(dc_, units_, size_, Colour(fore_), interfaceFont_, dc_.settings.ppSpa)
        .runLine(line, greyIn, width(), height());
}

void LFTextBox::drawGutter(QPainter& painter, PainterCanvas& canvas)
{
    if (units_.gutterWidth() <= 0)
        return;
    const double g = units_.gutterWidth();
    // Primitives queued on the canvas are flushed before the painter fills directly, so the
    // drawing order holds.
    canvas.flush();
    painter.fillRect(QRectF(0, 0, g, height()), toQColor(kGutter));
    const int saved = dc_.fontStyle;
    // Line numbers are drawn with style 0 and the box's style is restored afterwards.
    dc_.fontStyle = 0;
    for (int l = 0; l < units_.lineCount(); ++l) {
        const QString n = QString::number(l + 1);
        // Numbers are 1-based and centred in each line's height; lines outside the view are
        // skipped.
        const double top = units_.lineTop(l) + (units_.lineHeight(l) - units_.gutterLineHeight()) / 2;
        if (top > height() || top + units_.gutterLineHeight() < 0)
            continue;
        const double w = measureTextPixels(dc_, n, TextUnits::kNumberFont, size_).width();
        DrawAntiAliasText(dc_, n, (g - w) / 2 * kTw, top * kTw, 1, 1, TextUnits::kNumberFont, size_, 0);
    }
    dc_.fontStyle = saved;
}

void LFTextBox::drawContent(QPainter& painter)
{
    // Draws everything in one pass straight to the painter, bypassing content_ and the line
    // hashes.
    painter.fillRect(QRectF(0, 0, width(), height()), toQColor(Colour(back_)));
    PainterCanvas canvas(painter);
    beginDrawing(painter, canvas);
    const std::vector<LineState> states = lineStates();
    for (int l = 0; l < int(states.size()); ++l)
        drawLine(l, states[l].greyIn);
    drawGutter(painter, canvas);
    canvas.flush();
    dc_.setScreen(nullptr);
    units_.clearDirty();
}

void LFTextBox::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    // Image size in device pixels: 320 × 62 at a ratio of 2 gives 640 × 124.
    const QSize want = (QSizeF(size()) * dpr).toSize();
    const std::vector<LineState> states = lineStates();
    // A keystroke changes one line: only the lines whose units changed are drawn again. Anything
    // that moves or restyles them all (scrolling up or down, the gutter, fonts, colours, the size)
    // draws the whole box.
    const bool all = contentStale_ || content_.size() != want || drawnDpr_ != dpr
        || states.size() != drawnLines_.size() || units_.offsetY() != drawnOffsetY_;
    std::vector<int> lines;
    for (int l = 0; l < int(states.size()); ++l) {
        // When line counts differ, `all` is true, so drawnLines_ is never indexed past its end.
        if (all || states[l].hash != drawnLines_[l].hash)
            lines.push_back(l);
    }
    if (!lines.empty() || all) {
        // The image is reallocated only on a size change; otherwise unchanged lines keep their
        // pixels.
        if (content_.size() != want)
            content_ = QImage(want, QImage::Format_RGB32);
        // Drawn in device pixels at the screen's pixel ratio, so notes stay sharp at 200 % scaling
        // and the texts' kept pictures still serve.
        content_.setDevicePixelRatio(1);
        {
            QPainter p(&content_);
            // With the image's ratio at 1, this scale makes logical coordinates fill the device
            // pixels; the ratio is restored afterwards so drawImage maps back to logical size.
            p.scale(dpr, dpr);
            const QColor back = toQColor(Colour(back_));
            if (all)
                p.fillRect(QRectF(0, 0, width(), height()), back);
            PainterCanvas canvas(p);
            beginDrawing(p, canvas);
            const double g = units_.gutterWidth();
            for (int l : lines) {
                // Bands start at the gutter's edge, so a partial redraw never covers the line
                // numbers; bands outside the view are skipped.
                const QRectF band(g, units_.lineTop(l), width() - g, units_.lineHeight(l));
                if (!band.intersects(QRectF(0, 0, width(), height())))
                    continue;
                canvas.flush();
                // The clip keeps a redrawn line's drawing inside its band, leaving the
                // neighbouring cached lines as they were.
                p.setClipRect(band);
                if (!all)
                    p.fillRect(band, back);
                drawLine(l, states[l].greyIn);
                canvas.flush();
            }
            p.setClipping(false);
            // The gutter is drawn only on a full redraw.
            if (all)
                drawGutter(p, canvas);
            canvas.flush();
            dc_.setScreen(nullptr);
        }
        content_.setDevicePixelRatio(dpr);
        units_.clearDirty();
        contentStale_ = false;
        // Kept for the next paint's comparison.
        drawnLines_ = states;
        drawnDpr_ = dpr;
        drawnOffsetY_ = units_.offsetY();
    }
    QPainter p(this);
    // The cached image goes down first; the preedit text and caret are painted over it on every
    // paint, so they never enter the cache.
    p.drawImage(QPointF(0, 0), content_);
    const QRectF c = caretRect();
    if (!preedit_.isEmpty()) {
        // Text the input method is still composing, underlined at the caret.
        QFont f(interfaceFont_);
        // At least 8 pixels, whatever the text size.
        f.setPixelSize(std::max(8, int(std::lround(textEmPixels(size_)))));
        p.setFont(f);
        const QFontMetricsF fm(f);
        const QRectF box(c.left(), c.top() + (c.height() - fm.height()) / 2,
            fm.horizontalAdvance(preedit_) + 2, fm.height());
        p.fillRect(box, toQColor(Colour(back_)));
        p.setPen(toQColor(Colour(fore_)));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, preedit_);
        p.drawLine(box.bottomLeft() - QPointF(0, 1), box.bottomRight() - QPointF(0, 1));
    }
    if (hasFocus() && caretOn_) {
        // The caret is white on a background with gray level below 128, otherwise black, and its
        // left edge is rounded to a whole pixel.
        const bool dark = qGray(toQColor(Colour(back_)).rgb()) < 128;
        p.fillRect(QRectF(std::round(c.left()), c.top(), 1, c.height()), dark ? Qt::white : Qt::black);
    }
}

} // namespace tunola
