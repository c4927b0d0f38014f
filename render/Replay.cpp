#include "render/Replay.h"

#include "render/DrawContext.h"
#include "render/DrawList.h"
#include "render/Primitives.h"
#include "store/Numbers.h"

#include <QFileInfo>
#include <QVarLengthArray>
#include <cmath>
#include <optional>

namespace tunola {

namespace {

    // Plain decimals as the recorder writes them ("-12.5", "1440"), read without the general
    // number parser, which was most of the cost of replaying a list. A mantissa below 2^53 divided
    // by an exact power of ten is rounded once, so the result is the same double the general
    // parser gives; anything else (exponents, long mantissas, spaces) is left to that parser.
    std::optional<double> plainDecimal(QStringView s)
    {
        static constexpr double powers[]
            = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        qsizetype i = 0;
        const qsizetype n = s.size();
        const bool negative = n > 0 && s[0] == u'-';
        if (negative)
            ++i;
        int64_t mantissa = 0;
        int digits = 0, fraction = 0;
        bool point = false, before = false, after = false;
        for (; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c >= u'0' && c <= u'9') {
                if (++digits > 15)
                    return std::nullopt;
                mantissa = mantissa * 10 + (c - u'0');
                if (point) {
                    ++fraction;
                    after = true;
                } else {
                    before = true;
                }
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                return std::nullopt;
            }
        }
        if (!before || (point && !after))
            return std::nullopt;
        const double v = double(mantissa) / powers[fraction];
        return negative ? -v : v;
    }

} // namespace

