#pragma once

#include <QString>

// The score text: a whole document (header and records) as a run of pieces TAG(value)= .
namespace tunola {

class Document;

// One piece: cmd, "(", value, ")=".
QString CMDTXT(const QString& cmd, const QString& value);

// The whole document as score text: the header pieces, then every record in ascending y (ties in
// record-number order). Fields holding no value produce no piece; record numbers and draw caches are
// not written. NAME, COPYRIGHT and DATAP are percent-encoded (DATAP after writing "%" as "BFH");
// "+", "%" and ")=" inside them are escaped so that they come back unchanged.
QString DBtoTXT(Document& doc);

struct ImportResult {
    bool ok = true; // false: a value could not be converted; the import stopped there
    QString message; // why it stopped, or a note about an incomplete last piece
    int recordsAdded = 0; // records added (they stay even when the import stopped)
    bool headerWritten = false;
    bool incompleteTail = false; // the text ended inside a piece, which was dropped
};

// Imports a score text into `doc`, adding records to those it holds. Normal mode writes the header
// from the header pieces at the end (and reloads the document settings); template mode leaves the
// header alone and adds only records whose P is greater than 0, each on doc.CurPage. Pieces a record
// lacks inherit the previous record's values. A value that cannot be converted to its number type
// stops the import: records added before it stay, the header is not written.
ImportResult TXTToDB(Document& doc, const QString& text, bool isTemplate);

// The largest score text read: a score of a hundred thousand records as text is a fraction of it.
inline constexpr qint64 kMaxScoreTextBytes = qint64(128) << 20;

// The text of a score text file: UTF-8 (a byte-order mark dropped), or UTF-16 in either byte order
// when it starts with its byte-order mark or its first characters are ASCII written in UTF-16, as
// some editors save. `encoding` receives "UTF-8" or "UTF-16".
QString scoreTextFromBytes(const QByteArray& bytes, QString* encoding = nullptr);

// True when `text` starts like a score text (an upper-case tag, "(", and a piece end ")="), after
// an optional byte-order mark.
bool looksLikeScoreText(const QString& text);

} // namespace tunola
