/*
 * Turns the inline editor's raw text into record content and sizes the editor box around that
 * text. editorContent normalises line ends and strips trailing blanks without looking at the
 * editor. GetTxtSize measures every line with Document::measureText in the editor's font and
 * writes width and height back into ctx.editor, so the editor's text, font and top must be current
 * before it runs.
 */
#include "edit/EditorText.h"

#include "edit/EditContext.h"
#include "store/Document.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tunola {

QString editorContent(const QString& text)
{
    QString unified = text;
    // CR LF goes first so it is not counted as two breaks; a lone CR then also becomes LF, so
    // "a\r\nb\rc" splits into three lines.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    bool any = false;
    for (QString& line : lines) {
        qsizetype end = line.size();
        // Only spaces and tabs are cut, and only at the end; leading indentation stays.
        while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
            --end;
        line.truncate(end);
        // trimmed() treats any whitespace as blank, so a line holding only other whitespace still
        // leaves the text empty.
        any = any || !line.trimmed().isEmpty();
    }
    return any ? lines.join(QStringLiteral("\r\n")) : QString();
}

void GetTxtSize(EditContext& ctx, double viewHeight)
{
    InlineEditor& e = ctx.editor;
    // Lyrics typed while "Note" is chosen are still words: they are shown in the interface font.
    if (ctx.CurLayer == LayerWord && ctx.noteChosen() && !ctx.layerFont[LayerWord].isEmpty())
        e.fontName = ctx.layerFont[LayerWord];
    const QString text = QString(e.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    double widest = 0;
    for (const QString& line : lines)
        widest
            = std::max(widest, Document::measureText(line, e.fontName, e.fontSize, e.bold, e.italic).width());
    // The width of "a" pads the widest line, and the height of "A" stands for one line's height.
    const double letterA
        = Document::measureText(QStringLiteral("a"), e.fontName, e.fontSize, e.bold, e.italic).width();
    const double lineHeight
        = Document::measureText(QStringLiteral("A"), e.fontName, e.fontSize, e.bold, e.italic).height();
    // Notation and lyric lines keep the frame's width: they are laid out across it.
    if (ctx.CurLayer != LayerNote && ctx.CurLayer != LayerWord)
        e.width = std::max(900.0, widest + letterA);
    const int breaks = int(lines.size()) - 1;
    if (breaks == 0) {
        e.height = lineHeight + 300;
    } else {
        // With three lines of 240 this gives 1020. It is only taken when it fits above the view's
        // bottom; otherwise the old height stays until the cut below.
        const double h = std::nearbyint(lineHeight * (breaks + 1) + 300);
        if (viewHeight <= 0 || e.top + h <= viewHeight)
            e.height = h;
    }
    // The cut never goes below one line plus margin, so an editor whose top is near the bottom can
    // still reach past the view.
    if (viewHeight > 0 && e.top + e.height > viewHeight) {
        e.height = viewHeight - e.top;
        if (e.height < lineHeight + 300)
            e.height = lineHeight + 300;
    }
}

} // namespace tunola
