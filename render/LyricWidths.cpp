/*
 * Works out the room each note position of a voice needs for the lyric lines under it, and finds
 * the lyric records that belong under a note line. JiSuanGeCiKuanDu goes through each record and
 * verse. Lines marked for the sounding-notes reading are cut with parseVerse and placed with
 * syllableNotes on the given roles. Other lines are cut by splitSyllables, one syllable per
 * position in order. Each position keeps the widest need over all verses and records; positions
 * still at zero get the placeholder width.
 */
#include "render/LyricWidths.h"

#include "render/DrawContext.h"
#include "render/Primitives.h"

#include <algorithm>

namespace tunola {

namespace {

    bool isOpening(QChar c) { return c == u'(' || c == u'（' || c == u'"' || c == u'“' || c == u'《'; }

    bool isClosing(QChar c)
    {
        static const QString closing = QStringLiteral("，。！？》；”）、：,.!?;\") :-");
        return closing.contains(c);
    }

    // Anything below 0x100, the Latin-1 range, counts as single-byte.
    bool isSingleByte(QChar c) { return c.unicode() < 0x100; }

} // namespace

std::vector<Syllable> splitSyllables(const QString& verse)
{
    std::vector<Syllable> out;
    QString opening;
    int i = 0;
    const int n = int(verse.size());
    // Opening marks gathered so far are attached to the syllable being emitted and then cleared;
    // marks left at the end of a verse are dropped.
    auto emit = [&](const QString& text, bool placeholder) {
        out.push_back({ text, opening, placeholder });
        opening.clear();
    };
    while (i < n) {
        QChar c = verse[i];
        if (c == u' ') {
            ++i;
            continue;
        }
        // A view, not a copy: this is asked at every character of every verse.
        const QStringView three = QStringView(verse).mid(i, 3);
        if (three == QLatin1String("<H>") || three == QLatin1String("<S>")) {
            i += 3;
            continue;
        }
        // A bar with no closing bar takes the rest of the verse.
        if (c == u'|') {
            int end = int(verse.indexOf(u'|', i + 1));
            if (end < 0)
                end = n;
            emit(verse.mid(i + 1, end - i - 1), false);
            i = end + 1;
            continue;
        }
        if (c == u'/') {
            emit(QStringLiteral("/"), true);
            ++i;
            continue;
        }
        if (isOpening(c)) {
            opening += c;
            ++i;
            continue;
        }
        // Only a word's first character is tested by isOpening, so an opening mark after letters,
        // such as "a(b", stays inside the word.
        if (isSingleByte(c)) {
            int start = i;
            while (
                i < n && isSingleByte(verse[i]) && verse[i] != u' ' && verse[i] != u'/' && verse[i] != u'|')
                ++i;
            emit(verse.mid(start, i - start), false);
            continue;
        }
        // A double-byte character; the closing punctuation after it hangs at no width.
        emit(QString(c), false);
        ++i;
        // Spaces are excluded here although the closing set holds one, so a space still ends the
        // syllable.
        while (i < n && isClosing(verse[i]) && verse[i] != u' ')
            ++i;
    }
    return out;
}

std::vector<double> JiSuanGeCiKuanDu(
    DrawContext& dc, const std::vector<const Record*>& lyrics, int noteCount, const std::vector<NoteRole>& roles)
{
    std::vector<double> widths(std::max(noteCount, 0), 0.0);
    double placeholder = 0;
    // Each record sets the bold and italic style it asks for; the caller's style is put back at
    // the end.
    const int savedStyle = dc.fontStyle;
    for (const Record* r : lyrics) {
        if (!r)
            continue;
        dc.fontStyle = (r->fb ? 1 : 0) + (r->fi ? 2 : 0);
        // The font size is truncated to a whole number before measuring.
        const double size = int(r->fs);
        const double slash = 1.5 * MeasureTextWidth(dc, r->fn, size, QStringLiteral("/"));
        // The placeholder is the widest 1.5-times "/" over all records, whatever reading each
        // uses.
        placeholder = std::max(placeholder, slash);
        QString text = r->datap;
        // Line breaks are normalized so the split on '\n' gives one verse per line.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (soundingLyrics(r->exp)) {
            const double hyphen = MeasureTextWidth(dc, r->fn, size, QStringLiteral("-"));
            for (const QString& line : text.split(u'\n')) {
                const LyricVerse verse = parseVerse(line);
                const std::vector<int> notes = syllableNotes(verse, roles);
                for (size_t k = 0; k < notes.size(); ++k) {
                    const LyricSyllable& s = verse.syllables[k];
                    if (notes[k] < 0 || s.kind != LyricSyllable::Kind::Text)
                        continue;
                    QString shown = s.prefix + s.text;
                    shown.replace(u'`', u' ');
                    // Air on both sides of the syllable, and room for the hyphen that joins it on.
                    double w = MeasureTextWidth(dc, r->fn, size, shown) + hyphen;
                    if (s.hyphenAfter)
                        w += hyphen;
                    // The widths grow past noteCount when a verse reaches further.
                    if (size_t(notes[k]) >= widths.size())
                        widths.resize(size_t(notes[k]) + 1, 0.0);
                    widths[size_t(notes[k])] = std::max(widths[size_t(notes[k])], w);
                }
            }
            continue;
        }
        for (const QString& verse : text.split(u'\n')) {
            std::vector<Syllable> syllables = splitSyllables(verse);
            for (size_t k = 0; k < syllables.size(); ++k) {
                const Syllable& s = syllables[k];
                double w = s.placeholder ? slash : MeasureTextWidth(dc, r->fn, size, s.text);
                if (!s.opening.isEmpty())
                    w += 0.3 * MeasureTextWidth(dc, r->fn, size, s.opening);
                if (k >= widths.size())
                    widths.resize(k + 1, 0.0);
                widths[k] = std::max(widths[k], w);
            }
        }
    }
    dc.fontStyle = savedStyle;
    for (double& w : widths) {
        // Positions no verse reached, and empty syllables, fall back to the placeholder width.
        // With no records at all, the placeholder stays 0.
        if (w == 0)
            w = placeholder;
    }
    return widths;
}

std::vector<const Record*> lyricRecordsBelow(const std::vector<const Record*>& following, const Record& note)
{
    std::vector<const Record*> out;
    for (const Record* r : following) {
        if (!r)
            continue;
        // The scan ends at the first note-layer record that is not tagged "BC"; note records
        // tagged "BC" are passed over. Null entries are skipped.
        if (r->t == LayerNote && r->bak != QLatin1String("BC"))
            break;
        if (r->t == LayerWord && r->y >= note.y)
            out.push_back(r);
    }
    return out;
}

} // namespace tunola
