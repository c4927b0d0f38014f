#include "store/RecentFiles.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tunola {

namespace {

    // The lines of the file, without line ends; a path written in quotes loses them.
    QStringList fileEntries(const QString& iniPath)
    {
        QFile f(iniPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        const QString text = QString::fromUtf8(f.readAll());
        for (QString line : text.split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            line = line.trimmed();
            if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"'))
                line = line.mid(1, line.size() - 2);
            out << line;
        }
        // A final line end does not start another entry.
        if (!out.isEmpty() && out.last().isEmpty() && text.endsWith(u'\n'))
            out.removeLast();
        return out;
    }

} // namespace

QStringList readRecentFiles(const QString& iniPath)
{
    QStringList out;
    for (const QString& entry : fileEntries(iniPath)) {
        if (entry.isEmpty() || !QFileInfo(entry).isFile())
            continue;
        out << entry;
        if (out.size() == kRecentFilesKept)
            break;
    }
    return out;
}

bool SaveRecentFile(const QString& iniPath, const QStringList& openFiles, const QString& untitledText)
{
    QStringList paths;
    const auto add = [&paths](const QString& p) {
        if (paths.size() < kRecentFilesWritten && !paths.contains(p))
            paths << p;
    };
    for (qsizetype i = openFiles.size() - 1; i >= 0; --i) {
        if (openFiles[i] == untitledText || openFiles[i].isEmpty())
            break;
        add(openFiles[i]);
    }
    for (const QString& entry : fileEntries(iniPath)) {
        if (entry.isEmpty())
            break;
        add(entry);
    }
    QString text;
    for (int i = 0; i < kRecentFilesLines; ++i)
        text += paths.value(i) + u'\n';
    // Written whole or not at all: a crash while quitting must not leave half a list.
    QSaveFile out(iniPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    return out.commit();
}

QString recentCaption(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}

} // namespace tunola
