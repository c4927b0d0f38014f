/*
 * Turns the chosen imported voices into note records on the document. Each voice's text is taken
 * one bar at a time into lines; a line closes when it reaches a fixed bar count or grows too wide,
 * and closed lines are stacked down the pages. Every line becomes one record holding all voices,
 * inside a single database transaction. Voices that carry lyrics get a word record under their
 * band, with syllables matched to the note positions of the line's walked text. A per-voice cursor
 * keeps the lyric index running from line to line.
 */
#include "music/MidiScore.h"

#include "render/LyricSyllables.h"
#include "render/TimeWalk.h"
#include "store/Document.h"

#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    // Lines are measured at this size, and written at the smaller one, so that the notes keep room
    // around them.
    constexpr double kMeasureSize = 20;
    constexpr double kRecordSize = 16;
    // Vertical position of the first line on each page, in the same units as the page height it is
    // compared with.
    constexpr float kFirstLineY = 2000;
    // Converts the pixel room kept under voices into the units the text measurements and record
    // positions use.
    constexpr double kTwipsPerPixel = 15;
    // Air between a voice and the lyrics under it, in pixels.
    constexpr double kLyricGapPx = 4;

    // Counts the cells of the first walked voice that each take one lyric position: notes, chords,
    // bar repeats and whole-bar rests. An empty grid gives 0.
    int positionCount(const CellGrid& grid)
    {
        int n = 0;
        if (!grid.voices.empty())
            for (const Cell& c : grid.voices[0].cells)
                n += c.kind == CellKind::Note || c.kind == CellKind::Chord || c.kind == CellKind::BarRepeat
                    || c.kind == CellKind::WholeBarRest;
        return n;
    }

    // The next bar of a voice: up to and including its next bar line, or what is left.
    QString takeBar(QString& rest)
    {
        const qsizetype bar = rest.indexOf(u'/');
        // Example: rest "ab/cd/" returns "ab/" and leaves "cd/"; with no '/' the whole remainder
        // is returned and rest becomes empty.
        const qsizetype n = bar < 0 ? rest.size() : bar + 1;
        QString out = rest.left(n);
        rest.remove(0, n);
        return out;
    }

} // namespace

// Copies the line, replacing each span from 'q' through its closing 'w' by a single '1', so
// "aqcegwb" becomes "a1b". A 'q' without a closing 'w' drops the rest of the line after its '1'.
QString chordsAsOneCharacter(const QString& line)
{
    QString out;
    out.reserve(line.size());
    bool inChord = false;
    for (QChar c : line) {
        if (inChord) {
            if (c == u'w')
                inChord = false;
            continue;
        }
        if (c == u'q') {
            inChord = true;
            out += u'1';
            continue;
        }
        out += c;
    }
    return out;
}

