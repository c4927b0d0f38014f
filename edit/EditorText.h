#pragma once

#include <QString>

// The inline editor's text as it becomes a record, and the editor's size around its text.
namespace tunola {

class Document;
class EditContext;

// Editor text to record content: lines split at CR LF, trailing blanks of every line removed,
// joined again with CR LF. Empty when every line is blank: such text is no content.
QString editorContent(const QString& text);

// `GetTxtSize`: fits the editor to its text (page-view twips). `viewHeight` is the page view's
// height in the same units; lines that would reach below it are cut there.
void GetTxtSize(EditContext& ctx, double viewHeight);

// Twips that the OK and Cancel buttons sit below the editor's bottom edge.
inline constexpr double kEditorButtonGap = 80;

} // namespace tunola
