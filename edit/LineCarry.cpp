#include "edit/LineCarry.h"

#include "edit/CacheInvalidation.h"
#include "edit/PageRecords.h"
#include "music/TempoMark.h"
#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "render/Marks.h"
#include "store/Document.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunola {

namespace {
    // The page's records from the top down: a line's lyrics and marks are found below and around it.
    std::vector<Record> pageRecords(Document& doc, int page)
    {
        std::vector<Record> out = recordsOfPage(doc, page);
        std::stable_sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.y < b.y; });
        return out;
    }

    // The lyric lines the renderer places under `line`: those that follow it down the page until the
    // next notation line.
    std::vector<const Record*> lyricsUnder(const std::vector<Record>& records, const Record& line)
    {
        std::vector<const Record*> out;
        bool after = false;
        for (const Record& r : records) {
            if (r.bh == line.bh) {
                after = true;
                continue;
            }
            if (!after || r.y < line.y)
                continue;
            if (isNotationLine(r))
                break;
            if (r.t == LayerWord)
                out.push_back(&r);
        }
        return out;
    }

    // The vertical extent of a line with its lyrics: marks between the notes and the words belong
    // to it as much as marks over the notes.
    std::pair<double, double> blockOf(const std::vector<Record>& records, const Record& line)
    {
        double bottom = line.h;
        for (const Record* l : lyricsUnder(records, line))
            bottom = std::max<double>(bottom, l->h);
        return { line.y, bottom };
    }

    // Where the notes of each voice stand, as the line renderer lays the line out (without drawing).
    std::vector<VoicePlacement> placeNotes(
        const DocSettings& settings, const Record& line, const std::vector<Record>& lyrics)
    {
        DrawContext dc;
        dc.settings = settings;
        LineEnv env;
        for (const Record& l : lyrics)
            env.following.push_back(&l);
        return txttopic(dc, line, env).voices;
    }

    // The voice a mark stands by: the one whose band is nearest its middle.
    int voiceNear(const std::vector<VoicePlacement>& voices, double y)
    {
        int best = -1;
        double bestDistance = std::numeric_limits<double>::max();
        for (size_t i = 0; i < voices.size(); ++i) {
            const double top = voices[i].top, bottom = std::max(voices[i].bandEnd, top);
            const double d = y < top ? top - y : y > bottom ? y - bottom : 0;
            if (d < bestDistance && !voices[i].notes.empty()) {
                bestDistance = d;
                best = int(i);
            }
        }
        return best;
    }

    double centreOf(const NotePosition& n) { return n.x + n.width / 2; }

    // The note whose middle is nearest `x`.
    size_t nearestNote(const std::vector<NotePosition>& notes, double x)
    {
        size_t best = 0;
        for (size_t i = 1; i < notes.size(); ++i)
            if (std::abs(centreOf(notes[i]) - x) < std::abs(centreOf(notes[best]) - x))
                best = i;
        return best;
    }

    bool sameLayout(const Record& a, const Record& b)
    {
        return a.datap == b.datap && a.exp == b.exp && a.fn == b.fn && a.fs == b.fs && a.fb == b.fb
            && a.fi == b.fi && std::abs((a.w - a.x) - (b.w - b.x)) < 0.5f;
    }

    bool storeBox(Document& doc, const Record& old, double x, double y, double w, double h, int page,
        QList<int>& emptied)
    {
        const auto merge = [&](const QList<int>& more) {
            for (int bh : more)
                if (!emptied.contains(bh))
                    emptied << bh;
        };
        merge(EditNeedChg(doc, old.t == LayerWord ? 2 : 3, old.y, old.bh));
        clsDB& db = doc.tempdata();
        if (!db.select(Selection::byBh(old.bh)) || db.isEOF())
            return false;
        db.setField(QStringLiteral("x"), x);
        db.setField(QStringLiteral("y"), y);
        db.setField(QStringLiteral("w"), w);
        db.setField(QStringLiteral("h"), h);
        db.setField(QStringLiteral("p"), page);
        db.setField(QStringLiteral("draw"), QString());
        const bool ok = db.Update();
        merge(EditNeedChg(doc, old.t == LayerWord ? 2 : 3, y, old.bh));
        return ok;
    }
} // namespace

double lineBlockBottom(Document& doc, const Record& line)
{
    if (!isNotationLine(line))
        return line.h;
    // The line as the page holds it (a copy carries the original's place and text).
    const std::vector<Record> records = pageRecords(doc, line.p);
    for (const Record& r : records)
        if (isNotationLine(r) && (r.bh == line.bh || (r.y == line.y && r.datap == line.datap)))
            return std::max<double>(line.h, blockOf(records, r).second);
    return line.h;
}

