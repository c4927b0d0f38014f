/*
 * Converts a document's jianpu note records into a MusicXML 4.0 partwise score. readScore walks
 * the note records of every page in order and turns each voice's cells into timed events on one
 * slot timeline, with pitches, ties, slurs, lyrics and grace notes. Along the way it collects the
 * first voice's bar lines, key and time changes and ending brackets, and the page's dynamics,
 * hairpins and tempo marks as directions. writeMusicXml cuts that timeline into measures and
 * splits each event into exact written values, tied across pieces and bar lines. It then writes
 * the part list, the parts and their measures, attributes, barlines and directions.
 * loadMusicXmlHeader gathers the header fields and exportMusicXmlFile writes the score to a file
 * through QSaveFile.
 */
#include "music/MusicXmlWriter.h"

#include "music/DocumentMidi.h"
#include "music/GetDiao.h"
#include "music/TempoMark.h"
#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "render/LyricSyllables.h"
#include "render/LyricWidths.h"
#include "render/Marks.h"
#include "render/NoteSyntax.h"
#include "render/TimeWalk.h"
#include "store/ClsDB.h"
#include "store/Document.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace tunola {

namespace {

    // Tonic letter (C = 0 ... B = 6) and key signature of every key of the list. The sharp keys
    // with seven sharps and more are written as their flat neighbours, which staff readers prefer;
    // the numbered notes are relative to the tonic, so only the spelling changes.
    struct KeySpelling {
        // Index into kLetterPitch and kLetterName, C = 0 to B = 6; spell counts written degrees up
        // from it.
        int letter;
        // Key signature as a MusicXML fifths value: positive counts sharps, negative counts flats.
        int fifths;
    };
    // Seventeen entries indexed by the key index, in step with kOffsets in readScore: entry 3
    // gives letter 1 (D) with two sharps, and entries 4 and 5 both give letter 2 (E) with three
    // flats, the E-flat spelling of offset 3.
    constexpr KeySpelling kKeys[17]
        = { { 0, 0 }, { 0, 7 }, { 1, -5 }, { 1, 2 }, { 2, -3 }, { 2, -3 }, { 2, 4 }, { 3, -1 }, { 3, 6 },
              { 4, -6 }, { 4, 1 }, { 5, -4 }, { 5, -4 }, { 5, 3 }, { 6, -2 }, { 6, -2 }, { 6, 5 } };
    // Semitones above C of each natural letter; spell adds these to an octave base to find the
    // natural note nearest the sounding pitch.
    constexpr int kLetterPitch[7] = { 0, 2, 4, 5, 7, 9, 11 };
    constexpr char kLetterName[7] = { 'C', 'D', 'E', 'F', 'G', 'A', 'B' };

    // A sounding note as read from the jianpu text: its MIDI number together with the degree it
    // was written as, so the staff letter can follow the written degree and not only the sound.
    struct Pitch {
        // MIDI note number as GetDiao returns it; middle C is 60.
        int midi = 0;
        // Written degree 1 to 7; spell clamps anything outside that range.
        int degree = 1;
        int tonic = -1; // tonic letter of the key in force; -1 the header's
    };

    // A MusicXML pitch: letter step, alter in semitones from the natural letter, and octave
    // numbered so that MIDI 60 falls in octave 4.
    struct Spelled {
        char step = 'C';
        int alter = 0;
        int octave = 4;
    };

    // The letter follows the written degree in the key; octave and alteration follow the sound.
    Spelled spell(const Pitch& p, int tonicLetter)
    {
        // A pitch read after a key change carries that key's tonic, which overrides the header's.
        if (p.tonic >= 0)
            tonicLetter = p.tonic;
        // Example: tonic letter 1 (D) and degree 3 give letter (1 + 2) % 7 = 3, an F.
        const int letter = (tonicLetter + std::clamp(p.degree, 1, 7) - 1) % 7;
        int best = 0;
        int bestDistance = 1000;
        // Tries every octave from -1 to 9 and keeps the one whose natural letter lies nearest the
        // sound; on an equal distance the lower octave stays because the test is strict.
        for (int octave = -1; octave <= 9; ++octave) {
            const int natural = 12 * (octave + 1) + kLetterPitch[letter];
            if (std::abs(p.midi - natural) < bestDistance) {
                bestDistance = std::abs(p.midi - natural);
                best = octave;
            }
        }
        // The alteration is what is left over: MIDI 66 spelled as F (natural 65 in octave 4) gives
        // alter +1; MIDI 60 spelled as B finds octave 3 (59) nearer than octave 4 (71), so B sharp
        // 3 with alter +1.
        return { kLetterName[letter], p.midi - (12 * (best + 1) + kLetterPitch[letter]), best };
    }

    // One span of a voice on the slot timeline, a note, a chord or a rest; end stays 0 while
    // reading and is set afterwards from the next event's start.
    struct Event {
        int start = 0;
        int end = 0;
        std::vector<Pitch> pitches; // empty: a rest
        bool tieToNext = false; // the next event goes on sounding this one
        // Sounding length over written length for tuplet cells; pieces divides the sounding slots
        // by it to find the written value.
        double tupletFactor = 1;
        std::vector<QString> lyrics; // per verse; empty where the note has no syllable
        std::vector<int> slurStarts; // slur numbers (1 for "Z"/"V", 2 for "Q"/"R")
        std::vector<int> slurStops;
        std::vector<std::pair<Pitch, const char*>> graces; // small notes before it, with their type
    };

    // The small notes "!...@" written before a note: each digit with the marks before it, read for
    // pitch as a note of its own (their accidentals hold for them alone).
    std::vector<std::pair<Pitch, const char*>> graceNotes(
        const QString& cell, const AccidentalTable& accidentals, int keyOffset, int tonic)
    {
        std::vector<std::pair<Pitch, const char*>> out;
        // Only the first "!" group of a cell is read; without a closing "@" the group runs to the
        // cell's end.
        const qsizetype open = cell.indexOf(u'!');
        if (open < 0)
            return out;
        const qsizetype close = cell.indexOf(u'@', open + 1);
        const QString group = cell.mid(open + 1, (close < 0 ? cell.size() : close) - open - 1);
        QString piece;
        // Characters gather into piece until a degree digit 1 to 7 ends one grace note, so the
        // marks written before a digit belong to that digit.
        for (QChar c : group) {
            piece += c;
            if (c < u'1' || c > u'7')
                continue;
            // A copy of the table, so an accidental on a grace note does not change the
            // accidentals that hold for the notes after it.
            AccidentalTable scratch = accidentals;
            TieState tie = TieState::None;
            const DiaoResult d = GetDiao(piece, scratch, keyOffset, tie);
            // The value comes from the marks in the piece: any of c, n or "." makes a 32nd,
            // otherwise any of x, b or "," a 16th, otherwise an eighth.
            const char* type = piece.contains(QRegularExpression(QStringLiteral("[cn.]"))) ? "32nd"
                : piece.contains(QRegularExpression(QStringLiteral("[xb,]")))              ? "16th"
                                                                                           : "eighth";
            // A grace note GetDiao finds no pitch or degree for is dropped, and at most eight are
            // kept for one cell.
            if (d.note > 0 && !d.degrees.empty() && out.size() < 8)
                out.push_back({ { d.note, d.degrees.back(), tonic }, type });
            piece.clear();
        }
        return out;
    }

    // Chords compare member by member in their stored order, by MIDI number alone; two rests
    // compare equal, which lets rests inside a connection leave it a tie.
    bool samePitches(const Event& a, const Event& b)
    {
        if (a.pitches.size() != b.pitches.size())
            return false;
        for (size_t i = 0; i < a.pitches.size(); ++i) {
            if (a.pitches[i].midi != b.pitches[i].midi)
                return false;
        }
        return true;
    }

    // The events of one voice number across the whole score, which the writer turns into one
    // MusicXML part; the name is the title of the first note record that gives one.
    struct PartTrack {
        std::vector<Event> events;
        QString name;
    };

    // One voice's cells in slot order, as the MIDI conversion reads them: a whole-bar glyph counts
    // from its bar's start, cells of one slot are read together.
    struct SlotCell {
        int slot = 0;
        QString text;
        bool lineEnd = false;
        double tupletFactor = 1;
        int notePosition = -1; // the first note position (lyric syllable index) among its cells
    };

