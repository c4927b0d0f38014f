/*
 * Loads the unpacking module on first use, resolves its one entry point and checks its interface
 * version before any archive is passed to it. load() keeps the resolved function in m_read, so
 * later calls return at once. unpack() calls load() first, then forwards the archive and turns a
 * refusal into error text.
 */
#include "music/MxlModule.h"

#include <QCoreApplication>
#include <QDir>

namespace tunola {

namespace {
    QString cannotRead(const QString& why)
    {
        return QStringLiteral("compressed MusicXML (.mxl) cannot be read: ") + why;
    }
} // namespace

// QLibrary adds the platform's own prefix and suffix to this bare name when it loads.
MxlModule::MxlModule(const QString& folder)
    : m_library(QDir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder)
                    .filePath(QStringLiteral("tunola-mxl")))
{
}

bool MxlModule::load()
{
    if (m_read)
        return true;
    if (!m_library.load()) {
        m_error = cannotRead(m_library.errorString());
        return false;
    }
    const auto read = reinterpret_cast<ReadMxl>(m_library.resolve("tunolaReadMxl"));
    if (!read) {
        m_error
            = cannotRead(QStringLiteral("%1 is not the program's MusicXML module").arg(m_library.fileName()));
        return false;
    }
    // Asked with no archive, a module of this interface refuses (0); one of another build answers -1
    // before it looks at anything else.
    if (read(kInterfaceVersion, nullptr, nullptr, nullptr) < 0) {
        m_error = cannotRead(QStringLiteral("the module %1 belongs to another version of the program")
                                 .arg(m_library.fileName()));
        return false;
    }
    // m_read is set only once the version check passes, so a failed load is tried again on the
    // next call.
    m_read = read;
    m_error.clear();
    return true;
}

std::optional<QByteArray> MxlModule::unpack(const QByteArray& zip, QString& error)
{
    if (!load()) {
        error = m_error;
        return std::nullopt;
    }
    QByteArray xml;
    QString why;
    if (m_read(kInterfaceVersion, &zip, &xml, &why) != 1) {
        // A refusal that gives no reason still gets a message.
        error = why.isEmpty() ? QStringLiteral("the archive cannot be read") : why;
        return std::nullopt;
    }
    return xml;
}

} // namespace tunola
