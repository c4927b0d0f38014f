/*
 * Implements the lyric reading that puts syllables only on notes that start a sound. It reads and
 * writes the marker item in a lyric record's exp, gives each note position of a voice a role, cuts
 * a verse into syllables, and matches those syllables to positions. noteRoles walks the voice's
 * cells with a PitchReader, which carries accidentals through a bar, and a small tie state. Its
 * vector feeds soundingLyricText, syllableNotes and heldUntil. heldUntil must get the same roles
 * that syllableNotes was given, because it indexes roles by the note numbers syllableNotes
 * returned.
 */
#include "render/LyricSyllables.h"

#include "render/CellTokens.h"
#include "render/NoteSyntax.h"
#include "render/TextLines.h"
#include "render/TimeWalk.h"
#include "store/DocSettings.h"

#include <QHash>
#include <algorithm>

namespace tunola {

using namespace syntax;

// The marker counts as on only when that item is exactly "1"; an empty or any other item means the
// older reading.
bool soundingLyrics(const QString& exp)
{
    return splitItems(exp, u',', kSoundingLyricsItem + 1)[kSoundingLyricsItem] == QLatin1String("1");
}

QString newLyricExp() { return expWithSoundingLyrics(QStringLiteral("1,"), true); }

QString expWithSoundingLyrics(const QString& exp, bool on)
{
    // An empty exp is read as "0,", so the result still carries item 0.
    QStringList items = splitItems(exp.isEmpty() ? QStringLiteral("0,") : exp, u',', kSoundingLyricsItem + 1);
    items[kSoundingLyricsItem] = on ? QStringLiteral("1") : QString();
    // Items end with their separator; trailing empty ones are left off as older lines have them.
    int last = 0;
    // Only items up to the last non-empty one are written. Clearing the marker of "0" followed by
    // empty items and "1" therefore gives just "0,".
    for (int i = 0; i < items.size(); ++i)
        if (!items[i].isEmpty())
            last = i;
    QString out;
    for (int i = 0; i <= last; ++i)
        out += items[i] + u',';
    return out;
}

namespace {

    // Playback's reading of a connection: a repeated pitch is held between its start and its end.
    enum class Tie { None, Started, Running, Ending };

    // The written pitches of a note or chord, with the accidentals that hold in the bar, as one
    // comparable key.
    class PitchReader {
    public:
        // Called at each bar line, because an accidental holds only until the bar ends.
        void newBar() { held.clear(); }

        // Marks before a note: octave dots and accidentals.
        void octave(int dots) { octaveShift = dots; }
        void accidental(QChar c) { pending = c; }

        // The key is the degree followed by the octave shift, plus the accidental held at that
        // place. After octave(2) and accidental a, degree 3 gives "32a". A later unmarked 3 at the
        // same shift in the bar also gives "32a", because the accidental was stored in held. The
        // pending mark and the shift are reset after each note, so they apply to one note only.
        QString note(QChar degree)
        {
            const QString place = QString(degree) + QString::number(octaveShift);
            if (!pending.isNull())
                held[place] = pending;
            const QChar acc = held.value(place);
            pending = QChar();
            octaveShift = 0;
            return place + (acc.isNull() ? QString() : QString(acc));
        }

        // The chord shares the bar's accidental state, so marks inside a chord carry on through
        // the bar. Sorting the keys makes the result independent of the order the pitches were
        // written.
        QString chord(const QString& inside)
        {
            QStringList keys;
            for (QChar c : inside) {
                if (isAccidental(c))
                    accidental(c);
                else if (isOctaveMark(c) || octaveDots(c) != 0)
                    octave(octaveDots(c));
                else if (isDigitNote(c))
                    keys << note(c);
            }
            keys.sort();
            return keys.join(u' ');
        }

    private:
        // The accidental for each degree-and-octave place in the current bar.
        QHash<QString, QChar> held;
        // The accidental waiting for the next note; it is null when there is none.
        QChar pending;
        int octaveShift = 0;
    };

