#pragma once

#include "edit/TextUnits.h"
#include "render/DrawContext.h"

#include <QBasicTimer>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QMenu;
class QPainter;

namespace tunola {

class PainterCanvas;

// The program's own text-entry control for numbered notation: it holds the plain note text of a
// record but shows it the way the page does (digits with their underlines, octave dots, slurs and
// signs), so the caret and the selection move over what the user sees, not over characters. The
// inline editor of the page is one; small dialogs use it for short notation texts.
class LFTextBox : public QWidget {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    explicit LFTextBox(QWidget* parent = nullptr);
    ~LFTextBox() override;
    // Context menu captions "Copy" "Paste" "Cut" "Clear" go through it.
    void setTranslate(Translate tr);

    QString text() const; // lines joined by CR LF
    void setText(const QString& text); // caret to the start, lays out again
    int selStart() const; // in visible units (items), 0 = before the first
    int selLength() const; // may be negative
    void setSelection(int start, int length);
    QString selText() const;
    void setSelText(const QString& text); // replaces the selection, raises changed()

    QString fontName() const;
    void setFontName(const QString& family);
    double fontSize() const;
    void setFontSize(double points);
    bool fontBold() const;
    void setFontBold(bool);
    bool fontItalic() const;
    void setFontItalic(bool);
    uint32_t foreColor() const;
    void setForeColor(uint32_t bgr); // 0x00BBGGRR like the store
    uint32_t backColor() const;
    void setBackColor(uint32_t bgr);
    bool freeEdit() const;
    void setFreeEdit(bool);
    // The input method: kImeOff (and kImeDisable) switch it off for the box, so that keys arrive as
    // keys (note entry); any other mode leaves it on.
    static constexpr int kImeOff = 2;
    static constexpr int kImeDisable = 3;
    int imeMode() const;
    void setImeMode(int);
    // The font of the tuplet placeholder and of the caption texts drawn in the box.
    void setInterfaceFont(const QString& family);

    void Reflash();
    void AddSplSign(const QString& ss, const QString& b1, const QString& b2);
    void CancelSplSign(const QString& ss);
    int GetCurFF() const;
    int GetTxtWidth(const QString& s) const; // pixels in the box's font
    int GetTxtHeight(const QString& s) const;

    // One-step text undo: the text (and caret) from before the last change made in the box. After
    // it there is nothing more to undo in the box: the next undo is the document's.
    bool canUndoText() const;
    void undoText();

    // Called before the box handles a key; returning true consumes it (note entry uses this).
    void setKeyHook(std::function<bool(QKeyEvent*)> hook);

    // The unit model behind the box (positions in pixels of the box).
    const TextUnits& units() const { return units_; }
    // Where the caret is drawn, in the box's pixels.
    QRectF caretRect() const;
    // The same menu the right button opens.
    QMenu* createContextMenu(QWidget* parent);

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Draws the box's content (background, units, line numbers, no caret) into `image`; the drawing
    // pass of a repaint, for tests and the benchmark.
    void drawContent(QPainter& painter);

Q_SIGNALS:
    void changed(); // after every typed character, paste, setSelText
    void keyDown(int key, Qt::KeyboardModifiers mods); // raised before the box handles the key
    void keyUp(int key, Qt::KeyboardModifiers mods);
    void mouseDown(Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint at);
    void mouseUp(Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint at);

public Q_SLOTS:
    void copy();
    void paste();
    void cut();
    void clear();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    struct Snapshot {
        QString text;
        int selStart = 0;
        int selLength = 0;
    };
    Snapshot snapshot() const;
    // After an edit made in the box: keep `before` for undo when the text changed, and tell the owner.
    void edited(const Snapshot& before);
    void fontChanged();
    void restartCaret();
    void contentChanged();
    QSizeF measure(const QString& text, const QString& family) const;
    bool supports(const QString& ch) const;
    int style() const { return (bold_ ? 1 : 0) | (italic_ ? 2 : 0); }

    TextUnits units_;
    mutable DrawContext dc_;
    Translate tr_;
    std::function<bool(QKeyEvent*)> keyHook_;
    QString interfaceFont_ = QStringLiteral("DejaVu Sans");
    double size_ = 16;
    bool bold_ = false;
    bool italic_ = false;
    uint32_t fore_ = 0;
    uint32_t back_ = 0xFFFFFF;
    bool freeEdit_ = false;
    int imeMode_ = 0;
    Snapshot undo_;
    bool canUndo_ = false;
    QString preedit_;
    bool caretOn_ = true;
    bool dragging_ = false;
    QBasicTimer blink_;
    // The box's own font, to tell the characters it has from those another font would stand in for.
    mutable QRawFont rawFont_;
    mutable QString rawFontFamily_;
    mutable int rawFontStyle_ = -1;
    // What the last drawing pass drew, line by line: a repaint draws again only what changed.
    struct LineState {
        size_t hash = 0;
        bool greyIn = false; // the line starts inside a group
    };
    std::vector<LineState> lineStates() const;
    void beginDrawing(QPainter& painter, PainterCanvas& canvas);
    void drawLine(int line, bool greyIn);
    void drawGutter(QPainter& painter, PainterCanvas& canvas);
    QImage content_;
    bool contentStale_ = true; // fonts, colours or the size changed: everything is drawn again
    std::vector<LineState> drawnLines_;
    qreal drawnDpr_ = 0;
    double drawnOffsetY_ = 0;
};

} // namespace tunola
