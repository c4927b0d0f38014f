#pragma once

#include <QString>
#include <QStringView>

// The draw list text: what a record's drawing is cached as (record field `draw`). One line per
// primitive call, fields joined by "<p>", every line ended by CR LF; field 0 is the opcode.
namespace tunola {

inline constexpr QStringView kDrawFieldSeparator = u"<p>";
inline constexpr QStringView kDrawLineEnd = u"\r\n";

// The longest draw list one record can produce. A longer recording keeps its first characters and
// replays up to the cut line.
inline constexpr qsizetype kDrawListCapacity = 900000;

// Builds one line: the opcode, then fields in order. Reals are single precision with at most seven
// significant digits ("1440", "0.5", "-3000"), integers plain decimal.
class DrawListLine {
public:
    explicit DrawListLine(QStringView opcode);
    DrawListLine& real(double v);
    DrawListLine& integer(long long v);
    DrawListLine& text(QStringView v);
    // The finished line, CR LF included.
    QString finish() const;

private:
    QString line_;
};

// The recording buffer of a drawing context: allocated once at its full capacity on first use and
// written in place, so recording allocates nothing per primitive beyond the line itself.
class RecordBuffer {
public:
    explicit RecordBuffer(qsizetype capacity = kDrawListCapacity);

    // Write position back to the start (the position is 1-based, as the page renderer counts it).
    void rewind();
    // Appends a line; characters beyond the capacity are dropped, the position still advances.
    void append(QStringView line);
    qsizetype writePosition() const { return position_; }
    qsizetype capacity() const { return capacity_; }
    // The recorded characters: everything before the write position, at most the capacity.
    QString recorded() const;
    bool overflowed() const { return position_ - 1 > capacity_; }

private:
    qsizetype capacity_;
    qsizetype position_ = 1;
    QString text_;
};

} // namespace tunola
