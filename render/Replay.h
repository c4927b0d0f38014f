#pragma once

#include <QStringView>
#include <optional>

namespace tunola {

class DrawContext;

// Replays a draw list through the primitives onto the context's surface. Empty lines, unknown
// opcodes and whatever follows the last CR LF are skipped; "DBN" lines draw only with
// "ShowsBarCount" on, "DI" lines only when the picture file exists. Replay stops at the first line it
// cannot use (a missing field, a number that does not read); what was drawn before stays. Returns
// false when it stopped early. The recording flag is left as it is.
bool DrawStrItems(DrawContext& dc, QStringView drawList);

// A number field of a draw list: what QStringView::toDouble reads from the trimmed field, when that
// is finite; nothing otherwise.
std::optional<double> readDrawReal(QStringView field);

} // namespace tunola