    std::vector<SlotCell> slotCells(const VoiceCells& voice)
    {
        std::vector<SlotCell> out;
        // Running count of drawn note groups over the voice, the same index the lyric syllables
        // use.
        int positions = 0;
        for (const Cell& c : voice.cells) {
            const bool wholeBar = c.kind == CellKind::BarRepeat || c.kind == CellKind::WholeBarRest;
            // A whole-bar rest or repeat goes to its group's slot, the start of its bar, and not
            // its own slot.
            const int slot = wholeBar ? c.groupSlot : c.slot;
            // Only consecutive cells of one slot merge into one entry; equal slots that are not
            // neighbours while reading stay separate entries, side by side after the sort.
            if (out.empty() || out.back().slot != slot)
                out.push_back({ slot, QString() });
            out.back().text += c.text;
            // Syllables are counted over the drawn note groups, as the lyric line is laid under them.
            if (c.kind == CellKind::Note || c.kind == CellKind::Chord || wholeBar) {
                if (out.back().notePosition < 0)
                    out.back().notePosition = positions;
                ++positions;
            }
            if (c.kind == CellKind::LineEnd)
                out.back().lineEnd = true;
            // When a slot holds several note or chord cells, the last one's tuplet factor is kept.
            if (c.kind == CellKind::Note || c.kind == CellKind::Chord)
                out.back().tupletFactor = c.tupletFactor;
        }
        // The stable sort moves a whole-bar glyph, whose slot lies before cells already read, back
        // to its bar's start while keeping the reading order of equal slots.
        std::stable_sort(
            out.begin(), out.end(), [](const SlotCell& a, const SlotCell& b) { return a.slot < b.slot; });
        // Closes the list with a line-end entry at the voice's end slot, where readScore ends the
        // last sound with a rest; that rest is dropped later when the next record starts at the
        // same slot.
        if (out.empty() || out.back().slot < voice.endSlot)
            out.push_back({ voice.endSlot, QString(), true });
        return out;
    }

    // The last bar-line character in the text wins; a null QChar means the text has none.
    QChar barLineOf(const QString& text)
    {
        QChar found;
        for (QChar c : text) {
            if (syntax::isBarLine(c))
                found = c;
        }
        return found;
    }

    // Something written over or under a part's notes at a time: dynamics, hairpins, tempo.
    struct Direction {
        enum class Kind { Dynamic, Crescendo, Diminuendo, HairpinEnd, Tempo };
        // Index of the part, that is the voice the mark stands by; tempo marks always go to part
        // 0.
        int part = 0;
        // Slot on the score timeline at which the direction is written, before the note that
        // starts there.
        int at = 0;
        Kind kind = Kind::Dynamic;
        QString name; // "ppp" ... "fff"
        int tempo = 0;
        // Set on a hairpin end that a continuing hairpin on the next line replaces; erased
        // directions are skipped when writing.
        bool erased = false;
    };

    // The whole score as events per part and the first part's bar lines, in slots from the start.
    struct ScoreEvents {
        std::vector<PartTrack> parts;
        // Bar-line character by slot, from the first voice only; every part is measured by these.
        std::map<int, QChar> bars;
        std::map<int, int> keys; // key index from this slot on (key-change signs)
        std::map<int, std::pair<int, int>> times; // time signature from this slot on (its glyphs)
        std::map<int, QString> endingStarts; // label of an ending bracket starting here
        std::set<int> endingStops;
        std::vector<Direction> directions;
        // Length of the whole score in slots: the sum of the lengths of every note record read.
        int total = 0;
        int verses = 0; // the most verses any part has
        std::set<int> lineStarts; // where each note record begins: a new system for staff readers
    };

    // The syllables under each voice of a note record, [voice][verse][note position]: its lyric
    // records go to the voice whose band they start in, every line a verse.
    std::vector<std::vector<std::vector<QString>>> syllablesOf(
        const std::vector<Record>& records, size_t index, int voices)
    {
        const Record& r = records[index];
        // The records after this one, where lyricRecordsBelow looks for its lyric lines.
        std::vector<const Record*> following;
        for (size_t i = index + 1; i < records.size(); ++i)
            following.push_back(&records[i]);
        const std::vector<const Record*> lyrics = lyricRecordsBelow(following, r);
        // One entry per voice even when nothing is found, so readScore can index the result by
        // voice without checks.
        std::vector<std::vector<std::vector<QString>>> out(size_t(std::max(voices, 0)));
        if (lyrics.empty() || voices <= 0)
            return out;
        const syntax::NoteExp exp = syntax::parseNoteExp(r.exp);
        std::vector<double> bandEnd;
        double y = r.y;
        // Each voice's band ends one digit height of its font size, plus its extra spacing times
        // 15, below the end of the band above, starting from the record's own y.
        for (int v = 0; v < voices; ++v) {
            y += Document::measureText(QStringLiteral("1"), r.fn, exp.fontSize(v, r.fs), false, false)
                     .height()
                + exp.extraSpacePx(v) * 15;
            bandEnd.push_back(y);
        }
        std::vector<std::vector<NoteRole>> roles; // per voice, walked when a line asks
        for (const Record* l : lyrics) {
            // A lyric record goes to the first voice whose band ends below the record's top; below
            // every band it goes to the last voice.
            int v = voices - 1;
            for (int i = 0; i < voices; ++i) {
                if (bandEnd[size_t(i)] > l->y) {
                    v = i;
                    break;
                }
            }
            if (soundingLyrics(l->exp)) {
                // Syllables on the sounding notes: placed by the voice's note roles, the hyphen
                // and the extender kept as the trailing "-" and "_" the writer reads.
                if (roles.empty()) {
                    // The note roles are worked out once per note record, and only when a sounding
                    // lyric asks for them.
                    const CellGrid grid = walkNoteText(r.datap);
                    for (const VoiceCells& vc : grid.voices)
                        roles.push_back(noteRoles(vc));
                }
                const std::vector<NoteRole> none;
                // A lyric band with no matching voice in the grid gets an empty role list and
                // therefore an empty verse.
                const std::vector<NoteRole>& voiceRoles = size_t(v) < roles.size() ? roles[size_t(v)] : none;
                // Each line of the lyric record is one verse.
                for (const QString& line : l->datap.split(QStringLiteral("\r\n"))) {
                    const LyricVerse parsed = parseVerse(line);
                    const std::vector<int> notes = syllableNotes(parsed, voiceRoles);
                    // The verse is sized by the voice's note roles, so index i of the verse is the
                    // position syllableNotes gives for syllable i.
                    std::vector<QString> verse(voiceRoles.size());
                    for (size_t k = 0; k < notes.size(); ++k) {
                        const LyricSyllable& s = parsed.syllables[k];
                        if (notes[k] < 0 || s.kind != LyricSyllable::Kind::Text)
                            continue;
                        QString text = QString(s.prefix + s.text).replace(u'`', u' ');
                        // A syllable whose own text ends in "-" or "_" gets a zero-width space
                        // after it, so writeLyric does not take that character for the hyphen or
                        // extender mark; writeLyric strips the space again.
                        if (text.endsWith(u'-') || text.endsWith(u'_'))
                            text += QChar(0x200B); // a mark of the text, not of the word
                        if (s.hyphenAfter)
                            text += u'-';
                        if (s.extender)
                            text += u'_';
                        verse[size_t(notes[k])] = text;
                    }
                    out[size_t(v)].push_back(std::move(verse));
                }
                continue;
            }
            // A plain lyric line gives one syllable per note position in order; a placeholder
            // keeps its position with an empty string, which readScore skips.
            for (const QString& line : l->datap.split(QStringLiteral("\r\n"))) {
                std::vector<QString> verse;
                for (const Syllable& s : splitSyllables(line))
                    verse.push_back(
                        s.placeholder ? QString() : QString(s.opening + s.text).replace(u'`', u' '));
                out[size_t(v)].push_back(std::move(verse));
            }
        }
        return out;
    }

    enum class MarkKind { None, Dynamic, Crescendo, Diminuendo, Tempo };

    // What a record of the page shows at the notes it stands by.
    MarkKind markKind(const Record& r, QString& name, int& tempo)
    {
        // Note records themselves are never marks.
        if (r.note)
            return MarkKind::None;
        // A single letter a to h in the LFSS2 font on the extra layer is a dynamic; its distance
        // from "a" picks the name, so "c" gives p.
        if (r.t == LayerMore && r.fn == QLatin1String("LFSS2") && r.datap.size() == 1) {
            const QChar c = r.datap[0];
            if (c >= u'a' && c <= u'h') {
                static const char* const names[] = { "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff" };
                name = QLatin1String(names[c.unicode() - u'a']);
                return MarkKind::Dynamic;
            }
        }
        if (r.t == LayerMore && r.datap.startsWith(QLatin1String(">jianqiang")))
            return MarkKind::Crescendo;
        if (r.t == LayerMore && r.datap.startsWith(QLatin1String(">jianruo")))
            return MarkKind::Diminuendo;
        // Any other record that tempoMarkOf reads as a tempo; the value goes back through tempo.
        if (const std::optional<int> value = tempoMarkOf(r)) {
            tempo = *value;
            return MarkKind::Tempo;
        }
        return MarkKind::None;
    }

