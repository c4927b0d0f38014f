// The exported entry point of the MusicXML module (see MxlModule.h): unpacking compressed scores with
// libzip. Built only into the module, and into the fuzzer, which calls unpackMxl directly.

#include "music/MusicXmlContainer.h"
#include "music/MxlModule.h"

#include <QXmlStreamReader>
#include <zip.h>

#include <memory>
#include <new>
#include <vector>

namespace tunola {

namespace {

    // A member name that would land outside a folder it was unpacked into, were anyone to unpack it.
    bool unsafeMemberName(const QString& name)
    {
        if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
            return true;
        if (name.size() >= 2 && name[1] == u':')
            return true; // a drive letter
        const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
        return parts.contains(QStringLiteral(".."));
    }

    struct ArchiveCloser {
        void operator()(zip_t* z) const { zip_discard(z); }
    };
    using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

    // Reads one member, never more than `limit` bytes whatever its header declares.
    std::optional<QByteArray> readMember(zip_t* z, zip_int64_t index, qint64 limit, QString& error)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(index), 0, &st) != 0) {
            error = QStringLiteral("the archive is damaged");
            return std::nullopt;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            error = QStringLiteral("the archive is encrypted");
            return std::nullopt;
        }
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit)) {
            error = QStringLiteral("the score in the archive unpacks to more than %1 MB").arg(limit >> 20);
            return std::nullopt;
        }
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(index), 0);
        if (!f) {
            error = QStringLiteral("the archive is damaged");
            return std::nullopt;
        }
        QByteArray out;
        char buffer[64 * 1024];
        while (true) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                zip_fclose(f);
                error = QStringLiteral("the archive is damaged");
                return std::nullopt;
            }
            if (n == 0)
                break;
            // A bomb may declare a small size and unpack to gigabytes: count what really comes out.
            if (out.size() + n > limit) {
                zip_fclose(f);
                error
                    = QStringLiteral("the score in the archive unpacks to more than %1 MB").arg(limit >> 20);
                return std::nullopt;
            }
            out.append(buffer, qsizetype(n));
        }
        zip_fclose(f);
        return out;
    }

    // The first root file that "META-INF/container.xml" names; empty when there is none.
    QString rootFileOf(const QByteArray& container)
    {
        QXmlStreamReader xml(container);
        xml.setNamespaceProcessing(false);
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
                return {}; // nothing of that kind belongs in a container file
            if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("rootfile")) {
                const QString type = xml.attributes().value(QStringLiteral("media-type")).toString();
                if (type.isEmpty() || type.contains(QLatin1String("musicxml")))
                    return xml.attributes().value(QStringLiteral("full-path")).toString();
            }
        }
        return {};
    }

} // namespace

std::optional<QByteArray> unpackMxl(const QByteArray& bytes, QString& error)
{
    if (bytes.size() > kMaxMusicXmlFile) {
        error = QStringLiteral("the file is larger than %1 MB").arg(kMaxMusicXmlFile >> 20);
        return std::nullopt;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    if (!source) {
        zip_error_fini(&zerr);
        error = QStringLiteral("the archive cannot be read");
        return std::nullopt;
    }
    Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    zip_error_fini(&zerr);
    if (!archive) {
        zip_source_free(source);
        error = QStringLiteral("the file is not a readable zip archive");
        return std::nullopt;
    }
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries <= 0 || entries > kMaxMxlEntries) {
        error = entries <= 0 ? QStringLiteral("the archive is empty")
                             : QStringLiteral("the archive holds more than %1 files").arg(kMaxMxlEntries);
        return std::nullopt;
    }
    zip_int64_t containerIndex = -1;
    std::vector<zip_int64_t> scores;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            error = QStringLiteral("the archive is damaged");
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(raw);
        if (unsafeMemberName(name)) {
            error
                = QStringLiteral("the archive holds a file outside its own folders (%1)").arg(name.left(80));
            return std::nullopt;
        }
        if (name == QLatin1String("META-INF/container.xml"))
            containerIndex = i;
        else if (!name.startsWith(QLatin1String("META-INF/"))
            && (name.endsWith(QLatin1String(".musicxml"), Qt::CaseInsensitive)
                || name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)))
            scores.push_back(i);
    }
    zip_int64_t scoreIndex = -1;
    if (containerIndex >= 0) {
        const std::optional<QByteArray> container
            = readMember(archive.get(), containerIndex, 1024 * 1024, error);
        if (!container)
            return std::nullopt;
        const QString root = rootFileOf(*container);
        if (root.isEmpty() || unsafeMemberName(root)) {
            error = QStringLiteral("the archive does not say which file is the score");
            return std::nullopt;
        }
        scoreIndex = zip_name_locate(archive.get(), root.toUtf8().constData(), 0);
        if (scoreIndex < 0) {
            error = QStringLiteral("the score %1 named by the archive is missing").arg(root.left(80));
            return std::nullopt;
        }
    } else if (scores.size() == 1) {
        scoreIndex = scores.front();
    } else {
        error = QStringLiteral("the archive does not say which file is the score");
        return std::nullopt;
    }
    return readMember(archive.get(), scoreIndex, kMaxMusicXmlText, error);
}

} // namespace tunola

// 1 with the score text in `xml`, 0 refused (`error` says why), -1 another interface version. The
// version is checked first, so the program may ask with null pointers to learn whether it matches.
extern "C" Q_DECL_EXPORT int tunolaReadMxl(
    int version, const QByteArray* zip, QByteArray* xml, QString* error)
{
    if (version != tunola::MxlModule::kInterfaceVersion)
        return -1;
    if (!zip || !xml || !error)
        return 0;
    // Nothing thrown crosses into the program through this C entry point.
    try {
        std::optional<QByteArray> text = tunola::unpackMxl(*zip, *error);
        if (!text)
            return 0;
        *xml = std::move(*text);
        return 1;
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("there is not enough memory to unpack the score");
        return 0;
    }
}
