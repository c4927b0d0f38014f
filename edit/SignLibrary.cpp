/*
 * Lists a folder's sign-group files, reads each into signs and picks the first readable group from
 * a start index. chooseSignGroup tries the groups in wrap-around order from `from`, reading each
 * through readSignGroup, which parses every non-blank line with parseSignLine, and collects the
 * names of files it could not read.
 */
#include "edit/SignLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace tunola {

QList<SignGroup> listSignGroups(const QString& folder)
{
    QList<SignGroup> out;
    // Unreadable files are listed too: choosing one says which file failed.
    const QFileInfoList all
        = QDir(folder).entryInfoList({ QStringLiteral("*.ini") }, QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo& f : all) {
        SignGroup g;
        g.name = f.completeBaseName();
        g.path = f.absoluteFilePath();
        const int cut = g.name.indexOf(u'_');
        // Example: "x_Abc.ini" gets name "x_Abc" and key "Abc"; with no underscore a fixed key is
        // used.
        g.key = cut < 0 ? QStringLiteral("unknow") : g.name.mid(cut + 1);
        out << g;
    }
    return out;
}

Sign parseSignLine(const QString& line)
{
    Sign s;
    s.line = line.trimmed();
    // Two commas are appended so fields[1] exists even when the line has none.
    const QStringList fields = (s.line + QStringLiteral(",,")).split(u',');
    // Example: "41+42,2" gives the characters U+0041 and U+0042 and kind 2.
    for (const QString& code : fields[0].split(u'+', Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint value = code.trimmed().toUInt(&ok, 16);
        // One bad code empties the whole sign; its kind stays 0 and its line is kept.
        if (!ok || value == 0 || value > 0x10FFFF) {
            s.chars.clear();
            return s;
        }
        s.chars += QString::fromUcs4(reinterpret_cast<const char32_t*>(&value), 1);
    }
    bool ok = false;
    s.kind = fields[1].trimmed().toInt(&ok);
    // A missing or non-numeric kind becomes -1, which signBrackets answers with no brackets.
    if (!ok)
        s.kind = -1;
    return s;
}

SignGroupRead readSignGroup(const QString& path)
{
    SignGroupRead r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return r;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        r.signs << parseSignLine(line);
    }
    // Read errors met during the loop also count, not only a failed open.
    r.ok = f.error() == QFileDevice::NoError;
    return r;
}

ChosenGroup chooseSignGroup(const QList<SignGroup>& groups, int from)
{
    ChosenGroup c;
    for (int i = 0; i < groups.size(); ++i) {
        // Wraps around: with 4 groups and from 2 the order is 2, 3, 0, 1; a negative start counts
        // as 0, and no groups gives index -1.
        const int at = (qMax(0, from) + i) % groups.size();
        SignGroupRead read = readSignGroup(groups[at].path);
        if (read.ok) {
            c.index = at;
            c.read = std::move(read);
            return c;
        }
        c.skipped << QFileInfo(groups[at].path).fileName();
    }
    return c;
}

SignBrackets signBrackets(int kind)
{
    switch (kind) {
    case 1:
        return { QString(QChar(192)), QString(QChar(193)) };
    case 2:
        return { QStringLiteral("!"), QStringLiteral("@") };
    case 3:
        return { QStringLiteral("#"), QStringLiteral("$") };
    default:
        return {};
    }
}

} // namespace tunola