    // For every mark of the page, the note record it belongs to: the one nearest above or around
    // it (a mark more than a line's gap away belongs to none).
    std::map<size_t, std::vector<size_t>> marksByLine(const std::vector<Record>& records)
    {
        std::map<size_t, std::vector<size_t>> out;
        for (size_t i = 0; i < records.size(); ++i) {
            QString name;
            int tempo = 0;
            if (markKind(records[i], name, tempo) == MarkKind::None)
                continue;
            // noteLineOf gives an index past the records when the mark belongs to no line; such
            // marks are dropped.
            const size_t best = noteLineOf(records, records[i]);
            if (best < records.size())
                out[best].push_back(i);
        }
        return out;
    }

    // Ending brackets and time-signature glyphs in a cell of the first voice.
    void readBarMarks(
        const QString& text, int at, const syntax::NoteExp& exp, ScoreEvents& score, int& labelIndex)
    {
        static const QString tops = QStringLiteral("ΖΗΙΚΜΝΟΡΥΧΨΩ");
        static const QString bottoms = QStringLiteral("ΑΒΔΕ");
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Each "r" opens an ending bracket labelled by the record's next section label in
            // order; only the text before "<|>" is kept, and the escapes "<&dh>" and "<&fh>"
            // become a comma and a semicolon.
            if (c == u'r') {
                QString label = exp.sectionLabels.value(labelIndex++).split(QStringLiteral("<|>")).value(0);
                label.replace(QLatin1String("<&dh>"), QLatin1String(","))
                    .replace(QLatin1String("<&fh>"), QLatin1String(";"));
                score.endingStarts[at] = label.trimmed();
            } else if (c == u'y') {
                score.endingStops.insert(at);
            } else if (tops.contains(c) && i + 1 < text.size() && bottoms.contains(text[i + 1])) {
                // A top glyph followed by a bottom glyph is a time signature: top index 0 gives 1
                // beat and index 2 gives 3, bottom index 0 to 3 gives beat type 2, 4, 8 or 16.
                score.times[at] = { int(tops.indexOf(c)) + 1, 2 << bottoms.indexOf(text[i + 1]) };
            }
        }
    }

    // A hairpin end the next line may carry on: where it was written and in which line.
    struct LineEndHairpin {
        // Index in score.directions of the hairpin end that a continuation on the next line
        // erases.
        size_t direction = 0;
        Direction::Kind kind = Direction::Kind::Crescendo;
        // Count of note records read so far, as kept by readScore; a continuation is only taken
        // from the line just before.
        int line = -1;
    };

    // Dynamics, hairpins and tempo marks of one note record: each goes to the voice it stands by
    // and the note under it, as the line's layout places the notes.
    void readMarks(const std::vector<Record>& records, size_t index, const std::vector<size_t>& marks,
        const CellGrid& grid, int offset, int line, const DocSettings& settings, ScoreEvents& score,
        std::map<int, LineEndHairpin>& carried)
    {
        const Record& r = records[index];
        // Lays the record out as it is drawn, through txttopic, to get each voice's top and its
        // notes' x positions, so a mark goes to the note it stands by on the page.
        DrawContext dc;
        dc.settings = settings;
        LineEnv env;
        for (size_t i = index + 1; i < records.size(); ++i)
            env.following.push_back(&records[i]);
        const LineResult placed = txttopic(dc, r, env);
        // Only voices that are both laid out and walked can take marks.
        const int voices = std::min<int>(int(placed.voices.size()), int(grid.voices.size()));
        if (voices <= 0)
            return;
        for (size_t mi : marks) {
            const Record& m = records[mi];
            QString name;
            int tempo = 0;
            const MarkKind kind = markKind(m, name, tempo);
            // Midpoint of y and h; the mark goes to the lowest voice whose top lies at or above
            // it.
            const double centre = (m.y + m.h) / 2;
            int v = 0;
            // Tempo marks always stay with voice 0; other marks search from the second voice down.
            if (kind != MarkKind::Tempo) {
                for (int i = 1; i < voices; ++i) {
                    if (placed.voices[size_t(i)].top <= centre)
                        v = i;
                }
            }
            const std::vector<NotePosition>& notes = placed.voices[size_t(v)].notes;
            if (notes.empty())
                continue;
            // timeOf maps a note position to the slot of the last cell whose first note position
            // is at or before it, shifted by the record's offset into the score.
            const std::vector<SlotCell> cells = slotCells(grid.voices[size_t(v)]);
            const auto timeOf = [&](int position) {
                int slot = 0;
                for (const SlotCell& c : cells) {
                    if (c.notePosition >= 0 && c.notePosition <= position)
                        slot = c.slot;
                }
                return offset + slot;
            };
            // The last note starting at or before x.
            const auto noteFrom = [&](double x) {
                int k = 0;
                for (size_t i = 0; i < notes.size(); ++i) {
                    // Sixty units of slack, so a mark that begins a little left of a note still
                    // counts as at that note.
                    if (notes[i].x <= x + 60)
                        k = int(i);
                }
                return k;
            };
            // A dynamic goes to the note whose centre lies nearest the mark's horizontal middle.
            if (kind == MarkKind::Dynamic) {
                int best = 0;
                double bestDistance = 1e18;
                const double mid = (m.x + m.w) / 2;
                for (size_t i = 0; i < notes.size(); ++i) {
                    const double d = std::abs(notes[i].x + notes[i].width / 2 - mid);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = int(i);
                    }
                }
                score.directions.push_back({ v, timeOf(best), Direction::Kind::Dynamic, name });
            } else if (kind == MarkKind::Tempo) {
                // A tempo mark is placed by where tempoSignX says its sign stands, not by the
                // record's own x.
                score.directions.push_back(
                    { 0, timeOf(noteFrom(tempoSignX(records, m))), Direction::Kind::Tempo, {}, tempo });
            } else {
                const Direction::Kind wedge
                    = kind == MarkKind::Crescendo ? Direction::Kind::Crescendo : Direction::Kind::Diminuendo;
                // A piece that starts the line carries on the one that ended the line before.
                const auto before = carried.find(v);
                // A continuation needs all of: this piece starts by the line's first note, the
                // same voice's previous hairpin reached its line's end, that line was the note
                // record just before, and the two are of one kind.
                const bool carriesOn = m.x <= notes.front().x + 60 && before != carried.end()
                    && before->second.line == line - 1 && before->second.kind == wedge;
                // On a continuation the old end is erased and no new start is written, so both
                // pieces become one wedge from the first start to the end written below.
                if (carriesOn)
                    score.directions[before->second.direction].erased = true;
                else
                    score.directions.push_back({ v, timeOf(noteFrom(m.x)), wedge });
                // It ends before the first note past its wide end, or with the line.
                int end = offset + grid.voices[size_t(v)].endSlot;
                // Example: a wedge whose wide end lies at x 500 ends at the first note at x 440 or
                // beyond; with no such note it ends at the voice's end slot.
                for (size_t i = 0; i < notes.size(); ++i) {
                    if (notes[i].x >= m.w - 60) {
                        end = timeOf(int(i));
                        break;
                    }
                }
                score.directions.push_back({ v, end, Direction::Kind::HairpinEnd });
                // A hairpin reaching within 200 units of the note record's right edge is one the
                // next line may continue.
                if (m.w >= r.w - 200)
                    carried[v] = { score.directions.size() - 1, wedge, line };
            }
        }
    }

    ScoreEvents readScore(const ScorePages& pages, int diao, const DocSettings& settings)
    {
        // Semitones above C of each key index, in step with kKeys; index 4 gives 3, spelled with
        // letter E and three flats.
        constexpr int kOffsets[17] = { 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11 };
        int keyOffset = kOffsets[diao];
        int tonic = kKeys[diao].letter;
        int pendingKey = -1;
        // Per part: the last hairpin end written at a line's end, which the next line may carry on.
        std::map<int, LineEndHairpin> endAtLineEnd;
        int line = -1;
        ScoreEvents score;
        // State per voice that runs on from record to record: accidentals, ties, open connections;
        // accidentals alone are cleared at each page.
        std::array<AccidentalTable, kMidiVoices> accidentals {};
        std::array<TieState, kMidiVoices> tie {};
        // Connections "Z"/"Q" ... "V"/"R" per voice: the event they start at (-1: none open), whether
        // one waits for its first note, and which of them are tuplets (their closing mark is theirs).
        std::array<std::array<int, 2>, kMidiVoices> slurFrom;
        for (auto& f : slurFrom)
            f = { -1, -1 };
        std::array<std::array<bool, 2>, kMidiVoices> slurWaiting {};
        std::array<std::array<bool, 2>, kMidiVoices> tupletOpen {};
        int offset = 0;
        // A negative page count means read until a page comes back without records.
        for (int page = 0; pages.count < 0 || page < pages.count; ++page) {
            const std::vector<Record> records = pages.records ? pages.records(page) : std::vector<Record> {};
            if (records.empty())
                break; // as in playing: a page without records ends the score
            // Accidentals are cleared at the start of each page.
            for (AccidentalTable& t : accidentals)
                t.fill(0);
            std::map<size_t, std::vector<size_t>> marks;
            bool marksRead = false;
            for (size_t ri = 0; ri < records.size(); ++ri) {
                const Record& r = records[ri];
                // Title-layer records may hold key-change signs; the key takes effect at the next
                // note record, where its slot is recorded in score.keys.
                if (r.t == LayerTitle && !r.note) {
                    if (const std::optional<int> key = keyChangeIndex(r.datap))
                        pendingKey = *key;
                    continue;
                }
                // Only note records on the note layer count, and those whose bak is "BC" are
                // skipped.
                if (r.t != LayerNote || !r.note || r.bak == QLatin1String("BC"))
                    continue;
                const CellGrid grid = walkNoteText(r.datap);
                // A grid that did not read is skipped, unless it only ran too long, in which case
                // what was read is kept.
                if (!grid.ok && !grid.tooLong)
                    continue;
                // The record's length in slots moves the offset on; an empty record adds nothing
                // and marks no line start.
                const int length = grid.lastSlot();
                if (length <= 0)
                    continue;
                if (pendingKey >= 0) {
                    keyOffset = kOffsets[pendingKey];
                    tonic = kKeys[pendingKey].letter;
                    score.keys[offset] = pendingKey;
                    pendingKey = -1;
                }
                // Marks are matched to their lines once per page, and only when the page has a
                // note record.
                if (!marksRead) {
                    marks = marksByLine(records);
                    marksRead = true;
                }
                // line counts note records over the whole score, so readMarks can tell whether a
                // carried hairpin comes from the line just before.
                ++line;
                if (const auto found = marks.find(ri); found != marks.end())
                    readMarks(records, ri, found->second, grid, offset, line, settings, score, endAtLineEnd);
                const syntax::NoteExp exp = syntax::parseNoteExp(r.exp);
                // Voices beyond kMidiVoices are ignored; the part list grows to the most voices
                // any record has.
                const int voices = std::min<int>(int(grid.voices.size()), kMidiVoices);
                if (int(score.parts.size()) < voices)
                    score.parts.resize(size_t(voices));
                const auto syllables = syllablesOf(records, ri, voices);
                score.lineStarts.insert(offset);
                int labelIndex = 0;
                for (int v = 0; v < voices; ++v) {
                    PartTrack& part = score.parts[size_t(v)];
                    if (part.name.isEmpty())
                        part.name = exp.title(v);
                    // A part first seen after the score's start gets a rest event at slot 0, so
                    // its events still cover the timeline from the beginning.
                    if (part.events.empty() && offset > 0)
                        part.events.push_back({ 0, 0, {}, false, 1 });
                    // MIDI numbers of the chord now sounding, used to tell whether a tie goes on
                    // with the same note; cleared by every rest.
                    std::vector<int> sounding;
                    for (const SlotCell& c : slotCells(grid.voices[size_t(v)])) {
                        const int at = offset + c.slot;
                        const QChar bar = barLineOf(c.text);
                        // Only the first voice supplies bar lines and bar marks, which every part
                        // then shares.
                        if (v == 0 && !bar.isNull())
                            score.bars[at] = bar;
                        if (v == 0)
                            readBarMarks(c.text, at, exp, score, labelIndex);
                        // The line end closes the voice's last sound with a rest event; clearing
                        // sounding keeps a tie from reaching across into the next record's first
                        // note.
                        if (c.lineEnd) {
                            part.events.push_back({ at, 0, {}, false, 1 });
                            sounding.clear();
                            continue;
                        }
                        // First pass over the cell's connection marks: Z or Q opens a connection,
                        // T or the 0x03B8 character opens a tuplet bracket, and V or R closes an
                        // open tuplet first, otherwise the connection.
                        bool closes[2] = { false, false };
                        for (QChar ch : c.text) {
                            const int slot = (ch == u'Z' || ch == u'T' || ch == u'V') ? 0
                                : (ch == u'Q' || ch == QChar(0x03B8) || ch == u'R')   ? 1
                                                                                      : -1;
                            if (slot < 0)
                                continue;
                            if (ch == u'T' || ch == QChar(0x03B8))
                                tupletOpen[v][slot] = true;
                            else if (ch == u'Z' || ch == u'Q')
                                slurWaiting[v][slot] = true;
                            else if (tupletOpen[v][slot])
                                tupletOpen[v][slot] = false;
                            else
                                closes[slot] = true;
                        }
                        // GetDiao gives a note above 0, or 0 or -2 for silence; any other value
                        // leaves the current event sounding on, as ":" does.
                        DiaoResult d = GetDiao(c.text, accidentals[size_t(v)], keyOffset, tie[size_t(v)]);
                        // held: inside a tie and on the same top note as the sounding chord, so
                        // this cell goes on sounding the previous event through a tie and takes no
                        // new syllable.
                        const bool held = (tie[v] == TieState::Running || tie[v] == TieState::Ending)
                            && d.note > 0 && !sounding.empty() && d.note == sounding.back();
                        // The tie state moves on: an ending tie is over after this cell, a started
                        // one runs on to the next.
                        if (tie[v] == TieState::Ending)
                            tie[v] = TieState::None;
                        else if (tie[v] == TieState::Started)
                            tie[v] = TieState::Running;
                        // A cell with neither note nor continuation sounds as silence, as in playing.
                        if (d.note == 0 || d.note == -2) {
                            part.events.push_back({ at, 0, {}, false, c.tupletFactor });
                            sounding.clear();
                        } else if (d.note > 0) {
                            // Chord members first, then the main note, so notes lines up with the
                            // tail of the degrees list.
                            std::vector<int> notes = d.chordMembers;
                            notes.push_back(d.note);
                            Event e { at, 0, {}, false, c.tupletFactor };
                            e.graces = graceNotes(c.text, accidentals[size_t(v)], keyOffset, tonic);
                            // degrees may hold more entries than notes; the last notes.size() of
                            // them belong to this chord, so 4 degrees for 2 notes use degrees 2
                            // and 3.
                            const size_t first
                                = d.degrees.size() >= notes.size() ? d.degrees.size() - notes.size() : 0;
                            for (size_t i = 0; i < notes.size(); ++i)
                                e.pitches.push_back({ notes[i],
                                    first + i < d.degrees.size() ? d.degrees[first + i] : 1, tonic });
                            if (held && !part.events.empty())
                                part.events.back().tieToNext = true;
                            const auto& verses = syllables[size_t(v)];
                            // A held note takes no syllable; each verse with text at this note
                            // position adds one, and e.lyrics grows only as far as the last verse
                            // with text.
                            if (c.notePosition >= 0 && !held) {
                                for (size_t k = 0; k < verses.size(); ++k) {
                                    const QString text = size_t(c.notePosition) < verses[k].size()
                                        ? verses[k][size_t(c.notePosition)]
                                        : QString();
                                    if (text.isEmpty())
                                        continue;
                                    e.lyrics.resize(k + 1);
                                    e.lyrics[k] = text;
                                    score.verses = std::max(score.verses, int(k + 1));
                                }
                            }
                            // A connection over notes of one pitch is a tie, written as such; over
                            // different pitches it is a slur.
                            const int here = int(part.events.size());
                            for (int slot = 0; slot < 2; ++slot) {
                                const int from = slurFrom[v][slot];
                                if (closes[slot] && from >= 0) {
                                    // The connection is a tie only when every event from its start
                                    // up to here is a rest or has exactly this chord's pitches;
                                    // then no slur is written for it.
                                    bool tieOnly = true;
                                    for (int i = from; i < here && tieOnly; ++i)
                                        tieOnly = part.events[size_t(i)].pitches.empty()
                                            || samePitches(part.events[size_t(i)], e);
                                    if (!tieOnly) {
                                        part.events[size_t(from)].slurStarts.push_back(slot + 1);
                                        e.slurStops.push_back(slot + 1);
                                    }
                                    // Closing frees the slot whether or not a slur was written.
                                    slurFrom[v][slot] = -1;
                                }
                                // A connection opened in this cell or before starts at this note;
                                // since the close is handled first, a cell that both closes and
                                // opens ends the old connection and starts the new one here.
                                if (slurWaiting[v][slot]) {
                                    slurFrom[v][slot] = here;
                                    slurWaiting[v][slot] = false;
                                }
                            }
                            part.events.push_back(std::move(e));
                            sounding = notes;
                        }
                        // ":" lets the sounding note go on.
                    }
                }
                // The record's whole length moves the offset, whatever its voices hold.
                offset += length;
            }
        }
        score.total = offset;
        // Each event ends where the next one starts and the last at the score's end; spans of zero
        // length, such as a line-end rest followed at the same slot, are removed.
        for (PartTrack& part : score.parts) {
            for (size_t i = 0; i < part.events.size(); ++i)
                part.events[i].end = i + 1 < part.events.size() ? part.events[i + 1].start : offset;
            std::erase_if(part.events, [](const Event& e) { return e.end <= e.start; });
        }
        return score;
    }

    // Written values in slots (80 a quarter) with their type and dots, longest first.
    struct NoteValue {
        int slots;
        const char* type;
        int dots;
    };
    // With 80 slots a quarter, a dotted quarter is 120 and a double-dotted half 280; 5 slots, a
    // 64th, is the shortest value, and pieces relies on the longest-first order.
    constexpr NoteValue kValues[]
        = { { 560, "whole", 2 }, { 480, "whole", 1 }, { 320, "whole", 0 }, { 280, "half", 2 },
              { 240, "half", 1 }, { 160, "half", 0 }, { 140, "quarter", 2 }, { 120, "quarter", 1 },
              { 80, "quarter", 0 }, { 70, "eighth", 2 }, { 60, "eighth", 1 }, { 40, "eighth", 0 },
              { 30, "16th", 1 }, { 20, "16th", 0 }, { 15, "32nd", 1 }, { 10, "32nd", 0 }, { 5, "64th", 0 } };

    // nullptr when the length is no single written value, e.g. 100 slots.
    const NoteValue* exactValue(int slots)
    {
        for (const NoteValue& v : kValues) {
            if (v.slots == slots)
                return &v;
        }
        return nullptr;
    }

    // A piece of an event inside one measure, as written notes: exact values, tied. What is left
    // below the shortest value (a tuplet's rounding) joins the last note.
    struct Piece {
        int slots;
        const NoteValue* value;
        int tupletActual = 0; // time modification, 0: none
        int tupletNormal = 0;
    };

    std::vector<Piece> pieces(int slots, double tupletFactor)
    {
        // A tuplet is written as one note with a time modification: the smallest n up to 50 for
        // which factor times n is a whole number r within 1e-6 gives n actual notes in the time of
        // r normal ones.
        if (tupletFactor != 1 && tupletFactor > 0) {
            for (int n = 2; n <= 50; ++n) {
                const int r = int(std::lround(tupletFactor * n));
                if (r > 0 && std::abs(double(r) / n - tupletFactor) < 1e-6) {
                    // Example: 27 slots at factor 2/3 give 40.5, rounded to 41, which is no value;
                    // rounded to a multiple of 5 it is 40, an eighth, so one eighth marked 3 in
                    // the time of 2 is written.
                    const NoteValue* nominal = exactValue(int(std::lround(slots / tupletFactor)));
                    if (!nominal)
                        nominal = exactValue(int(std::lround(slots / tupletFactor / 5.0)) * 5);
                    if (nominal)
                        return { { slots, nominal, n, r } };
                    // When no written value fits, the tuplet is split as plain time below.
                    break;
                }
            }
        }
        std::vector<Piece> out;
        int left = slots;
        // Greedy split into the longest values that fit: 200 slots give a half (160) and an eighth
        // (40); fewer than 5 slots left over join the last piece, so durations still add up.
        while (left >= 5) {
            for (const NoteValue& v : kValues) {
                if (v.slots <= left) {
                    out.push_back({ v.slots, &v });
                    left -= v.slots;
                    break;
                }
            }
        }
        // Under 5 slots in all: one 64th that carries those few slots as its duration.
        if (out.empty())
            out.push_back({ 0, &kValues[std::size(kValues) - 1] });
        out.back().slots += left;
        return out;
    }

    // An ending bracket at a bar line: its numbers from the label ("1." -> 1, "1, 2." -> 1,2) or the
    // count of brackets so far, and the label as its text.
    struct Ending {
        const char* type = nullptr; // "start", "stop"; none
        QString number;
        QString label;
    };

    // Digits in the label become the number list, so "1, 2." gives "1,2"; a label without digits
    // takes the running count of brackets.
    Ending endingOf(const char* type, const QString& label, int count)
    {
        static const QRegularExpression digits(QStringLiteral("\\d+"));
        QStringList numbers;
        for (const QRegularExpressionMatch& m : digits.globalMatch(label))
            numbers << m.captured();
        return { type, numbers.isEmpty() ? QString::number(count) : numbers.join(u','), label };
    }

    // Children are written in the order bar-style, ending, repeat.
    void writeBarline(QXmlStreamWriter& xml, const char* location, const QString& style, const char* repeat,
        const Ending& ending = {})
    {
        xml.writeStartElement(QStringLiteral("barline"));
        xml.writeAttribute(QStringLiteral("location"), QLatin1String(location));
        if (!style.isEmpty())
            xml.writeTextElement(QStringLiteral("bar-style"), style);
        if (ending.type) {
            xml.writeStartElement(QStringLiteral("ending"));
            xml.writeAttribute(QStringLiteral("number"), ending.number);
            xml.writeAttribute(QStringLiteral("type"), QLatin1String(ending.type));
            // Only a start with a label shows text; any other ending is written with empty text.
            if (ending.label.isEmpty() || std::strcmp(ending.type, "start") != 0)
                xml.writeCharacters(QString());
            else
                xml.writeCharacters(ending.label);
            xml.writeEndElement();
        }
        if (repeat) {
            xml.writeEmptyElement(QStringLiteral("repeat"));
            xml.writeAttribute(QStringLiteral("direction"), QLatin1String(repeat));
        }
        xml.writeEndElement();
    }

    // "?" counts both as a repeat start here and as a repeat end in writeRightBarline.
    bool startsRepeat(QChar c)
    {
        return c == u'[' || c == u'?' || c == QChar(syntax::kRepeatStart3)
            || c == QChar(syntax::kRepeatStart4);
    }

    // Right-hand bar line of a measure ending at a bar line character (nothing for a plain one
    // that closes no ending).
    void writeRightBarline(QXmlStreamWriter& xml, QChar c, const Ending& ending)
    {
        // A repeat end or "?" gives a light-heavy backward repeat; a bar line that matches none of
        // these writes nothing unless an ending closes there.
        if (c == u']' || c == u'?' || c == QChar(syntax::kRepeatEnd3) || c == QChar(syntax::kRepeatEnd4))
            writeBarline(xml, "right", QStringLiteral("light-heavy"), "backward", ending);
        else if (c == u'"')
            writeBarline(xml, "right", QStringLiteral("light-heavy"), nullptr, ending);
        else if (c == u'{')
            writeBarline(xml, "right", QStringLiteral("light-light"), nullptr, ending);
        else if (c == QChar(syntax::kDashedBar))
            writeBarline(xml, "right", QStringLiteral("dashed"), nullptr, ending);
        else if (c == QChar(syntax::kInvisibleBar))
            writeBarline(xml, "right", QStringLiteral("none"), nullptr, ending);
        else if (ending.type)
            writeBarline(xml, "right", QString(), nullptr, ending);
    }

    void writeDirection(QXmlStreamWriter& xml, const Direction& d)
    {
        xml.writeStartElement(QStringLiteral("direction"));
        // Tempo goes above the staff; dynamics and wedges go below.
        xml.writeAttribute(QStringLiteral("placement"),
            d.kind == Direction::Kind::Tempo ? QStringLiteral("above") : QStringLiteral("below"));
        xml.writeStartElement(QStringLiteral("direction-type"));
        switch (d.kind) {
        case Direction::Kind::Dynamic:
            xml.writeStartElement(QStringLiteral("dynamics"));
            // The name, ppp to fff, becomes the element's own name inside dynamics.
            xml.writeEmptyElement(d.name);
            xml.writeEndElement();
            break;
        case Direction::Kind::Crescendo:
        case Direction::Kind::Diminuendo:
        case Direction::Kind::HairpinEnd:
            xml.writeEmptyElement(QStringLiteral("wedge"));
            xml.writeAttribute(QStringLiteral("type"),
                d.kind == Direction::Kind::Crescendo        ? QStringLiteral("crescendo")
                    : d.kind == Direction::Kind::Diminuendo ? QStringLiteral("diminuendo")
                                                            : QStringLiteral("stop"));
            // Every wedge carries number 1, so a stop closes whichever wedge is open in the part.
            xml.writeAttribute(QStringLiteral("number"), QStringLiteral("1"));
            break;
        case Direction::Kind::Tempo:
            xml.writeStartElement(QStringLiteral("metronome"));
            xml.writeTextElement(QStringLiteral("beat-unit"), QStringLiteral("quarter"));
            xml.writeTextElement(QStringLiteral("per-minute"), QString::number(d.tempo));
            xml.writeEndElement();
            break;
        }
        xml.writeEndElement();
        if (d.kind == Direction::Kind::Tempo) {
            // The sound element makes playback follow the tempo change, not only show it.
            xml.writeEmptyElement(QStringLiteral("sound"));
            xml.writeAttribute(QStringLiteral("tempo"), QString::number(d.tempo));
        }
        xml.writeEndElement();
    }

    // One verse's syllable: a trailing "-" says the word goes on in the next syllable.
    void writeLyric(QXmlStreamWriter& xml, int verse, QString text, bool& inWord)
    {
        // Trailing marks come off in reverse of how syllablesOf added them: the extender "_", then
        // the hyphen "-", then the zero-width space guarding a literal one; a lone "-" or "_"
        // stays as text.
        const bool extend = text.endsWith(u'_') && text.size() > 1;
        if (extend)
            text.chop(1);
        const bool goesOn = text.endsWith(u'-') && text.size() > 1;
        if (goesOn)
            text.chop(1);
        if (text.endsWith(QChar(0x200B)))
            text.chop(1);
        // The syllabic value follows whether the word goes on and whether one was open: three
        // syllables "a-", "b-", "c" give begin, middle, end.
        const char* syllabic = goesOn ? (inWord ? "middle" : "begin") : (inWord ? "end" : "single");
        inWord = goesOn;
        xml.writeStartElement(QStringLiteral("lyric"));
        xml.writeAttribute(QStringLiteral("number"), QString::number(verse + 1));
        xml.writeTextElement(QStringLiteral("syllabic"), QLatin1String(syllabic));
        xml.writeTextElement(QStringLiteral("text"), text);
        if (extend)
            xml.writeEmptyElement(QStringLiteral("extend"));
        xml.writeEndElement();
    }

    // `inWord` (per verse) is given with the first written piece of a note that carries syllables.
    void writeNote(QXmlStreamWriter& xml, const Event& e, const Piece& piece, bool tieStop, bool tieStart,
        int tonicLetter, int& notes, std::vector<bool>* inWord = nullptr, bool firstPiece = false,
        bool lastPiece = false)
    {
        // A rest still writes one note element.
        const size_t count = std::max<size_t>(e.pitches.size(), 1);
        for (size_t i = 0; i < count; ++i) {
            ++notes;
            xml.writeStartElement(QStringLiteral("note"));
            // Members after the first carry chord and share its duration.
            if (i > 0)
                xml.writeEmptyElement(QStringLiteral("chord"));
            if (e.pitches.empty()) {
                xml.writeEmptyElement(QStringLiteral("rest"));
            } else {
                const Spelled s = spell(e.pitches[i], tonicLetter);
                xml.writeStartElement(QStringLiteral("pitch"));
                xml.writeTextElement(QStringLiteral("step"), QString(QLatin1Char(s.step)));
                if (s.alter != 0)
                    xml.writeTextElement(QStringLiteral("alter"), QString::number(s.alter));
                xml.writeTextElement(QStringLiteral("octave"), QString::number(s.octave));
                xml.writeEndElement();
            }
            // The duration is in slots, which match the divisions written as kSlotsPerQuarter.
            xml.writeTextElement(QStringLiteral("duration"), QString::number(piece.slots));
            // Rests never carry ties; tie elements here give the sound, and the tied notations
            // below show them under the same conditions.
            const bool tied = !e.pitches.empty() && (tieStop || tieStart);
            if (tied && tieStop)
                xml.writeEmptyElement(QStringLiteral("tie")),
                    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
            if (tied && tieStart)
                xml.writeEmptyElement(QStringLiteral("tie")),
                    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
            xml.writeTextElement(QStringLiteral("voice"), QStringLiteral("1"));
            xml.writeTextElement(QStringLiteral("type"), QLatin1String(piece.value->type));
            for (int d = 0; d < piece.value->dots; ++d)
                xml.writeEmptyElement(QStringLiteral("dot"));
            if (piece.tupletActual > 0) {
                xml.writeStartElement(QStringLiteral("time-modification"));
                xml.writeTextElement(QStringLiteral("actual-notes"), QString::number(piece.tupletActual));
                xml.writeTextElement(QStringLiteral("normal-notes"), QString::number(piece.tupletNormal));
                xml.writeEndElement();
            }
            // Slurs go on the first chord member only: starts on the event's first written piece,
            // stops on its last.
            const bool slurs
                = i == 0 && ((firstPiece && !e.slurStarts.empty()) || (lastPiece && !e.slurStops.empty()));
            if (tied || slurs) {
                xml.writeStartElement(QStringLiteral("notations"));
                for (int number : lastPiece&& i == 0 ? e.slurStops : std::vector<int> {}) {
                    xml.writeEmptyElement(QStringLiteral("slur"));
                    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
                    xml.writeAttribute(QStringLiteral("number"), QString::number(number));
                }
                for (int number : firstPiece&& i == 0 ? e.slurStarts : std::vector<int> {}) {
                    xml.writeEmptyElement(QStringLiteral("slur"));
                    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
                    xml.writeAttribute(QStringLiteral("number"), QString::number(number));
                }
                if (tied && tieStop)
                    xml.writeEmptyElement(QStringLiteral("tied")),
                        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("stop"));
                if (tied && tieStart)
                    xml.writeEmptyElement(QStringLiteral("tied")),
                        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("start"));
                xml.writeEndElement();
            }
            // Lyrics go on the first member only, and only when inWord is passed, which the caller
            // does for the first piece at an event's own start.
            if (i == 0 && inWord) {
                for (size_t k = 0; k < e.lyrics.size(); ++k) {
                    // inWord grows with the verses met; a new verse starts outside any word.
                    if (k >= inWord->size())
                        inWord->resize(k + 1, false);
                    if (!e.lyrics[k].isEmpty()) {
                        bool on = (*inWord)[k];
                        writeLyric(xml, int(k), e.lyrics[k], on);
                        (*inWord)[k] = on;
                    }
                }
            }
            xml.writeEndElement();
        }
    }

    void writeCreator(QXmlStreamWriter& xml, const QString& type, const QString& text)
    {
        xml.writeStartElement(QStringLiteral("creator"));
        xml.writeAttribute(QStringLiteral("type"), type);
        xml.writeCharacters(text);
        xml.writeEndElement();
    }

    // Author lines: the lyricist and composer lines by their words, anything else as rights.
    void writeCreators(QXmlStreamWriter& xml, const QString& authors)
    {
        // A line with 词 or 詞, or starting with "words" or "lyrics", is a lyricist line and is
        // checked first; one with 曲, or starting with "music" or "composer", is a composer line;
        // the rest are joined into one rights text.
        QStringList rights;
        for (const QString& raw :
            authors.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            const QString lower = line.toLower();
            if (line.contains(u'词') || line.contains(u'詞') || lower.startsWith(QLatin1String("words"))
                || lower.startsWith(QLatin1String("lyrics")))
                writeCreator(xml, QStringLiteral("lyricist"), line);
            else if (line.contains(u'曲') || lower.startsWith(QLatin1String("music"))
                || lower.startsWith(QLatin1String("composer")))
                writeCreator(xml, QStringLiteral("composer"), line);
            else
                rights << line;
        }
        if (!rights.isEmpty())
            xml.writeTextElement(QStringLiteral("rights"), rights.join(QLatin1Char('\n')));
    }

} // namespace

