#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <optional>

namespace tunola {

// A compressed ".mxl" score is a zip archive. libzip and the libraries it brings (TLS, hashing,
// bzip2, xz, zstd) would be mapped and relocated on every start of the program, for every export and
// every `--version`, though few starts ever read such a file. The unpacking lives in the module
// "tunola-mxl" beside the program instead, loaded when the first compressed score is read; a plain
// ".musicxml" never loads it.
//
// The module exports one C function, `tunolaReadMxl(version, zip, xml, error)`: -1 when `version` is
// not its interface version, 1 with the score text in `xml`, 0 with the reason in `error`.
class MxlModule {
public:
    static constexpr int kInterfaceVersion = 1;

    // `folder` holds the module: the program folder. Empty means the folder of the running program.
    explicit MxlModule(const QString& folder);

    // Loads the module if that has not happened in this process yet and checks that it speaks this
    // interface. False when it is missing, broken or from another build; error() then says why.
    bool load();
    QString error() const { return m_error; }

    // The score text inside a compressed file (see unpackMxl). Nullopt with `error` saying why: the
    // archive was refused, or the module could not be loaded (then also error()).
    std::optional<QByteArray> unpack(const QByteArray& zip, QString& error);

private:
    using ReadMxl = int (*)(int version, const QByteArray* zip, QByteArray* xml, QString* error);

    QLibrary m_library;
    ReadMxl m_read = nullptr;
    QString m_error;
};

// The unpacking itself, built only into the module (and the fuzzer, which calls it directly): the
// program reaches it through MxlModule.
//
// The score text of a compressed MusicXML file: the root file that "META-INF/container.xml" names,
// or, without one, the only ".musicxml"/".xml" member outside META-INF. Nothing is written to disk.
// Refuses (nullopt, `error` says why) archives larger than kMaxMusicXmlFile, damaged or encrypted
// ones, ones that hold too many entries, name a member with an absolute path or one that climbs out
// of the archive, or whose score unpacks to more than kMaxMusicXmlText (checked while unpacking,
// whatever the archive says).
std::optional<QByteArray> unpackMxl(const QByteArray& zip, QString& error);

} // namespace tunola
