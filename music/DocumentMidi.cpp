/*
 * Connects a Document to a ScoreToMidi conversion for three runs: exporting a MIDI file, preparing
 * playback of the whole score and preparing playback of a selection. Each run refuses to start
 * while a conversion is running, then loads the play key and track rows from the document's
 * database. The two whole-score runs lend layout slot positions through LayoutForRun for the
 * length of the call. The playback runs write the cursor file "pos.x" and the MIDI file "data.tmp"
 * in the work folder and return their paths and tempo in PlaybackFiles.
 */
#include "music/DocumentMidi.h"

#include "music/LayoutSlotPositions.h"
#include "render/DrawContext.h"
#include "render/TimeWalk.h"
#include "store/ClsDB.h"
#include "store/Document.h"

#include <QDir>
#include <QFile>

namespace tunola {

namespace {

    // A second run while one is going on does nothing and shows nothing.
    const QString kBusy;

    // Lends the conversion the line layout's slot positions for one run when it has none of its
    // own, so a tempo sign falls on the same note however the score is exported or played.
    class LayoutForRun {
    public:
        // lent is true only when the conversion had no slot positions; only then are positions
        // computed from the document's settings and set.
        LayoutForRun(Document& doc, ScoreToMidi& conversion)
            : conv(conversion)
            , lent(!conversion.hasSlotPositions())
        {
            if (!lent)
                return;
            dc.settings = doc.settings();
            conv.setSlotPositions(layoutSlotPositions(dc));
        }
        // Clears only positions this object lent, so positions the conversion already had survive,
        // and lent ones are cleared on every return path.
        ~LayoutForRun()
        {
            if (lent)
                conv.setSlotPositions({});
        }
        LayoutForRun(const LayoutForRun&) = delete;
        LayoutForRun& operator=(const LayoutForRun&) = delete;

    private:
        ScoreToMidi& conv;
        bool lent;
        DrawContext dc;
    };

    PlaybackFiles writePlayback(const ScoreToMidi& conversion, QFile& cursor, const QString& workFolder)
    {
        PlaybackFiles files;
        files.cursorPath = cursor.fileName();
        // Integer division counts only whole records, so a partial record at the end is not
        // counted.
        files.cursorRecords = cursor.size() / kCursorRecordSize;
        files.tempo = conversion.song().tempo;
        files.tempoChanges = conversion.song().tempoChanges;
        // The cursor file is closed before the MIDI file is written.
        cursor.close();
        files.midiPath = QDir(workFolder).filePath(QStringLiteral("data.tmp"));
        const MidiWriteResult written = WriteMidiFile(files.midiPath, conversion.song());
        // ok reports only the MIDI write.
        files.ok = written.ok;
        files.errorKey = written.errorKey;
        return files;
    }

    bool openCursorFile(QFile& cursor, const QString& workFolder)
    {
        cursor.setFileName(QDir(workFolder).filePath(QStringLiteral("pos.x")));
        // Truncate empties a pos.x left from an earlier run, so no old records remain.
        return cursor.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

} // namespace

PlayKey loadPlayKey(clsDB& db)
{
    // With no header row the play key is built from key 0, speed 0 and no speed glyph.
    if (!db.select(Selection::header()) || db.isEOF())
        return loadPlayKey(0, 0, {});
    return loadPlayKey(db.fieldInt(QStringLiteral("diao")), db.fieldInt(QStringLiteral("speed")),
        speedGlyphOf(db.fieldText(QStringLiteral("name"))));
}

std::vector<TractRow> loadTractRows(clsDB& db)
{
    std::vector<TractRow> rows;
    if (!db.select(Selection::tracks()))
        return rows;
    for (; !db.isEOF(); db.MoveNext()) {
        rows.push_back({ db.fieldInt(QStringLiteral("t")), db.fieldText(QStringLiteral("n")),
            db.fieldInt(QStringLiteral("q")) });
    }
    return rows;
}

ScorePages documentPages(Document& doc)
{
    ScorePages pages;
    pages.count = doc.pageCount();
    // The lambda keeps a reference to doc, so it must not outlive the document; each call selects
    // the page again in memdata, which moves that database's current row.
    pages.records = [&doc](int page) {
        std::vector<Record> records;
        clsDB& db = doc.memdata();
        if (!db.select(Selection::page(page)))
            return records;
        for (; !db.isEOF(); db.MoveNext())
            records.push_back(db.current());
        return records;
    };
    return pages;
}

MidiWriteResult exportMidiFile(Document& doc, ScoreToMidi& conversion, const QString& path)
{
    if (conversion.running())
        return { false, kBusy, QStringLiteral("a conversion is already running"), {}, {} };
    conversion.setPlayKey(loadPlayKey(doc.memdata()));
    LayoutForRun layout(doc, conversion);
    const ConvertResult converted
        = conversion.MIDIPlayOrWrite(documentPages(doc), loadTractRows(doc.memdata()));
    // A failed conversion returns the same result as a busy one.
    if (!converted.ok)
        return { false, kBusy, QStringLiteral("a conversion is already running"), {}, {} };
    MidiWriteResult written = WriteMidiFile(path, conversion.song());
    // The warning is added only to a successful write, and only when at least one line was cut.
    if (written.ok && converted.linesCut > 0) {
        written.warningKey = QStringLiteral("Msg_MidiLineCut");
        written.warning
            = QStringLiteral("%1 note line(s) hold more than %2 quarter notes; each was exported up "
                             "to that point")
                  .arg(converted.linesCut)
                  .arg(kMaxSlots / kSlotsPerQuarter);
    }
    return written;
}

PlaybackFiles preparePlayAll(Document& doc, ScoreToMidi& conversion, const QString& workFolder,
    std::function<void(int page)> afterPage)
{
    if (conversion.running())
        return { false, kBusy };
    // The cursor file is opened before anything else so a failure stops the run before any
    // conversion work, with "Err_MIDFileIsOpened".
    QFile cursor;
    if (!openCursorFile(cursor, workFolder))
        return { false, QStringLiteral("Err_MIDFileIsOpened") };
    conversion.setPlayKey(loadPlayKey(doc.memdata()));
    ScorePages pages = documentPages(doc);
    pages.afterPage = std::move(afterPage);
    // layout lives to the end of the function, so lent positions are cleared only after
    // writePlayback has read the song.
    LayoutForRun layout(doc, conversion);
    if (!conversion.MIDIPlayOrWrite(pages, loadTractRows(doc.memdata()), &cursor).ok)
        return { false, kBusy };
    return writePlayback(conversion, cursor, workFolder);
}

PlaybackFiles preparePlaySelection(
    Document& doc, ScoreToMidi& conversion, const std::vector<Record>& selected, const QString& workFolder)
{
    // An empty selection returns before the cursor file is opened or the play key is loaded.
    if (conversion.running() || selected.empty())
        return { false, conversion.running() ? kBusy : QString() };
    QFile cursor;
    if (!openCursorFile(cursor, workFolder))
        return { false, QStringLiteral("Err_MIDFileIsOpened") };
    conversion.setPlayKey(loadPlayKey(doc.memdata()));
    // No positions are lent here: a selection plays with whatever slot positions the conversion
    // already holds.
    if (!conversion.playSelection(selected, loadTractRows(doc.memdata()), &cursor).ok)
        return { false, kBusy };
    return writePlayback(conversion, cursor, workFolder);
}

} // namespace tunola
