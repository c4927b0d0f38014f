/*
 * Formats draw-list lines and collects them in a buffer of fixed capacity. DrawListLine appends
 * fields to an opcode and finish adds the line end. RecordBuffer::append stores each line, cutting
 * it off at capacity while still counting every character.
 */
#include "render/DrawList.h"

#include "store/Numbers.h"

#include <cmath>

namespace tunola {

DrawListLine::DrawListLine(QStringView opcode)
{
    line_.reserve(64);
    line_.append(opcode);
}

DrawListLine& DrawListLine::real(double v)
{
    line_.append(kDrawFieldSeparator);
    // Most fields are whole twips: below 10^7 formatReal writes them as plain integers, which is
    // far cheaper to produce than the general seven-digit form.
    const double f = static_cast<float>(v);
    // Converting to float first means the whole-number test sees the same value formatReal would
    // write. NaN and infinities fail the range test and go to formatReal.
    if (std::fabs(f) < 1e7 && f == std::trunc(f))
        line_.append(QString::number(static_cast<long long>(f)));
    else
        line_.append(formatReal(static_cast<float>(v)));
    return *this;
}

DrawListLine& DrawListLine::integer(long long v)
{
    line_.append(kDrawFieldSeparator);
    line_.append(QString::number(v));
    return *this;
}

DrawListLine& DrawListLine::text(QStringView v)
{
    line_.append(kDrawFieldSeparator);
    line_.append(v);
    return *this;
}

QString DrawListLine::finish() const
{
    QString line = line_;
    line.append(kDrawLineEnd);
    return line;
}

RecordBuffer::RecordBuffer(qsizetype capacity)
    : capacity_(capacity > 0 ? capacity : 0)
{
}

void RecordBuffer::rewind()
{
    position_ = 1;
    text_.resize(0); // keeps the allocation
}

void RecordBuffer::append(QStringView line)
{
    if (text_.capacity() < capacity_)
        text_.reserve(capacity_);
    const qsizetype room = capacity_ - text_.size();
    if (room > 0)
        text_.append(line.first(std::min(room, line.size())));
    // The position counts characters even when they are dropped, which is how overflowed reports a
    // cut. With capacity 10 and 8 characters held, a 5-character line keeps 2 and moves the
    // position on by 5.
    position_ += line.size();
}

QString RecordBuffer::recorded() const { return text_; }

} // namespace tunola
