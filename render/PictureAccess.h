#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Which picture files a drawing may read. A document names its pictures by path, and a document
// may come from anyone: a picture outside the program's picture folders and the document's own
// folder would carry a file of the reader's disk into what the score exports. Such pictures are
// drawn only once the user has agreed; until then they are left out or shown as a placeholder,
// and the ones met are remembered so that the caller can name them or ask.
namespace tunola {

// What happens to a picture outside the trusted folders.
enum class OutsidePictures {
    LeaveOut, // not drawn (exports, the command line)
    Placeholder, // a framed box where the picture would be (the page view while the user decides)
    Draw, // the user agreed
};

class PictureAccess {
public:
    enum class Verdict { Draw, Placeholder, LeaveOut };

    // Nothing trusted: every picture is outside and left out.
    PictureAccess() = default;
    // Trusts the folders "pic" and "wmf" of `programFolder` (with their subfolders) and the files
    // directly in `documentFolder` (empty for a document never saved).
    PictureAccess(const QString& programFolder, const QString& documentFolder, OutsidePictures outside);

    // Every picture drawn, wherever it lies: for tests and tools that draw files they made.
    static PictureAccess everything();

    OutsidePictures outside() const { return m_outside; }
    void setOutside(OutsidePictures o) { m_outside = o; }

    // Whether `path` lies in a trusted folder (symbolic links followed). A file that does not exist
    // is in none.
    bool trusted(const QString& path) const;
    // What to do with the picture at `path`; an outside picture that exists is remembered.
    Verdict verdict(const QString& path) const;
    // The outside pictures met since the last forgetMet(), in the order met, each once.
    const QStringList& outsideMet() const { return m_met; }
    void forgetMet() const { m_met.clear(); }

private:
    QStringList m_trees; // canonical folders whose whole tree is trusted
    QString m_folder; // canonical folder whose own files are trusted
    OutsidePictures m_outside = OutsidePictures::LeaveOut;
    bool m_everything = false;
    mutable QStringList m_met;
};

// The largest picture file read: far beyond any picture a score holds.
inline constexpr qint64 kMaxPictureFileBytes = 32 * 1024 * 1024;
// The largest picture decoded, in bytes of its pixels (about 8000 x 8000 at 32 bits).
inline constexpr int kMaxPictureDecodeMegabytes = 256;

// Reads a picture file: only a regular file (never a FIFO, device or folder, which could block the
// program or read without end) of at most kMaxPictureFileBytes, decoded within
// kMaxPictureDecodeMegabytes. A null image when it is none of that or cannot be decoded; `why`
// then gets a short reason.
QImage loadPictureFile(const QString& path, QString* why = nullptr);
// The pixel size of a picture file under the same rules, without decoding it; invalid when refused.
QSize pictureFileSize(const QString& path, QString* why = nullptr);

} // namespace tunola