    // Only these cell kinds count as positions; the roles vector gets exactly one entry per such
    // cell, in cell order.
    bool isPositionCell(const Cell& c)
    {
        return c.kind == CellKind::Note || c.kind == CellKind::Chord || c.kind == CellKind::BarRepeat
            || c.kind == CellKind::WholeBarRest;
    }

    // A verse number: digits and a full stop, typed as the verse's first token.
    bool isVerseNumber(const QString& t)
    {
        // One to three digits and then '.', as in "1." or "12."; "1234." is too long and "." alone
        // is too short.
        if (t.size() < 2 || t.size() > 4 || !t.endsWith(u'.'))
            return false;
        for (int i = 0; i + 1 < t.size(); ++i)
            if (!t[i].isDigit())
                return false;
        return true;
    }

    // An en dash or an em dash standing alone as a token.
    bool isDashToken(const QString& t) { return t == u"–" || t == u"—"; }

} // namespace

std::vector<NoteRole> noteRoles(const VoiceCells& voice)
{
    std::vector<NoteRole> roles;
    PitchReader pitch;
    Tie tie = Tie::None;
    bool sounding = false;
    QString last; // pitch key of what sounds
    for (const Cell& cell : voice.cells) {
        QString key;
        QChar noteChar;
        for (const Token& t : tokenizeCell(cell.text)) {
            switch (t.kind) {
            case TokenKind::SlurOpen:
                tie = Tie::Started;
                break;
            case TokenKind::SlurClose:
                if (tie != Tie::None)
                    tie = Tie::Ending;
                break;
            case TokenKind::BarLine:
                pitch.newBar();
                break;
            case TokenKind::Accidental:
                pitch.accidental(t.ch);
                break;
            case TokenKind::Octave:
                pitch.octave(t.number);
                break;
            case TokenKind::Note:
                // Only the first Note or Chord token of a cell sets its pitch; later ones in the
                // same cell are ignored.
                if (noteChar.isNull()) {
                    noteChar = t.ch;
                    if (isDigitNote(t.ch))
                        key = pitch.note(t.ch);
                }
                break;
            case TokenKind::Chord:
                if (noteChar.isNull()) {
                    noteChar = u'q';
                    key = pitch.chord(t.text);
                }
                break;
            default:
                break;
            }
        }
        if (isPositionCell(cell)) {
            NoteRole role = NoteRole::Silent;
            if (!key.isEmpty()) {
                // A note is held only inside a running or ending connection, while something
                // sounds, and with the same key as the last sounding note. Take three cells of one
                // pitch, where the first opens a connection and the last closes it: their roles
                // are Starts, Continues, Continues.
                const bool held = (tie == Tie::Running || tie == Tie::Ending) && sounding && key == last;
                role = held ? NoteRole::Continues : NoteRole::Starts;
                sounding = true;
                last = key;
            } else if (noteChar == u':') {
                role = sounding ? NoteRole::Continues : NoteRole::Silent;
            } else {
                // Any other position without a key (for example a non-digit note) ends the sound,
                // so a following note cannot be held.
                sounding = false;
                last.clear();
            }
            roles.push_back(role);
        }
        // The tie state moves on only after the cell's role is set. This lets the opening cell
        // still start its note and the closing cell still be held. Cells that are not positions
        // also advance it.
        if (tie == Tie::Ending)
            tie = Tie::None;
        else if (tie == Tie::Started)
            tie = Tie::Running;
    }
    return roles;
}

QString soundingLyricText(const QString& text, const std::vector<NoteRole>& roles)
{
    QStringList verses = text.split(QStringLiteral("\r\n"));
    for (QString& line : verses) {
        // The older reading: every token but spaces and "<H>"/"<S>" takes the next note.
        QString out;
        qsizetype pos = 0; // copied up to here
        qsizetype scan = 0; // tokens found up to here
        size_t note = 0;
        for (const TextToken& t : tokenizeLine(line, true, false)) {
            const QString whole = t.prefix + t.text;
            if (whole.isEmpty())
                continue;
            // Each token is found in the raw line from where the previous one ended, so spacing
            // the tokenizer drops is copied verbatim. If a token is not found, the scan stops and
            // the rest of the line is copied unchanged.
            const qsizetype at = line.indexOf(whole, scan);
            if (at < 0)
                break;
            scan = at + whole.size();
            const bool takesNote = !t.text.trimmed().isEmpty() && t.text != u"<H>" && t.text != u"<S>";
            const bool placeholder = t.text == u"/" || t.text == u"／";
            // A placeholder goes only when its note exists and does not start a sound;
            // placeholders beyond the last role stay. With roles Starts, Continues, Starts and the
            // line "a / b", the "/" is note 1, so it goes and the line becomes "a b".
            if (takesNote && placeholder && note < roles.size() && roles[note] != NoteRole::Starts) {
                out += line.mid(pos, at - pos);
                pos = at + whole.size();
            }
            if (takesNote)
                ++note;
        }
        out += line.mid(pos);
        // The spaces around a placeholder that went close up.
        if (out != line) {
            // This collapses every double space in the line, not only the one at the removed
            // placeholder, but it runs only when something was removed.
            while (out.contains(QLatin1String("  ")))
                out.replace(QLatin1String("  "), QLatin1String(" "));
            while (out.endsWith(u' ') && !line.endsWith(u' '))
                out.chop(1);
        }
        line = out;
    }
    return verses.join(QStringLiteral("\r\n"));
}

LyricVerse parseVerse(const QString& line, bool vertical)
{
    LyricVerse verse;
    auto& out = verse.syllables;
    // Looks back for the latest Text syllable and skips Hide/Show entries. A melisma in between
    // blocks it, so a hyphen or underscore after "/" attaches to nothing.
    auto previousText = [&]() -> LyricSyllable* {
        for (auto it = out.rbegin(); it != out.rend(); ++it) {
            if (it->kind == LyricSyllable::Kind::Text)
                return &*it;
            if (it->kind == LyricSyllable::Kind::Melisma)
                return nullptr;
        }
        return nullptr;
    };
    bool first = true;
    auto word = [&](const QString& text, const QString& prefix) {
        // The number is taken only from the verse's first word, without a prefix, and only once.
        // Hide/Show do not clear first, so "<H>1." still gives a number, but any earlier syllable
        // or melisma does.
        if (first && verse.number.isEmpty() && prefix.isEmpty() && isVerseNumber(text)) {
            verse.number = text;
            return;
        }
        first = false;
        // Hyphens split a word into syllables, underscores hold the syllable before them; either
        // standing alone belongs to the syllable before.
        QString current;
        QString pre = prefix;
        // An empty current means the hyphen or underscore has no letters before it in this word,
        // so it marks the previous Text syllable instead. In "twin - kle", the lone "-" sets
        // hyphenAfter on "twin"; "twin-kle_" gives "twin" a hyphen and "kle" an extender.
        auto flush = [&](bool hyphen, bool extender) {
            if (current.isEmpty()) {
                if (LyricSyllable* p = previousText()) {
                    p->hyphenAfter = p->hyphenAfter || hyphen;
                    p->extender = p->extender || extender;
                }
                return;
            }
            LyricSyllable s;
            s.text = current;
            s.prefix = pre;
            s.hyphenAfter = hyphen;
            s.extender = extender;
            out.push_back(s);
            current.clear();
            // The prefix goes only to the word's first syllable.
            pre.clear();
        };
        for (QChar c : text) {
            if (c == u'-')
                flush(true, false);
            else if (c == u'_')
                flush(false, true);
            else
                current += c;
        }
        if (!current.isEmpty())
            flush(false, false);
    };

    auto segment = [&](const QString& part) {
        for (const TextToken& t : tokenizeLine(part, true, vertical)) {
            if (t.text == u"<H>" || t.text == u"<S>") {
                LyricSyllable s;
                s.kind = t.text == u"<H>" ? LyricSyllable::Kind::Hide : LyricSyllable::Kind::Show;
                out.push_back(s);
                continue;
            }
            if (t.text.trimmed().isEmpty())
                continue;
            if (t.text == u"/" || t.text == u"／") {
                LyricSyllable s;
                s.kind = LyricSyllable::Kind::Melisma;
                out.push_back(s);
                first = false;
                continue;
            }
            if (isDashToken(t.text)) {
                if (LyricSyllable* p = previousText())
                    p->hyphenAfter = true;
                continue;
            }
            const QChar c = t.text[0];
            // Words starting with a single-byte character or a pinyin vowel are split by word();
            // any other token becomes one syllable as a whole.
            if (isSingleByteChar(c) || isPinyinVowel(c)) {
                word(t.text, t.prefix);
                continue;
            }
            // A Chinese character with its punctuation, one note as always; the space after it
            // separates, it is not part of the syllable.
            first = false;
            LyricSyllable s;
            s.text = t.text;
            while (s.text.size() > 1 && s.text.endsWith(u' '))
                s.text.chop(1);
            s.prefix = t.prefix;
            out.push_back(s);
        }
    };

    // "|...|" is one syllable whatever it holds.
    int i = 0;
    const int n = int(line.size());
    // Text between two bars becomes one Text syllable as it stands, with no hyphen or underscore
    // split; it may be empty. A bar with no closing bar runs to the end of the line.
    while (i < n) {
        const int bar = int(line.indexOf(u'|', i));
        if (bar < 0) {
            segment(line.mid(i));
            break;
        }
        segment(line.mid(i, bar - i));
        int end = int(line.indexOf(u'|', bar + 1));
        if (end < 0)
            end = n;
        LyricSyllable s;
        s.text = line.mid(bar + 1, end - bar - 1);
        first = false;
        out.push_back(s);
        i = end + 1;
    }
    return verse;
}

// Each syllable that is not Hide/Show, melismas included, takes the next Starts position in order.
// Once the positions run out, it gets -1. With roles Starts, Continues, Starts, Silent, Starts,
// the syllables "a", "/", "b" get 0, 2 and 4.
std::vector<int> syllableNotes(const LyricVerse& verse, const std::vector<NoteRole>& roles)
{
    std::vector<int> notes;
    size_t next = 0;
    for (const LyricSyllable& s : verse.syllables) {
        if (s.kind == LyricSyllable::Kind::Hide || s.kind == LyricSyllable::Kind::Show) {
            notes.push_back(-1);
            continue;
        }
        while (next < roles.size() && roles[next] != NoteRole::Starts)
            ++next;
        notes.push_back(next < roles.size() ? int(next++) : -1);
    }
    return notes;
}

// The bound is the note of the next syllable that draws. Melismas before it are skipped, but the
// last one's note is kept, so the walk may pass the Starts notes they cover. The walk stops at a
// Silent note or at a later Starts note. With roles S, C, S, C, S and syllables "a", "/", "b"
// (notes 0, 2, 4), syllable 0 gives 3. The syllable's own extender flag is not read.
int heldUntil(const LyricVerse& verse, const std::vector<int>& notes, size_t k, const std::vector<NoteRole>& roles)
{
    if (k >= notes.size() || notes[k] < 0)
        return -1;
    const int note = notes[k];
    int bound = -1;
    int lastMelisma = -1;
    for (size_t j = k + 1; j < verse.syllables.size() && j < notes.size(); ++j) {
        if (notes[j] < 0)
            continue;
        if (verse.syllables[j].kind == LyricSyllable::Kind::Melisma) {
            lastMelisma = notes[j];
            continue;
        }
        bound = notes[j];
        break;
    }
    const int limit = bound >= 0 ? bound : int(roles.size());
    int end = note;
    for (int i = note + 1; i < limit; ++i) {
        if (roles[size_t(i)] == NoteRole::Silent)
            break;
        if (roles[size_t(i)] == NoteRole::Starts && i > lastMelisma)
            break;
        end = i;
    }
    return end;
}

} // namespace tunola
