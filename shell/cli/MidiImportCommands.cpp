/*
 * Builds a document from a MIDI file, and shifts every note of a document by a number of
 * semitones. importMidi checks the time signature, reads all tracks, marks the chosen ones,
 * creates and opens the new document, registers the program's notation fonts once, and then lays
 * the chosen tracks out. transposeAll names each record the transposition refused, together with
 * its page.
 */
#include "shell/cli/MidiImportCommands.h"

#include "music/MidiImport.h"
#include "music/MidiScore.h"
#include "music/TransposeRecords.h"
#include "shell/core/FontFile.h"
#include "store/Document.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace tunola::cli {

namespace {

    // Accepts "N/D" with one or two digits on each side, blanks around it allowed: " 6/8 " sets 6
    // beats of 8ths, while "3/5" and "13/4" are refused. Empty text keeps the settings' starting
    // values.
    bool parseTime(const QString& time, MidiImportSettings& s)
    {
        if (time.isEmpty())
            return true;
        static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
        const QRegularExpressionMatch m = form.match(time.trimmed());
        if (!m.hasMatch())
            return false;
        const int n = m.captured(1).toInt();
        const int d = m.captured(2).toInt();
        if (n < 1 || n > 12 || (d != 2 && d != 4 && d != 8 && d != 16))
            return false;
        s.beats = n;
        s.beatNote = d;
        return true;
    }

} // namespace

bool importMidi(Document& doc, const QByteArray& file, const QString& tracks, const QString& time,
    QString& error, QStringList* warnings)
{
    MidiImportSettings settings;
    if (!parseTime(time, settings)) {
        error = QStringLiteral("--time needs a time signature such as 3/4 (1-12 beats of 2, 4, 8 or 16)");
        return false;
    }
    MidiReadReport report;
    std::optional<std::vector<MidiTrackText>> read = ReadMidiFile(file, settings, &report);
    if (!read) {
        error = QStringLiteral("the MIDI file cannot be read: ") + report.refusal;
        return false;
    }
    // Read warnings are passed on only when the caller asked for them.
    if (warnings)
        *warnings << report.warnings;
    // With no --tracks given, the track that preferredMidiTrack picks is marked.
    if (tracks.trimmed().isEmpty()) {
        (*read)[preferredMidiTrack(*read)].chosen = true;
    } else {
        for (const QString& part : tracks.split(u',')) {
            bool ok = false;
            const int n = part.trimmed().toInt(&ok);
            // Counted from 1, so "1,3" marks entries 0 and 2. A repeated number marks the same
            // track again, and one bad part such as "0" or "x" refuses the whole list.
            if (!ok || n < 1 || n > int(read->size())) {
                error = QStringLiteral("--tracks: the file has tracks 1 to %1").arg(read->size());
                return false;
            }
            (*read)[n - 1].chosen = true;
        }
    }
    const StoreResult created = doc.createNew();
    // Either step failing ends the import. The store's own message is used when creation failed;
    // otherwise a fixed one is.
    if (!created || !doc.loaddata()) {
        error = created.ok ? QStringLiteral("cannot open the new document") : created.message;
        return false;
    }
    // Lines are filled by the width of the notes, in the notation font of the program.
    static const bool fontsLoaded = [] {
        // Runs only once per process, through the static initialiser, the first time an import
        // gets this far.
        registerProgramFonts(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Fonts")));
        return true;
    }();
    Q_UNUSED(fontsLoaded);
    LoadMidiStr(doc, *read, MidiScoreLayout {});
    return true;
}

void transposeAll(Document& doc, int semitones, QTextStream& err)
{
    EntryState entry;
    const TransposeOutcome outcome = transposeRecords(doc, allNoteRecords(doc), semitones, 0, entry);
    for (int bh : outcome.refused) {
        // moveto makes the refused record current so its "p" field can be read; the page is shown
        // counted from 1. The document is left on the last refused record.
        doc.moveto(bh);
        err << "tunola: record " << bh << " on page " << doc.tempdata().fieldInt(QStringLiteral("p")) + 1
            << " left as it was: a note would leave the range that can be written\n";
    }
    err.flush();
}

} // namespace tunola::cli
