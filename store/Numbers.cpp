#include "store/Numbers.h"

#include <algorithm>

namespace tunola {

namespace {

    QString formatSignificant(double v, int digits)
    {
        if (v == 0 || std::isnan(v))
            return QStringLiteral("0");
        QString s = QString::number(v, 'g', digits);
        // 'g' switches to an exponent for large/small magnitudes; keep plain decimals in the range
        // the stored coordinates and settings actually use.
        if (s.contains(u'e')) {
            const double a = std::fabs(v);
            if (a >= 1e-5 && a < 1e15) {
                const double r = s.toDouble(); // already cut to the wanted significant digits
                const int decimals
                    = std::max(0, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(r)))));
                s = QString::number(r, 'f', decimals);
                if (s.contains(u'.')) {
                    while (s.endsWith(u'0'))
                        s.chop(1);
                    if (s.endsWith(u'.'))
                        s.chop(1);
                }
            }
        }
        return s;
    }

} // namespace

QString formatReal(float v) { return formatSignificant(static_cast<double>(v), 7); }

QString formatNumber(double v) { return formatSignificant(v, 15); }

std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Nearly every stored number is a short whole one ("1300", "-2"): it is exact in a double, so
    // reading the digits directly gives what the general conversion below would, for a fraction of
    // its cost (a score text carries thousands of them).
    const qsizetype start = t.front() == u'-' ? 1 : 0;
    if (t.size() > start && t.size() - start <= 15) {
        qint64 whole = 0;
        qsizetype i = start;
        for (; i < t.size(); ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                break;
            whole = whole * 10 + (c - u'0');
        }
        if (i == t.size())
            return start ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    // Only plain decimal forms: QString::toDouble would also accept "inf" and "nan".
    for (QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' && c != u'e'
            && c != u'E')
            return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int32_t> parseWhole(const QString& text)
{
    const auto v = parseNumber(text);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r > 2147483647.0 || r < -2147483648.0)
        return std::nullopt;
    return static_cast<int32_t>(r);
}

} // namespace tunola
