#include "edit/LineTools.h"

#include "render/Marks.h"
#include "render/NoteSyntax.h"

#include <QStringList>

namespace tunola {

namespace {

    // Notation characters that belong to a neighbouring note rather than being notes; a space is in the
    // list but still counts as a note when the first note is chosen.
    const QString& attachedChars()
    {
        static const QString s = QStringLiteral("<> as!@#$%^&;|");
        return s;
    }

    bool isNotation(QChar c) { return syntax::notationChars().contains(c); }
    bool isAttached(QChar c) { return attachedChars().contains(c); }

    struct Chosen {
        int a = -1; // first note: a space or a character that is not attached
        int b = -1; // last notation character
        int c = -1; // the notation character before b
    };

    Chosen chooseNotes(const QString& t)
    {
        Chosen r;
        int previous = -1;
        for (int j = 0; j < t.size(); ++j) {
            if (!isNotation(t[j]))
                continue;
            if (r.a < 0 && (t[j] == u' ' || !isAttached(t[j])))
                r.a = j;
            r.c = previous;
            r.b = j;
            previous = j;
        }
        return r;
    }

    QString dropChars(const QString& t, const QString& set)
    {
        QString out;
        out.reserve(t.size());
        for (QChar ch : t)
            if (!set.contains(ch))
                out += ch;
        return out;
    }

    // m holds at least four marks; `opening` replaces m[0] + extra at the first note when given, and
    // then a single note gets the opening mark too.
    QString wrap(const QString& t, const QString& m, const QString& extra, const QString& opening)
    {
        const Chosen n = chooseNotes(t);
        if (n.a < 0)
            return t;
        const bool tuplet = !opening.isEmpty();
        QString out;
        out.reserve(t.size() * 2);
        for (int j = 0; j < t.size(); ++j) {
            const QChar ch = t[j];
            if (j < n.a || !isNotation(ch)) {
                out += ch;
                continue;
            }
            QString mark;
            if (j == n.a && (tuplet || n.a != n.b || m[2] == m[3]))
                mark = tuplet ? opening : m[0] + extra;
            else if (j == n.b)
                mark = m[3];
            else
                mark = (j == n.c && isAttached(ch)) ? m[2] : m[1];
            // A closing mark kept before the first note may be the very mark written there (a
            // single note wrapped again): once is enough.
            if (!out.endsWith(mark))
                out += mark;
            out += ch;
        }
        return out;
    }

} // namespace

QString endingMarksComplete() { return QStringLiteral("rtuy`~U"); }
QString endingMarksLeft() { return QStringLiteral("rttt`~U"); }

QString lines(const QString& selected, const QString& marks, const QString& extra)
{
    if (marks.size() < 4)
        return selected;
    // Marks of the set go, except the closing marks standing before the first note: they end a
    // line that began earlier.
    QString clean;
    bool seenNotation = false;
    for (QChar ch : selected) {
        seenNotation = seenNotation || isNotation(ch);
        const bool keep = !marks.contains(ch) || (!seenNotation && (ch == u'y' || ch == u'V' || ch == u'R'));
        if (keep)
            clean += ch;
    }
    return wrap(clean, marks, extra, {});
}

QString lines3(const QString& selected)
{
    static const QString nested = QStringLiteral("dfghjkGHKZXCV!@#$");
    bool second = false;
    for (QChar ch : selected)
        second = second || nested.contains(ch);
    const QString set = second ? QStringLiteral("QWERθY") : QStringLiteral("ZXCVTY");
    return wrap(dropChars(selected, set), set, {}, second ? QStringLiteral("θ") : QStringLiteral("T"));
}

QString clines(const QString& selected, const QString& set) { return dropChars(selected, set); }

QString clines3(const QString& selected) { return dropChars(selected, QStringLiteral("ZXTYCVθQWERTY")); }

QString BHYY(const QString& selected, bool add, const QString& marks)
{
    QString t = dropChars(selected, marks);
    if (!add || marks.size() < 2)
        return t;
    int last = -1;
    bool hasNote = false;
    for (int j = 0; j < t.size(); ++j) {
        if (!isNotation(t[j]))
            continue;
        last = j;
        hasNote = hasNote || t[j] == u' ' || !isAttached(t[j]);
    }
    if (!hasNote)
        return t;
    t.insert(last + 1, marks[1]);
    t.prepend(marks[0]);
    return t;
}

QString BHxian(const QString& selected, bool add) { return BHYY(selected, add, QStringLiteral("qw")); }

QString setCFF(const QString& exp, int bracket)
{
    constexpr int kLabels = 21;
    QStringList items = (exp.isEmpty() ? QStringLiteral("0,") : exp).split(u',');
    while (items.size() < 4)
        items << QString();
    QStringList labels = items[3].split(u';');
    while (labels.size() < kLabels)
        labels << QString();
    if (bracket >= 1 && bracket <= labels.size())
        labels.removeAt(bracket - 1);
    while (labels.size() < kLabels)
        labels << QString();
    while (labels.size() > kLabels && labels.back().isEmpty())
        labels.removeLast();
    items[3] = labels.join(u';');
    return items.join(u',');
}

QString placeSectionLabel(const QString& exp, int index, const QString& text, bool newBracket)
{
    constexpr int kLabels = 21;
    if (index < 0 || index >= kLabels)
        return exp;
    QString base = exp;
    if (newBracket) {
        QStringList items = (exp.isEmpty() ? QStringLiteral("0,") : exp).split(u',');
        while (items.size() < 4)
            items << QString();
        QStringList labels = items[3].split(u';');
        while (labels.size() < kLabels)
            labels << QString();
        labels.insert(index, QString());
        while (labels.size() > kLabels)
            labels.removeLast();
        items[3] = labels.join(u';');
        base = items.join(u',');
    }
    return storeSectionLabel(base, index, text);
}

QString timeSignatureGlyphs(int numerator, int denominator)
{
    static const QString tops = QStringLiteral("ΖΗΙΚΜΝΟΡΥΧΨΩ");
    QChar bottom;
    switch (denominator) {
    case 2:
        bottom = u'Α';
        break;
    case 4:
        bottom = u'Β';
        break;
    case 8:
        bottom = u'Δ';
        break;
    case 16:
        bottom = u'Ε';
        break;
    default:
        return {};
    }
    if (numerator < 1 || numerator > tops.size())
        return {};
    return QString(tops[numerator - 1]) + bottom;
}

} // namespace tunola