std::optional<double> readDrawReal(QStringView field)
{
    if (const auto v = plainDecimal(field))
        return v;
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

    // The fields of one line, with typed access that fails on a missing or non-numeric field.
    class Fields {
    public:
        explicit Fields(QStringView line)
        {
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = line.indexOf(kDrawFieldSeparator, from);
                if (at < 0) {
                    parts_.append(line.sliced(from));
                    break;
                }
                parts_.append(line.sliced(from, at - from));
                from = at + kDrawFieldSeparator.size();
            }
        }
        QStringView opcode() const { return parts_[0]; }
        bool has(int count) const { return parts_.size() >= count; }
        QString text(int i) const { return parts_[i].toString(); }
        std::optional<double> real(int i) const { return readDrawReal(parts_[i]); }
        std::optional<int32_t> whole(int i) const
        {
            const auto v = real(i);
            if (!v)
                return std::nullopt;
            return roundHalfEven(*v);
        }

    private:
        QVarLengthArray<QStringView, 16> parts_;
    };

    // Reads reals first..first+n-1 into out; false when one does not read.
    template <size_t N> bool reals(const Fields& f, int first, std::array<double, N>& out)
    {
        for (size_t i = 0; i < N; ++i) {
            const auto v = f.real(first + static_cast<int>(i));
            if (!v)
                return false;
            out[i] = *v;
        }
        return true;
    }

    // Draws one line; false when the line cannot be used, which ends the replay.
    bool replayLine(DrawContext& dc, const Fields& f)
    {
        const QStringView op = f.opcode();
        if (op == u"DL") {
            std::array<double, 4> p;
            if (!f.has(7) || !reals(f, 1, p))
                return false;
            const auto colour = f.whole(5);
            const auto pen = f.whole(6);
            if (!colour || !pen)
                return false;
            const double saved = dc.penWidth;
            dc.penWidth = *pen;
            DrawLine(dc, p[0], p[1], p[2], p[3], *colour);
            dc.penWidth = saved;
            return true;
        }
        if (op == u"FNLL") {
            std::array<double, 3> p;
            if (!f.has(6) || !reals(f, 1, p))
                return false;
            const auto style = f.whole(4);
            const auto colour = f.whole(5);
            if (!style || !colour)
                return false;
            FlatNoteLinkLine(dc, p[0], p[1], p[2], *style, *colour);
            return true;
        }
        if (op == u"DB" || op == u"DB2") {
            std::array<double, 6> p;
            if (!f.has(8) || !reals(f, 1, p))
                return false;
            const auto colour = f.whole(7);
            if (!colour)
                return false;
            (op == u"DB" ? DrawBezier : DrawBezier2)(dc, p[0], p[1], p[2], p[3], p[4], p[5], *colour);
            return true;
        }
        if (op == u"DT") {
            if (!f.has(13))
                return false;
            std::array<double, 4> p;
            if (!reals(f, 2, p))
                return false;
            const auto size = f.real(7);
            const auto style = f.whole(8);
            const auto colour = f.whole(9);
            const auto rotate = f.whole(10);
            const auto rx = f.real(11);
            const auto ry = f.real(12);
            if (!size || !style || !colour || !rotate || !rx || !ry)
                return false;
            dc.fontStyle = *style;
            dc.textRotation = *rotate == 1;
            dc.rotationX = *rx;
            dc.rotationY = *ry;
            DrawAntiAliasText(dc, f.text(1), p[0], p[1], p[2], p[3], f.text(6), *size, *colour);
            return true;
        }
        if (op == u"FE" || op == u"FR") {
            std::array<double, 4> p;
            if (!f.has(6) || !reals(f, 1, p))
                return false;
            const auto colour = f.whole(5);
            if (!colour)
                return false;
            (op == u"FE" ? FillEllipse : FillRectangle)(dc, p[0], p[1], p[2], p[3], *colour);
            return true;
        }
        if (op == u"DBN") {
            if (!dc.settings.showsBarCount)
                return true;
            std::array<double, 2> p;
            if (!f.has(8) || !reals(f, 1, p))
                return false;
            const auto index = f.whole(3);
            const auto border = f.whole(4);
            const auto size = f.real(6);
            const auto colour = f.whole(7);
            if (!index || !border || !size || !colour)
                return false;
            DrawBarNumber(dc, p[0], p[1], *index, *border, f.text(5), *size, *colour);
            return true;
        }
        if (op == u"DI") {
            if (!f.has(6))
                return false;
            const QString path = f.text(1);
            if (path.isEmpty() || !QFileInfo::exists(path))
                return true; // a picture whose file went away is left out
            std::array<int32_t, 4> p;
            for (int i = 0; i < 4; ++i) {
                const auto v = f.whole(2 + i);
                if (!v)
                    return false;
                p[i] = *v;
            }
            DrawPicture(dc, path, p[0], p[1], p[2], p[3]);
            return true;
        }
        return true; // an opcode this program does not know: skipped
    }

} // namespace

bool DrawStrItems(DrawContext& dc, QStringView drawList)
{
    // The font style is part of each text line; the caller's style is given back afterwards.
    const int style = dc.fontStyle;
    qsizetype from = 0;
    bool complete = true;
    for (;;) {
        const qsizetype end = drawList.indexOf(kDrawLineEnd, from);
        if (end < 0)
            break; // the piece after the last CR LF is never drawn: it may be a cut line
        const QStringView line = drawList.sliced(from, end - from);
        from = end + kDrawLineEnd.size();
        if (line.isEmpty())
            continue;
        // A curve recorded while thin curves were on is followed by its own thin twin; with thin
        // curves on the twin alone draws it, so it is not stroked twice.
        if (dc.thinCurves && line.startsWith(u"DB<p>")) {
            const QStringView rest = drawList.sliced(from);
            if (rest.startsWith(u"DB2<p>") && rest.sliced(3).startsWith(line.sliced(2))
                && rest.sliced(3 + line.size() - 2).startsWith(kDrawLineEnd))
                continue;
        }
        // A line that cannot be used ends the replay; what was drawn stays. Draw lists are a cache
        // the program wrote itself, so a damaged one only costs the rest of that record's drawing.
        if (!replayLine(dc, Fields(line))) {
            complete = false;
            break;
        }
    }
    dc.fontStyle = style;
    return complete;
}

} // namespace tunola