MusicXmlResult writeMusicXml(QIODevice& out, const ScorePages& pages, const MusicXmlHeader& header)
{
    MusicXmlResult result;
    // A key index outside 0 to 16 falls back to 0, so the header key indexes the 17-entry tables.
    const int diao = (header.diao >= 0 && header.diao < 17) ? header.diao : 0;
    // loadPlayKey supplies the tempo for the opening metronome mark.
    const PlayKey key = loadPlayKey(diao, header.tempo, QStringLiteral("j"));
    ScoreEvents score = readScore(pages, diao, header.settings);
    // The stable sort by slot keeps the reading order within one slot, so a hairpin end written
    // before a new start at the same slot stays first.
    std::stable_sort(score.directions.begin(), score.directions.end(),
        [](const Direction& a, const Direction& b) { return a.at < b.at; });

    // Measures follow the first part's bar lines; a score without any is cut by its time signature.
    std::vector<int> bounds { 0 };
    // Bar lines at slot 0 or at or past the end add no bound; the score's end closes the last
    // measure when it lies past the last bar line.
    for (const auto& [at, c] : score.bars) {
        if (at > bounds.back() && at < score.total)
            bounds.push_back(at);
    }
    if (score.total > bounds.back())
        bounds.push_back(score.total);

    // A header time that cannot be read (older files hold other codes) is taken from the bars
    // themselves: the most common bar length, in quarters, or in eighths when it needs them.
    int beats = 4;
    int beatType = 4;
    // jiepai holds beats minus one in its tens and the power of the beat type in its units: 21
    // gives 3/4 and 52 gives 6/8; negative values, tens of 12 or more and units of 4 or more are
    // not read.
    const bool timeKnown = header.jiepai >= 0 && header.jiepai / 10 < 12 && header.jiepai % 10 < 4;
    if (timeKnown) {
        beats = header.jiepai / 10 + 1;
        beatType = 2 << (header.jiepai % 10);
    } else if (bounds.size() > 2) {
        // Otherwise the most frequent bar length decides, first measure included; on equal counts
        // the shortest length wins, as the map is ordered and max_element keeps the first maximum.
        std::map<int, int> lengths;
        for (size_t m = 0; m + 1 < bounds.size(); ++m)
            ++lengths[bounds[m + 1] - bounds[m]];
        const int common = std::max_element(lengths.begin(), lengths.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
        // Example: a common length of 240 is 3 quarters, giving 3/4; 120 is no whole number of
        // quarters but 3 eighths, giving 3/8; other lengths keep 4/4.
        if (common % kSlotsPerQuarter == 0 && common / kSlotsPerQuarter <= 12)
            beats = common / kSlotsPerQuarter;
        else if (common % (kSlotsPerQuarter / 2) == 0 && common / (kSlotsPerQuarter / 2) <= 12)
            beats = common / (kSlotsPerQuarter / 2), beatType = 8;
    }
    // Slots in one measure, with 80 a quarter: 3/4 gives 3 * 80 * 4 / 4 = 240 and 6/8 gives 6 * 80
    // * 4 / 8 = 240.
    const int measureSlots = beats * kSlotsPerQuarter * 4 / beatType;
    // Without any bar line the score is cut every measureSlots, the last measure short when the
    // total does not divide.
    if (score.bars.empty()) {
        bounds = { 0 };
        for (int at = measureSlots; at < score.total; at += measureSlots)
            bounds.push_back(at);
        if (score.total > 0)
            bounds.push_back(score.total);
    }
    const size_t measures = bounds.size() - 1;
    // A first measure shorter than a full one is a pickup: numbered 0 and marked implicit, so the
    // full measures count from 1.
    const bool pickup = measures > 1 && bounds[1] < measureSlots;

    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    // Standalone is written as "no".
    xml.writeStartDocument(QStringLiteral("1.0"), false);
    // The public MusicXML 4.0 partwise doctype; the reader needs no DTD to open the file.
    xml.writeDTD(
        QStringLiteral("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
                       "\"http://www.musicxml.org/dtds/partwise.dtd\">"));
    xml.writeStartElement(QStringLiteral("score-partwise"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("4.0"));
    if (!header.title.isEmpty()) {
        xml.writeStartElement(QStringLiteral("work"));
        xml.writeTextElement(QStringLiteral("work-title"), header.title);
        xml.writeEndElement();
    }
    if (!header.subtitle.isEmpty())
        xml.writeTextElement(QStringLiteral("movement-title"), header.subtitle);
    xml.writeStartElement(QStringLiteral("identification"));
    // Creators and rights belong inside identification, before the encoding element.
    writeCreators(xml, header.authors);
    xml.writeStartElement(QStringLiteral("encoding"));
    xml.writeTextElement(QStringLiteral("software"), QStringLiteral("Tunola"));
    // Today's date in ISO form as the encoding date.
    xml.writeTextElement(QStringLiteral("encoding-date"), QDate::currentDate().toString(Qt::ISODate));
    xml.writeEndElement();
    xml.writeEndElement();
    // Title and subtitle are also written as page-1 credits; an empty one is skipped.
    const auto credit = [&](const QString& type, const QString& words) {
        if (words.isEmpty())
            return;
        xml.writeStartElement(QStringLiteral("credit"));
        xml.writeAttribute(QStringLiteral("page"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("credit-type"), type);
        xml.writeTextElement(QStringLiteral("credit-words"), words);
        xml.writeEndElement();
    };
    credit(QStringLiteral("title"), header.title);
    credit(QStringLiteral("subtitle"), header.subtitle);

    xml.writeStartElement(QStringLiteral("part-list"));
    for (size_t p = 0; p < score.parts.size(); ++p) {
        xml.writeStartElement(QStringLiteral("score-part"));
        // Part ids P1, P2 and on match the part elements written below in the same order.
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("P%1").arg(p + 1));
        xml.writeTextElement(QStringLiteral("part-name"), score.parts[p].name);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    // Notes are spelled against the header tonic unless their Pitch carries the tonic of a key
    // change.
    const int tonicLetter = kKeys[diao].letter;
    // What changes in which measure: the measure that holds the slot it stands at.
    const auto measureOf = [&](int at) {
        const auto it = std::upper_bound(bounds.begin(), bounds.end(), at);
        return size_t(std::max<std::ptrdiff_t>(0, (it - bounds.begin()) - 1));
    };
    std::map<size_t, int> keyIn;
    // With several changes in one measure the latest slot wins, since the map is walked in slot
    // order.
    for (const auto& [at, k] : score.keys)
        keyIn[measureOf(at)] = k;
    std::map<size_t, std::pair<int, int>> timeIn;
    for (const auto& [at, t] : score.times) {
        // A time glyph in the first measure is left out; the first measure's attributes use beats
        // and beatType instead.
        if (measureOf(at) > 0)
            timeIn[measureOf(at)] = t;
    }
    std::map<size_t, Ending> endingFrom;
    std::map<size_t, Ending> endingTo;
    {
        // count numbers the brackets whose label has no digits; open holds the number of the
        // bracket still waiting for its stop.
        int count = 0;
        QString open;
        for (size_t m = 0; m < measures; ++m) {
            const auto start = score.endingStarts.lower_bound(bounds[m]);
            // The first ending start in [from, to) opens a bracket on this measure.
            if (start != score.endingStarts.end() && start->first < bounds[m + 1]) {
                endingFrom[m] = endingOf("start", start->second, ++count);
                open = endingFrom[m].number;
            }
            // A bracket closed at a bar line closes the measure before it.
            const auto stop = score.endingStops.lower_bound(bounds[m] + 1);
            if (stop != score.endingStops.end() && *stop <= bounds[m + 1] && !open.isEmpty()) {
                endingTo[m] = Ending { "stop", open, {} };
                open.clear();
            }
        }
    }
    for (size_t p = 0; p < score.parts.size(); ++p) {
        const PartTrack& part = score.parts[p];
        // Low voices read better in the bass clef.
        long long pitchSum = 0;
        long long pitchCount = 0;
        for (const Event& e : part.events) {
            for (const Pitch& pitch : e.pitches)
                pitchSum += pitch.midi, ++pitchCount;
        }
        // An average MIDI pitch below 55 gives the bass clef; a part of rests alone keeps the
        // treble clef.
        const bool bass = pitchCount > 0 && pitchSum < 55 * pitchCount;

        xml.writeStartElement(QStringLiteral("part"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("P%1").arg(p + 1));
        size_t next = 0;
        std::vector<bool> inWord;
        size_t nextDirection = 0;
        // Writes the sorted directions up to a slot through one cursor per part, stepping over
        // other parts' and erased ones; before chooses strictly below the slot instead of up to
        // it.
        const auto directionsUpTo = [&](int at, bool before) {
            for (; nextDirection < score.directions.size()
                 && (before ? score.directions[nextDirection].at < at
                            : score.directions[nextDirection].at <= at);
                 ++nextDirection) {
                const Direction& d = score.directions[nextDirection];
                if (d.part == int(p) && !d.erased)
                    writeDirection(xml, d);
            }
        };
        for (size_t m = 0; m < measures; ++m) {
            const int from = bounds[m];
            const int to = bounds[m + 1];
            xml.writeStartElement(QStringLiteral("measure"));
            // With a pickup the measures are numbered from 0, so the first full measure is 1.
            xml.writeAttribute(QStringLiteral("number"), QString::number(pickup ? m : m + 1));
            if (pickup && m == 0)
                xml.writeAttribute(QStringLiteral("implicit"), QStringLiteral("yes"));
            // A measure starting where a note record began asks for a new system, so staff lines
            // follow the jianpu lines; the first measure never carries one.
            if (m > 0 && score.lineStarts.count(from)) {
                xml.writeEmptyElement(QStringLiteral("print"));
                xml.writeAttribute(QStringLiteral("new-system"), QStringLiteral("yes"));
            }
            if (m == 0) {
                xml.writeStartElement(QStringLiteral("attributes"));
                xml.writeTextElement(QStringLiteral("divisions"), QString::number(kSlotsPerQuarter));
                xml.writeStartElement(QStringLiteral("key"));
                // A key-change sign over the first line gives the key the notes are spelled in.
                xml.writeTextElement(QStringLiteral("fifths"),
                    QString::number(kKeys[keyIn.count(0) ? keyIn[0] : diao].fifths));
                xml.writeEndElement();
                xml.writeStartElement(QStringLiteral("time"));
                xml.writeTextElement(QStringLiteral("beats"), QString::number(beats));
                xml.writeTextElement(QStringLiteral("beat-type"), QString::number(beatType));
                xml.writeEndElement();
                xml.writeStartElement(QStringLiteral("clef"));
                xml.writeTextElement(
                    QStringLiteral("sign"), bass ? QStringLiteral("F") : QStringLiteral("G"));
                xml.writeTextElement(
                    QStringLiteral("line"), bass ? QStringLiteral("4") : QStringLiteral("2"));
                xml.writeEndElement();
                xml.writeEndElement();
                // Only the first part carries the opening tempo.
                if (p == 0) {
                    xml.writeStartElement(QStringLiteral("direction"));
                    xml.writeAttribute(QStringLiteral("placement"), QStringLiteral("above"));
                    xml.writeStartElement(QStringLiteral("direction-type"));
                    xml.writeStartElement(QStringLiteral("metronome"));
                    xml.writeTextElement(QStringLiteral("beat-unit"), QStringLiteral("quarter"));
                    xml.writeTextElement(QStringLiteral("per-minute"), QString::number(key.tempo));
                    xml.writeEndElement();
                    xml.writeEndElement();
                    xml.writeEmptyElement(QStringLiteral("sound"));
                    xml.writeAttribute(QStringLiteral("tempo"), QString::number(key.tempo));
                    xml.writeEndElement();
                }
            }
            // Later key or time changes come as a separate attributes element at the start of
            // their measure.
            if (m > 0 && (keyIn.count(m) || timeIn.count(m))) {
                xml.writeStartElement(QStringLiteral("attributes"));
                if (keyIn.count(m)) {
                    xml.writeStartElement(QStringLiteral("key"));
                    xml.writeTextElement(QStringLiteral("fifths"), QString::number(kKeys[keyIn[m]].fifths));
                    xml.writeEndElement();
                }
                if (timeIn.count(m)) {
                    xml.writeStartElement(QStringLiteral("time"));
                    xml.writeTextElement(QStringLiteral("beats"), QString::number(timeIn[m].first));
                    xml.writeTextElement(QStringLiteral("beat-type"), QString::number(timeIn[m].second));
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
            const auto bar = score.bars.find(from);
            // The left barline is a repeat start, with an ending start on it when there is one, or
            // else a plain barline only when an ending starts here.
            const Ending opening = endingFrom.count(m) ? endingFrom[m] : Ending {};
            if (bar != score.bars.end() && startsRepeat(bar->second))
                writeBarline(xml, "left", QStringLiteral("heavy-light"), "forward", opening);
            else if (opening.type)
                writeBarline(xml, "left", QString(), nullptr, opening);

            // Skips events that end before this measure; next only moves forward, as measures and
            // events are both in slot order.
            while (next < part.events.size() && part.events[next].end <= from)
                ++next;
            // at tracks how far the measure is filled, so gaps before and after the events are
            // written as rests.
            int at = from;
            for (size_t i = next; i < part.events.size() && part.events[i].start < to; ++i) {
                const Event& e = part.events[i];
                // An event crossing a bar line is clipped to this measure; its rest is written in
                // the next measure, tied in.
                const int start = std::max(e.start, from);
                const int end = std::min(e.end, to);
                // Directions at or before this note's start are written just before it, so they
                // attach to it.
                directionsUpTo(start, false);
                if (start > at) // a part that starts late
                    for (const Piece& piece : pieces(start - at, 1))
                        writeNote(xml, Event {}, piece, false, false, tonicLetter, result.notes);
                const std::vector<Piece> written = pieces(end - start, e.tupletFactor);
                // heldIn: the note comes on from the previous measure or from a tied previous
                // event, so its first piece gets a tie stop; heldOut likewise gives the last piece
                // a tie start.
                const bool heldIn
                    = start > e.start || (i > 0 && part.events[i - 1].tieToNext && e.start == start);
                const bool heldOut = end < e.end || e.tieToNext;
                // Grace notes go only before an event's own start, not its continuations, and
                // carry no duration.
                if (start == e.start) {
                    for (const auto& [pitch, type] : e.graces) {
                        xml.writeStartElement(QStringLiteral("note"));
                        xml.writeEmptyElement(QStringLiteral("grace"));
                        const Spelled s = spell(pitch, tonicLetter);
                        xml.writeStartElement(QStringLiteral("pitch"));
                        xml.writeTextElement(QStringLiteral("step"), QString(QLatin1Char(s.step)));
                        if (s.alter != 0)
                            xml.writeTextElement(QStringLiteral("alter"), QString::number(s.alter));
                        xml.writeTextElement(QStringLiteral("octave"), QString::number(s.octave));
                        xml.writeEndElement();
                        xml.writeTextElement(QStringLiteral("voice"), QStringLiteral("1"));
                        xml.writeTextElement(QStringLiteral("type"), QLatin1String(type));
                        xml.writeEndElement();
                        ++result.notes;
                    }
                }
                // Pieces of one event are tied to each other; lyrics and slur starts go on the
                // first piece at the event's start, slur stops on the last piece at its end.
                for (size_t k = 0; k < written.size(); ++k)
                    writeNote(xml, e, written[k], k > 0 || heldIn, k + 1 < written.size() || heldOut,
                        tonicLetter, result.notes, k == 0 && start == e.start ? &inWord : nullptr,
                        k == 0 && start == e.start, k + 1 == written.size() && end == e.end);
                at = end;
            }
            // A part that ends early is filled with rests up to the bar line.
            if (at < to)
                for (const Piece& piece : pieces(to - at, 1))
                    writeNote(xml, Event {}, piece, false, false, tonicLetter, result.notes);
            // Before the last measure, directions standing on the bar line wait for the next
            // measure's first note; in the last measure those at the final slot are written at its
            // end.
            directionsUpTo(to, m + 1 < measures);
            const auto closing = score.bars.find(to);
            // No bar character at the measure's end is treated as "/", which writes no barline
            // unless an ending closes there.
            writeRightBarline(xml, closing != score.bars.end() ? closing->second : QChar(u'/'),
                endingTo.count(m) ? endingTo[m] : Ending {});
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();

    result.parts = int(score.parts.size());
    result.measures = int(measures);
    // hasError also reports a write that failed on the device.
    result.ok = !xml.hasError();
    if (!result.ok)
        result.error = QStringLiteral("cannot write the MusicXML text");
    return result;
}

MusicXmlHeader loadMusicXmlHeader(Document& doc)
{
    MusicXmlHeader header;
    clsDB& db = doc.memdata();
    // The tempo is read before the header selection, so it is set even when no header record is
    // found; the other fields then keep their defaults.
    header.tempo = loadPlayKey(db).tempo;
    if (!db.select(Selection::header()) || db.isEOF())
        return header;
    // The name field holds the title and the subtitle on its first two lines.
    const QStringList lines = db.fieldText(QStringLiteral("name")).split(QStringLiteral("\r\n"));
    header.title = lines.value(0).trimmed();
    header.subtitle = lines.value(1).trimmed();
    header.authors = db.fieldText(QStringLiteral("copyright"));
    header.diao = db.fieldInt(QStringLiteral("diao"));
    header.jiepai = db.fieldInt(QStringLiteral("jiepai"));
    header.settings = doc.settings();
    return header;
}

MusicXmlResult exportMusicXmlFile(Document& doc, const QString& path)
{
    const MusicXmlHeader header = loadMusicXmlHeader(doc);
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed
    // export leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return { false, QStringLiteral("cannot write ") + path };
    MusicXmlResult result = writeMusicXml(file, documentPages(doc), header);
    // A failed commit turns even a fully written score into an error.
    if (result.ok && !file.commit())
        result = { false, QStringLiteral("cannot write ") + path };
    return result;
}

} // namespace tunola
