#include "render/PictureAccess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tunola {

namespace {

    QString canonicalFolder(const QString& folder)
    {
        if (folder.isEmpty())
            return {};
        return QFileInfo(folder).canonicalFilePath();
    }

    // The bytes of a picture file, read only when it is a regular file within the cap. The file is
    // opened without blocking and checked through the open descriptor, so a FIFO put in its place
    // between a check and the read cannot stall the program.
    std::optional<QByteArray> readPictureBytes(const QString& path, QString* why)
    {
        const auto refuse = [why](const QString& reason) -> std::optional<QByteArray> {
            if (why)
                *why = reason;
            return std::nullopt;
        };
        if (path.isEmpty())
            return refuse(QStringLiteral("no file named"));
#ifdef Q_OS_UNIX
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return refuse(QStringLiteral("cannot be opened"));
        struct stat st { };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return refuse(QStringLiteral("is not a regular file"));
        }
        if (st.st_size > kMaxPictureFileBytes) {
            ::close(fd);
            return refuse(QStringLiteral("is larger than %1 MB").arg(kMaxPictureFileBytes >> 20));
        }
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return refuse(QStringLiteral("cannot be opened"));
        }
#else
        const QFileInfo info(path);
        if (!info.isFile())
            return refuse(QStringLiteral("is not a regular file"));
        if (info.size() > kMaxPictureFileBytes)
            return refuse(QStringLiteral("is larger than %1 MB").arg(kMaxPictureFileBytes >> 20));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("cannot be opened"));
#endif
        // The cap holds even if the file grows after the check.
        QByteArray bytes = file.read(kMaxPictureFileBytes + 1);
        if (bytes.size() > kMaxPictureFileBytes)
            return refuse(QStringLiteral("is larger than %1 MB").arg(kMaxPictureFileBytes >> 20));
        return bytes;
    }

    bool inside(const QString& canonicalPath, const QString& folder)
    {
        return !folder.isEmpty() && canonicalPath.startsWith(folder + u'/');
    }

} // namespace

PictureAccess::PictureAccess(
    const QString& programFolder, const QString& documentFolder, OutsidePictures outside)
    : m_outside(outside)
{
    if (!programFolder.isEmpty()) {
        for (const char* sub : { "pic", "wmf" }) {
            const QString c = canonicalFolder(QDir(programFolder).filePath(QLatin1String(sub)));
            if (!c.isEmpty())
                m_trees << c;
        }
    }
    m_folder = canonicalFolder(documentFolder);
}

PictureAccess PictureAccess::everything()
{
    PictureAccess a;
    a.m_everything = true;
    a.m_outside = OutsidePictures::Draw;
    return a;
}

bool PictureAccess::trusted(const QString& path) const
{
    const QString c = QFileInfo(path).canonicalFilePath();
    if (c.isEmpty())
        return false;
    for (const QString& tree : m_trees) {
        if (inside(c, tree))
            return true;
    }
    // Only the document's own files, not its subfolders: a score kept in the home folder must not
    // make the whole home folder trusted.
    return !m_folder.isEmpty() && QFileInfo(c).absolutePath() == m_folder;
}

PictureAccess::Verdict PictureAccess::verdict(const QString& path) const
{
    if (m_everything || trusted(path))
        return Verdict::Draw;
    // A file that is not there cannot be read; there is nothing to ask about.
    if (!QFileInfo::exists(path))
        return Verdict::LeaveOut;
    if (!m_met.contains(path))
        m_met << path;
    switch (m_outside) {
    case OutsidePictures::Draw:
        return Verdict::Draw;
    case OutsidePictures::Placeholder:
        return Verdict::Placeholder;
    case OutsidePictures::LeaveOut:
        break;
    }
    return Verdict::LeaveOut;
}

QImage loadPictureFile(const QString& path, QString* why)
{
    std::optional<QByteArray> bytes = readPictureBytes(path, why);
    if (!bytes)
        return {};
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kMaxPictureDecodeMegabytes);
    QImage image = reader.read();
    if (image.isNull() && why)
        *why = QStringLiteral("cannot be decoded: ") + reader.errorString();
    return image;
}

QSize pictureFileSize(const QString& path, QString* why)
{
    std::optional<QByteArray> bytes = readPictureBytes(path, why);
    if (!bytes)
        return {};
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kMaxPictureDecodeMegabytes);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || !reader.canRead()) {
        if (why)
            *why = QStringLiteral("cannot be decoded");
        return {};
    }
    return size;
}

} // namespace tunola
