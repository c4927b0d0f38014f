/*
 * Converts between a stored ending-bracket parameter text and the fields the window edits.
 * houseFields unescapes the text and reads it by position, leaving defaults for missing items.
 * houseText checks the typed numbers with whole and builds the text through sectionLabelText.
 * houseLabelAt picks one bracket's text out of a note line's exp.
 */
#include "edit/HouseLabel.h"

#include "render/Marks.h"

#include <QStringList>
#include <algorithm>

namespace tunola {

namespace {
    std::optional<int> whole(const QString& text, int low, int high)
    {
        bool ok = false;
        // The text is trimmed, so " 12 " is read as 12, while "1.5" or an empty text fails toInt
        // and gives nothing.
        const int v = text.trimmed().toInt(&ok);
        if (!ok || v < low || v > high)
            return std::nullopt;
        return v;
    }
} // namespace

HouseFields houseFields(const QString& stored, const QString& interfaceFont)
{
    HouseFields f;
    f.font = interfaceFont;
    if (stored.isEmpty())
        return f;
    QString text = stored;
    // The placeholders are turned back into "," and ";" before the split on "<|>"; those
    // characters never act as separators here.
    text.replace(QStringLiteral("<&dh>"), QStringLiteral(","))
        .replace(QStringLiteral("<&fh>"), QStringLiteral(";"));
    const QStringList items = text.split(QStringLiteral("<|>"));
    // value() gives an empty string for items past the end, so a short stored text leaves the
    // later fields at their defaults.
    const auto item = [&items](int i) { return items.value(i); };
    f.label = item(0);
    f.italic = item(1) == QLatin1String("1");
    // A style that is not a number reads as 0, and one out of range is clamped: "7" becomes 3.
    f.style = std::clamp(item(2).toInt(), 0, 3);
    for (auto [i, field] : { std::pair { 3, &f.textX }, { 4, &f.textY }, { 5, &f.lineX }, { 6, &f.lineY } })
        if (!item(i).isEmpty())
            *field = item(i);
    if (!item(7).isEmpty())
        f.font = item(7);
    if (!item(8).isEmpty())
        f.size = item(8);
    return f;
}

std::optional<QString> houseText(const HouseFields& f)
{
    // Offsets beyond a page's width in pixels are typing mistakes, not places.
    constexpr int kFar = 10000;
    const auto tx = whole(f.textX, -kFar, kFar), ty = whole(f.textY, -kFar, kFar);
    const auto lx = whole(f.lineX, -kFar, kFar), ly = whole(f.lineY, -kFar, kFar);
    const bool coda = f.style == 2;
    // The coda style fixes the size at 20 and ignores the typed size, so style 2 with size "abc"
    // still gives a text.
    const auto size = coda ? std::optional<int>(20) : whole(f.size, 6, 60);
    // The style check covers fields set directly, since houseFields already clamps the style it
    // reads.
    if (!tx || !ty || !lx || !ly || !size || f.style < 0 || f.style > 3)
        return std::nullopt;
    SectionLabel s;
    s.label = f.label;
    s.italic = f.italic;
    s.style = f.style;
    s.textX = *tx;
    s.textY = *ty;
    s.lineX = *lx;
    s.lineY = *ly;
    s.font = f.font;
    s.fontSize = *size;
    return sectionLabelText(s);
}

QString houseLabelAt(const QString& exp, int index)
{
    // Item 3 of the comma-separated exp holds every bracket's text, split by ";": with
    // "a,b,c,X;Y", index 1 gives "Y", and an index past the end gives an empty text.
    const QString labels = exp.section(u',', 3, 3);
    if (index < 0 || labels.isEmpty())
        return {};
    return labels.split(u';').value(index);
}

} // namespace tunola