int LoadMidiStr(Document& doc, const std::vector<MidiTrackText>& tracks, const MidiScoreLayout& layout)
{
    std::vector<QString> rest;
    std::vector<const std::vector<QString>*> lyrics; // per voice, null without
    for (const MidiTrackText& t : tracks)
        if (t.chosen) {
            rest.push_back(t.text);
            lyrics.push_back(t.lyrics.empty() ? nullptr : &t.lyrics);
        }
    // With no chosen track nothing is written.
    if (rest.empty())
        return 0;
    const int voices = int(rest.size());
    const float pageWidth = doc.picw();
    const float pageHeight = doc.pich();
    // Lines span 80% of the page width and are centred by x. A line closes once any voice,
    // measured at kMeasureSize, passes 60% of that width, which leaves room for the smaller record
    // font.
    const double lineWidth = 0.8 * pageWidth;
    const double limit = 0.6 * lineWidth;
    // Height of one voice row at the measuring size; a line block takes this times the number of
    // voices.
    const float height = float(
        Document::measureText(QStringLiteral("1"), layout.fontName, kMeasureSize, false, false).height());
    const float x = float((pageWidth - lineWidth) / 2);
    const int barsPerLine = std::max(1, layout.barsPerLine);

    clsDB& db = doc.tempdata();
    clsDB::Transaction transaction(db);
    // Without an insert cursor the function returns 0 before adding any record, leaving the
    // transaction uncommitted.
    if (!db.select(Selection::insertCursor()))
        return 0;
    int page = 0;
    float y = kFirstLineY;
    int added = 0;
    std::vector<QString> lines(voices);
    int bars = 0;
    std::vector<size_t> lyricAt(voices, 0); // the next note position of each voice's lyrics
    const double lyricHeight
        = Document::measureText(QStringLiteral("1"), layout.lyricFont, layout.lyricSize, false, false).height();
    // A voice with lyrics above another voice leaves room for them under it.
    std::vector<double> extraPx(voices, 0);
    // Only voices above the last get pixel room under them; for example, a lyric height of 300
    // gives ceil(300 / 15 + 8) = 28 px. The last voice's lyrics are added to lyricRoom directly,
    // below.
    for (int v = 0; v + 1 < voices; ++v)
        if (lyrics[size_t(v)])
            extraPx[size_t(v)] = std::ceil(lyricHeight / kTwipsPerPixel + 2 * kLyricGapPx);
    const double voiceHeight
        = Document::measureText(QStringLiteral("1"), layout.fontName, kRecordSize, false, false).height();
    // Extra height of every block: the per-voice pixel room converted back, plus the last voice's
    // lyric line and gap.
    double lyricRoom = 0;
    for (int v = 0; v < voices; ++v)
        lyricRoom += extraPx[size_t(v)] * kTwipsPerPixel;
    if (lyrics.back())
        lyricRoom += lyricHeight + kLyricGapPx * kTwipsPerPixel;
    const auto allUsed
        = [&] { return std::all_of(rest.begin(), rest.end(), [](const QString& r) { return r.isEmpty(); }); };
    // Each pass adds one more bar from every voice. Once all text is used, one last pass writes
    // what the lines still hold, and the pass after that ends the loop.
    while (true) {
        const bool done = allUsed();
        const bool anyText
            = std::any_of(lines.begin(), lines.end(), [](const QString& l) { return !l.isEmpty(); });
        if (done && !anyText)
            break;
        bool complete = done;
        if (!done) {
            for (int v = 0; v < voices; ++v)
                lines[v] += takeBar(rest[v]);
            ++bars;
            if (layout.fixedBars) {
                // A fixed layout closes a line after barsPerLine bars, whatever its width.
                complete = bars >= barsPerLine;
            } else {
                for (const QString& l : lines) {
                    const double w = Document::measureText(
                        chordsAsOneCharacter(l), layout.fontName, kMeasureSize, false, false)
                                         .width();
                    if (w > limit) {
                        complete = true;
                        break;
                    }
                }
            }
            // Running out of text also closes the line, so the last bars are written.
            complete = complete || allUsed();
        }
        if (!complete)
            continue;
        // A block that would pass the page bottom moves to a new page, except at the top of a
        // page. A block taller than a page is still placed, and pages cannot advance forever.
        if (y + height * voices + lyricRoom > pageHeight && y > kFirstLineY) {
            ++page;
            y = kFirstLineY;
        }
        Record r;
        r.t = LayerNote;
        r.p = int16_t(page);
        r.x = x;
        r.y = y;
        // w and h hold the right and bottom edges, not sizes.
        r.w = float(x + lineWidth);
        // The box covers every voice, so that a click on any of them finds the record.
        r.h = y + height * voices;
        r.fn = layout.fontName;
        r.fs = kRecordSize;
        r.fc = layout.colour;
        r.note = true;
        // One text line per voice, in chosen-track order, joined by CRLF; lines is emptied for the
        // next block.
        QStringList joined;
        for (QString& l : lines) {
            joined << l;
            l.clear();
        }
        r.datap = joined.join(QStringLiteral("\r\n"));
        if (lyricRoom > 0) {
            QStringList extras;
            for (double e : extraPx)
                extras << QString::number(e);
            // Stores the pixel room under each voice, in voice order joined by '|', only when some
            // voice has lyrics.
            r.exp = QStringLiteral("0,,,,,") + extras.join(u'|') + u',';
        }
        if (db.addRecord(r) > 0)
            ++added;
        // The syllables of each voice go on the notes of this line that start a sound.
        double top = y;
        for (int v = 0; v < voices; ++v) {
            const double bandEnd = top + voiceHeight + extraPx[size_t(v)] * kTwipsPerPixel;
            if (lyrics[size_t(v)]) {
                // The line's text is walked again to learn which positions start a sound.
                // Syllables are looked up by position from the voice's running cursor, and a
                // sounding position without a syllable gets a "/" placeholder.
                const CellGrid grid = walkNoteText(joined[v]);
                const std::vector<NoteRole> roles
                    = grid.voices.empty() ? std::vector<NoteRole> {} : noteRoles(grid.voices[0]);
                const std::vector<QString>& all = *lyrics[size_t(v)];
                QStringList tokens;
                for (size_t i = 0; i < roles.size(); ++i) {
                    const size_t at = lyricAt[size_t(v)] + i;
                    const QString s = at < all.size() ? all[at] : QString();
                    if (roles[i] == NoteRole::Starts)
                        tokens << (s.isEmpty() ? QStringLiteral("/") : s);
                }
                // The cursor moves on by the positions this line takes, so the next line's lookups
                // begin where this one stopped.
                lyricAt[size_t(v)] += size_t(positionCount(grid));
                // Trailing placeholders carry nothing, and a line whose tokens were all
                // placeholders gets no lyric record.
                while (!tokens.isEmpty() && tokens.last() == u'/')
                    tokens.removeLast();
                if (!tokens.isEmpty()) {
                    Record l;
                    l.t = LayerWord;
                    l.p = int16_t(page);
                    l.x = x;
                    l.w = float(x + lineWidth);
                    // The lyric line sits one gap below this voice's row, inside its band.
                    l.y = float(top + voiceHeight + kLyricGapPx * kTwipsPerPixel);
                    l.h = float(l.y + lyricHeight);
                    l.fn = layout.lyricFont;
                    l.fs = float(layout.lyricSize);
                    l.fc = layout.colour;
                    l.exp = newLyricExp();
                    l.datap = tokens.join(u' ');
                    if (db.addRecord(l) > 0)
                        ++added;
                }
            }
            // The next voice's band starts below this row and the room kept for its lyrics.
            top = bandEnd;
        }
        // The next block starts under all voice rows and all lyric room, and the bar count
        // restarts.
        y += float(height * voices + lyricRoom);
        bars = 0;
    }
    // The count covers note and lyric records whose addRecord returned a positive value.
    transaction.commit();
    return added;
}

} // namespace tunola
