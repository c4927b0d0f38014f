#pragma once

// Reading back what the EMF writer wrote: the record list, and the external reader that every file
// we write must satisfy.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>
#include <vector>

namespace tunola::test {

struct EmfRecord {
    uint32_t type;
    QByteArray body; // without type and size
};

inline uint32_t u32At(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}
inline int32_t i32At(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<int32_t>(b.constData() + at);
}

// The records in file order; empty when a record size is out of place.
inline std::vector<EmfRecord> emfRecords(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    std::vector<EmfRecord> out;
    qsizetype at = 0;
    while (at + 8 <= data.size()) {
        const uint32_t type = u32At(data, at), size = u32At(data, at + 4);
        if (size < 8 || size % 4 != 0 || at + size > data.size())
            return {};
        out.push_back({ type, data.mid(at + 8, size - 8) });
        at += size;
    }
    if (at != data.size())
        return {};
    return out;
}

inline int countType(const std::vector<EmfRecord>& records, uint32_t type)
{
    int n = 0;
    for (const auto& r : records)
        n += r.type == type;
    return n;
}

// Runs the external EMF reader; returns the SVG it made, empty when it refused the file.
inline QByteArray emfToSvg(const QString& emf, const QString& svg)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("emf2svg-conv"));
    if (tool.isEmpty())
        return QByteArray("no-reader");
    QProcess p;
    p.start(tool, { QStringLiteral("-i"), emf, QStringLiteral("-o"), svg });
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QFile f(svg);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tunola::test