bool isLineMark(const Record& r)
{
    if (r.note || r.bak.contains(QLatin1String("BT")) || r.bak == QLatin1String("YM") || r.bak == QLatin1String("BC")
        || r.datap.isEmpty())
        return false;
    if (r.t == LayerMore)
        return true;
    if (r.t != LayerTitle)
        return false;
    // Among the texts only the signs written over a line: a new key, a new tempo.
    return keyChangeIndex(r.datap).has_value() || tempoMarkOf(r).has_value()
        || (r.fn == QLatin1String("LFss_A") && r.datap.startsWith(QLatin1String("1=")));
}

int lineOfMark(const std::vector<Record>& pageRecords, const Record& mark)
{
    const double centre = (double(mark.y) + mark.h) / 2;
    int best = 0;
    double bestDistance = kMarkReach;
    for (const Record& n : pageRecords) {
        if (!isNotationLine(n) || n.p != mark.p)
            continue;
        const auto [top, bottom] = blockOf(pageRecords, n);
        const double d = centre < top ? top - centre : centre > bottom ? centre - bottom : 0;
        // On a tie the line below wins: a mark between two lines is written over the next one.
        if (d < bestDistance || (d == bestDistance && best != 0)) {
            bestDistance = d;
            best = n.bh;
        }
    }
    return best;
}

void LineCarry::capture(Document& doc, const QList<int>& lines, const QList<int>& moving, bool withLyrics)
{
    std::map<int, std::vector<Record>> pages;
    m_settings = doc.settings();
    clsDB& db = doc.tempdata();
    for (int bh : lines) {
        if (m_lines.count(bh) || !db.select(Selection::byBh(bh)) || db.isEOF())
            continue;
        const Record line = db.current();
        if (!isNotationLine(line))
            continue;
        auto found = pages.find(line.p);
        if (found == pages.end())
            found = pages.emplace(line.p, pageRecords(doc, line.p)).first;
        const std::vector<Record>& records = found->second;
        Line entry;
        entry.old = line;
        for (const Record* l : lyricsUnder(records, line)) {
            entry.lyrics.push_back(*l);
            if (withLyrics && !moving.contains(l->bh))
                entry.riders.push_back({ *l, true });
        }
        for (const Record& r : records)
            if (isLineMark(r) && !moving.contains(r.bh) && lineOfMark(records, r) == line.bh)
                entry.riders.push_back({ r, false });
        if (!entry.riders.empty())
            m_lines.emplace(bh, std::move(entry));
    }
}

QList<int> LineCarry::carriedBy(int line) const
{
    QList<int> out;
    if (const auto found = m_lines.find(line); found != m_lines.end())
        for (const Rider& r : found->second.riders)
            out << r.old.bh;
    return out;
}

QList<int> LineCarry::apply(Document& doc)
{
    QList<int> emptied;
    clsDB& db = doc.tempdata();
    for (const auto& [bh, line] : m_lines) {
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            continue;
        const Record now = db.current();
        const double dx = double(now.x) - line.old.x, dy = double(now.y) - line.old.y;
        const bool relaid = m_relayout || !sameLayout(line.old, now);
        if (dx == 0 && dy == 0 && now.p == line.old.p && !relaid)
            continue;

        // Only when the notes may have moved against the line is it laid out, before and after.
        std::vector<VoicePlacement> before, after;
        if (relaid) {
            bool anyMark = false;
            for (const Rider& r : line.riders)
                anyMark = anyMark || !r.lyric;
            if (anyMark) {
                before = placeNotes(m_settings, line.old, line.lyrics);
                std::vector<Record> lyricsNow;
                for (const Record& l : line.lyrics)
                    if (db.select(Selection::byBh(l.bh)) && !db.isEOF())
                        lyricsNow.push_back(db.current());
                after = placeNotes(doc.settings(), now, lyricsNow);
            }
        }

        for (const Rider& rider : line.riders) {
            const Record& r = rider.old;
            double x = r.x + dx, w = r.w + dx;
            if (!rider.lyric && !before.empty()) {
                // A mark keeps to the notes its edges stood by; the edges' distances to those notes stay.
                const int v = voiceNear(before, (double(r.y) + r.h) / 2);
                if (v >= 0 && size_t(v) < after.size() && !after[size_t(v)].notes.empty()) {
                    const std::vector<NotePosition>& was = before[size_t(v)].notes;
                    const std::vector<NotePosition>& is = after[size_t(v)].notes;
                    const size_t a = nearestNote(was, r.x), b = nearestNote(was, r.w);
                    if (a < is.size() && b < is.size()) {
                        const double nx = centreOf(is[a]) + (r.x - centreOf(was[a]));
                        const double nw = centreOf(is[b]) + (r.w - centreOf(was[b]));
                        if (a == b || nw <= nx) {
                            x = nx;
                            w = nx + (r.w - r.x); // one note, or crossed: the mark keeps its width
                        } else {
                            x = nx;
                            w = nw;
                        }
                    }
                }
            }
            storeBox(doc, r, x, r.y + dy, w, r.h + dy, now.p, emptied);
        }
    }
    m_lines.clear();
    return emptied;
}

} // namespace tunola
