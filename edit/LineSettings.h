#pragma once

#include "edit/EditContext.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The per-voice settings of notation lines ("LineSetting"): four lists of `exp` carry one entry per
// voice, separated by "|": item 4 the font size (empty: the record's own), 6 the line title, 7 "1"
// when the voice's bar lines stand apart from the voice above, 8 how the voice is shown ("JianPu",
// "WuXianPu" staff, "ShuJianPu" written vertically; empty reads "JianPu"); item 9 the clef of a staff
// voice.
namespace tunola {

class Document;

// A line title entry: text, font, size, "TTShow"/"TTHide", bold "1", italic "1", joined by "\".
struct LineTitle {
    QString text = QStringLiteral("..");
    QString font;
    QString size = QStringLiteral("10");
    bool shown = false;
    bool bold = false;
    bool italic = false;

    // Reads an entry; missing fields take the defaults (`interfaceFont` for the font).
    static LineTitle read(const QString& entry, const QString& interfaceFont);
    // The six fields joined by "\" (no trailing separator).
    QString entry() const;
};

// A title text must not break the separators of the lists it lives in ("\" fields, "|" voices,
// "," items): they become their full-width forms.
QString safeTitleText(const QString& text);

struct VoiceSettings {
    QString fontSize; // empty: the record's own size
    QString title; // the stored entry, unchanged until one of its fields is changed
    QString barApart; // "1": bar lines apart
    QString display; // "JianPu", "WuXianPu", "ShuJianPu"; empty reads "JianPu"
    QString clef; // of a staff voice: "treble", "treble8", "bass", "alto", "tenor"; empty: chosen by its notes

    QString displayKind() const { return display.isEmpty() ? QStringLiteral("JianPu") : display; }
};

// The window's working copy, built from the first selected record.
struct LineSettingsModel {
    QStringList items; // `exp` items 0..9 as read
    std::vector<VoiceSettings> voices;

    static LineSettingsModel fromRecord(const Record& r);
    // The `exp` OK writes: items 0 to 3 and 5 as read, 4, 6, 7 and 8 from the voices, each entry
    // followed by "|"; item 9 (the staff clefs) only when a voice has one or the line had the item.
    QString exp() const;

    // The changes of the controls, applied to each of `rows`.
    void setFontSize(const QList<int>& rows, const QString& size); // empty: the record's own
    void setTitleField(
        const QList<int>& rows, const QString& interfaceFont, const std::function<void(LineTitle&)>& change);
    void setBarApart(const QList<int>& rows, bool apart);
    void setDisplay(const QList<int>& rows, const QString& kind);
    void setClef(const QList<int>& rows, const QString& clef); // empty: automatic
};

// Column 2 of the voice list: text, font, size, shown or hidden, then bold and italic when on, with
// the captions translated by `tr`.
QString titleSummary(
    const QString& entry, const QString& interfaceFont, const std::function<QString(const QString&)>& tr);

// Number of voices of a notation text: one plus its line breaks after the first character.
int voiceCount(const QString& datap);

// OK: one snapshot, `exp` written to every selected notation line (other records keep theirs),
// every draw list emptied (the page is drawn afresh).
EditResult applyLineSettings(Document& doc, EditContext& ctx, const QString& exp);

} // namespace tunola
