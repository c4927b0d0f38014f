#pragma once

#include <QString>

namespace tunola {

// How full the bar under the caret is, against the time signature: what a user checks with every
// bar typed. Lengths are in beats of the time signature (eighths in 6/8).
struct BarFill {
    bool known = false; // a time signature to compare with
    double filled = 0; // beats written in the bar
    double length = 0; // beats the time signature asks for
    int beats = 0; // the time signature, e.g. 3/4
    int beatType = 0;

    bool full() const { return known && qAbs(filled - length) < 1e-6; }
    bool over() const { return known && filled > length + 1e-6; }
};

// The bar of `text` (voices separated by CR LF) around character position `pos`: from the bar line
// before it (or the start of its voice) to the next one (or the end of the voice). `jiepai` is the
// header's time signature.
BarFill barFillAt(const QString& text, int pos, int jiepai);

} // namespace tunola
