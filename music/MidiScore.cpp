#include "music/MidiScore.h"

#include "store/Document.h"

#include <algorithm>

namespace tunola {

namespace {

    // Lines are measured at this size, and written at the smaller one, so that the notes keep room
    // around them.
    constexpr double kMeasureSize = 20;
    constexpr double kRecordSize = 16;
    constexpr float kFirstLineY = 2000;

    // The next bar of a voice: up to and including its next bar line, or what is left.
    QString takeBar(QString& rest)
    {
        const qsizetype bar = rest.indexOf(u'/');
        const qsizetype n = bar < 0 ? rest.size() : bar + 1;
        QString out = rest.left(n);
        rest.remove(0, n);
        return out;
    }

} // namespace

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
    for (const MidiTrackText& t : tracks)
        if (t.chosen)
            rest.push_back(t.text);
    if (rest.empty())
        return 0;
    const int voices = int(rest.size());
    const float pageWidth = doc.picw();
    const float pageHeight = doc.pich();
    const double lineWidth = 0.8 * pageWidth;
    const double limit = 0.6 * lineWidth;
    const float height = float(
        Document::measureText(QStringLiteral("1"), layout.fontName, kMeasureSize, false, false).height());
    const float x = float((pageWidth - lineWidth) / 2);
    const int barsPerLine = std::max(1, layout.barsPerLine);

    clsDB& db = doc.tempdata();
    clsDB::Transaction transaction(db);
    if (!db.select(Selection::insertCursor()))
        return 0;
    int page = 0;
    float y = kFirstLineY;
    int added = 0;
    std::vector<QString> lines(voices);
    int bars = 0;
    const auto allUsed
        = [&] { return std::all_of(rest.begin(), rest.end(), [](const QString& r) { return r.isEmpty(); }); };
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
            complete = complete || allUsed();
        }
        if (!complete)
            continue;
        if (y + height * voices > pageHeight && y > kFirstLineY) {
            ++page;
            y = kFirstLineY;
        }
        Record r;
        r.t = LayerNote;
        r.p = int16_t(page);
        r.x = x;
        r.y = y;
        r.w = float(x + lineWidth);
        // The box covers every voice, so that a click on any of them finds the record.
        r.h = y + height * voices;
        r.fn = layout.fontName;
        r.fs = kRecordSize;
        r.fc = layout.colour;
        r.note = true;
        QStringList joined;
        for (QString& l : lines) {
            joined << l;
            l.clear();
        }
        r.datap = joined.join(QStringLiteral("\r\n"));
        if (db.addRecord(r) > 0)
            ++added;
        y += height * voices;
        bars = 0;
    }
    transaction.commit();
    return added;
}

} // namespace tunola
