#pragma once

#include "edit/EditContext.h"
#include "store/Record.h"

#include <QString>

// Copy, paste and voice copy of records. The copy buffer is one text for the whole program (every
// open document copies into and pastes from the same one): pieces TAG(value)= as in the score text,
// one record after another, each ended by its DATAP piece. Values are escaped as the score text
// escapes raw values, so that any text, ")=" included, pastes back exactly.
namespace tunola {

class Document;

// The program's copy buffer. The window owns one and hands it to the commands.
struct CopyBuffer {
    QString text;
    bool isEmpty() const { return text.isEmpty(); }
};

// `RecToTxt`: one record as buffer text.
QString RecToTxt(const Record& r);

// `CopySelData`: the selected records, in selection order, replace the buffer. Records that cannot
// be read are passed over. ok false when nothing was selected.
EditResult CopySelData(Document& doc, EditContext& ctx, CopyBuffer& buffer);

// `GetSHengBu`: the chosen voices (lines of `datap`) of a record, joined by CR LF, in the order the
// list names them; `newBak` receives the record's tag with its voice characters chosen likewise.
// Runs of digits are voice numbers, anything else separates them; voices 1 to 20 that exist and are
// not empty count.
QString GetSHengBu(const Record& r, const QString& voices, QString* newBak);

// Voice copy ("VoiceCopy"): the chosen voices of every selected record replace the buffer; records
// holding none of them are left out.
EditResult voiceCopy(Document& doc, EditContext& ctx, CopyBuffer& buffer, const QString& voices);

// Paste: one undo snapshot, then every record of `text` is made on the page shown, moved down by the
// offset that puts the first record copied from this page number at the last pointer press. Pasted
// groups get fresh identities and own only the pasted members; other records keep none. The new
// records become the selection. A piece that cannot be read stops the paste ("Err_PasteTooMuch");
// what was made before stays.
EditResult pasteRecords(Document& doc, EditContext& ctx, const QString& text);

} // namespace tunola
