#include "music/MusicXmlDocument.h"

#include "store/ClsDB.h"
#include "store/Document.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    constexpr double kMeasureSize = 20; // lines are judged at this size and written at the smaller
    constexpr double kRecordSize = 16;
    constexpr double kTwipsPerPixel = 15; // the renderer's pixels at 100 %
    constexpr float kLineGap = 520; // twips between the lyrics of one line and the next line
    const QString kCrLf = QStringLiteral("\r\n");

    // A line title or part name as the record's settings can hold it.
    QString settingText(QString s)
    {
        s.replace(u',', u' ').replace(u'|', u' ').replace(u';', u' ');
        return s.simplified().left(24);
    }

    QString labelled(const QString& name, const QString& label)
    {
        static const QRegularExpression hasLabel(QStringLiteral("[:：]|词|詞|曲|^(words|music|lyrics|arr)"),
            QRegularExpression::CaseInsensitiveOption);
        if (name.isEmpty() || hasLabel.match(name).hasMatch())
            return name;
        return label + name;
    }

    int jiepaiOf(int beats, int beatType)
    {
        const int denominators[4] = { 2, 4, 8, 16 };
        const int d = int(
            std::find(std::begin(denominators), std::end(denominators), beatType) - std::begin(denominators));
        if (beats < 1 || beats > 12 || d >= 4)
            return 31; // 4/4: the bars keep their own length whatever the block says
        return (beats - 1) * 10 + d;
    }

    // Width of a voice's text as the line is judged: a chord counts as one note.
    double textWidth(const QString& text, const QString& font)
    {
        QString shown;
        bool inChord = false;
        for (QChar c : text) {
            if (inChord) {
                inChord = c != u'w';
                continue;
            }
            if (c == u'q') {
                inChord = true;
                shown += u'1';
            } else if (c == u'!') {
                inChord = false;
            } else {
                shown += c;
            }
        }
        return Document::measureText(shown, font, kMeasureSize, false, false).width();
    }

} // namespace

QString musicXmlAuthorLines(const MusicXmlScore& score, const MusicXmlLayout& layout)
{
    QStringList lines;
    if (!score.lyricist.isEmpty() && score.lyricist == score.composer) {
        lines << score.composer;
    } else {
        if (!score.lyricist.isEmpty())
            lines << labelled(score.lyricist.simplified(), layout.wordsLabel);
        if (!score.composer.isEmpty())
            lines << labelled(score.composer.simplified(), layout.musicLabel);
    }
    if (!score.arranger.isEmpty())
        lines << labelled(score.arranger.simplified(), layout.arrangerLabel);
    // Rights lines are shown as the file has them (our own export keeps unlabelled author lines there).
    for (const QString& line : score.rights.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    return lines.join(kCrLf);
}

int LoadMusicXml(Document& doc, const MusicXmlScore& score, const MusicXmlLayout& layout)
{
    // ---- header and title block
    PropertiesForm form;
    form.title = score.title.simplified();
    if (form.title.isEmpty())
        form.title = layout.fallbackTitle;
    form.subtitle = score.subtitle.simplified();
    form.key = std::clamp(score.diao, 0, 16);
    const int jiepai = jiepaiOf(score.beats, score.beatType);
    form.numerator = jiepai / 10;
    form.denominator = jiepai % 10;
    form.speed = QString::number(score.tempo > 0 ? std::clamp(score.tempo, 20, 400) : 120);
    form.author = musicXmlAuthorLines(score, layout);
    {
        clsDB& db = doc.tempdata();
        if (db.select(Selection::header()) && !db.isEOF()) {
            db.setField(QStringLiteral("name"),
                form.title + kCrLf + form.subtitle + kCrLf + kCrLf + speedGlyphs()[form.speedGlyph] + kCrLf
                    + kCrLf);
            db.setField(QStringLiteral("jiepai"), jiepai);
            db.setField(QStringLiteral("diao"), form.key);
            db.setField(QStringLiteral("speed"), form.speed.toInt());
            db.setField(QStringLiteral("copyright"), form.author);
            db.Update();
        }
    }
    doc.SaveOnlyID();
    doc.loaddata();
    // Syllables sit under their notes, and a long one widens its note rather than running into the
    // next.
    doc.settings().wsAutoAlign = true;
    doc.settings().wordAutoWidth = true;
    doc.SaveOpt();
    rebuildTitleBlock(doc, form, layout.titleFonts);

    std::vector<const MusicXmlVoice*> voices;
    for (const MusicXmlVoice& v : score.voices) {
        if (v.chosen)
            voices.push_back(&v);
    }
    if (voices.empty() || score.measures <= 0)
        return 0;

    // ---- where lines go
    const DocSettings& s = doc.settings();
    const float pageWidth = doc.picw();
    const float pageHeight = doc.pich();
    // Voices joined by a brace leave it room at the left, and the first syllable with it.
    const double indent = voices.size() > 1 ? 360 : 0;
    const double lineWidth = 0.8 * pageWidth - indent;
    const float x = float((0.2 * pageWidth) / 2 + indent);
    const float bottom = s.frameBottom > 0 ? s.frameBottom : pageHeight - 1000;
    const float topOfPage = std::max(s.frameTop, 600.0f) + 300;
    float y = topOfPage;
    {
        // Below the title block.
        clsDB& db = doc.tempdata();
        if (db.select(Selection::titleRecords())) {
            for (db.MoveFirst(); !db.isEOF(); db.MoveNext()) {
                if (db.fieldInt(QStringLiteral("p")) == 0)
                    y = std::max(y, float(db.fieldDouble(QStringLiteral("h"))) + 500);
            }
        }
    }
    const double noteHeight
        = Document::measureText(QStringLiteral("1"), layout.fontName, kRecordSize, false, false).height();
    const double lyricLine
        = Document::measureText(QStringLiteral("Ag"), layout.lyricFont, layout.lyricSize, false, false)
              .height();
    // Room under a voice with lyrics: its verses and a little air.
    std::vector<int> extraPx(voices.size(), 0);
    for (size_t v = 0; v < voices.size(); ++v) {
        if (voices[v]->verses > 0)
            extraPx[v] = int(std::ceil((voices[v]->verses * lyricLine + 200) / kTwipsPerPixel));
        else if (v + 1 < voices.size())
            extraPx[v] = 6;
    }
    double systemHeight = 0;
    for (size_t v = 0; v < voices.size(); ++v)
        systemHeight += noteHeight + extraPx[v] * kTwipsPerPixel;

    // How wide each bar's syllables make it: the widest verse, a space between syllables.
    QHash<QString, double> widths;
    const auto syllableWidth = [&](const QString& token) {
        auto it = widths.find(token);
        if (it == widths.end()) {
            QString shown = token;
            shown.remove(u'|');
            it = widths.insert(token,
                Document::measureText(shown + u' ', layout.lyricFont, layout.lyricSize, false, false)
                    .width());
        }
        return it.value();
    };
    std::vector<std::vector<double>> lyricWidth(
        voices.size(), std::vector<double>(size_t(score.measures), 0));
    for (size_t v = 0; v < voices.size(); ++v) {
        for (int b = 0; b < score.measures; ++b) {
            const MusicXmlBar& bar = voices[v]->bars[size_t(b)];
            double w = 0;
            for (qsizetype i = 0; i < bar.positions; ++i) {
                double widest = 0;
                for (const QStringList& verse : bar.verses) {
                    if (i < verse.size() && verse[i] != u'/')
                        widest = std::max(widest, syllableWidth(verse[i]));
                }
                w += widest;
            }
            lyricWidth[v][size_t(b)] = w;
        }
    }

    const bool sourceBreaks
        = !layout.fixedBars && std::count(score.newSystem.begin(), score.newSystem.end(), true) > 0;
    const double limit = sourceBreaks ? 0.9 * lineWidth : 0.6 * lineWidth;

    clsDB& db = doc.tempdata();
    clsDB::Transaction transaction(db);
    if (!db.select(Selection::insertCursor()))
        return 0;
    int page = 0;
    int added = 0;
    int firstBar = 0;
    const int measures = score.measures;
    while (firstBar < measures) {
        // The bars of this line.
        int end = firstBar + 1;
        if (layout.fixedBars) {
            end = std::min(measures, firstBar + std::max(1, layout.barsPerLine));
        } else {
            std::vector<QString> texts(voices.size());
            std::vector<double> words(voices.size());
            for (size_t v = 0; v < voices.size(); ++v) {
                texts[v] = voices[v]->bars[size_t(firstBar)].text;
                words[v] = lyricWidth[v][size_t(firstBar)];
            }
            while (end < measures) {
                if (sourceBreaks && score.newSystem[size_t(end)])
                    break;
                bool wide = false;
                for (size_t v = 0; v < voices.size(); ++v) {
                    const QString longer = texts[v] + voices[v]->bars[size_t(end)].text;
                    wide = wide || textWidth(longer, layout.fontName) > limit
                        || words[v] + lyricWidth[v][size_t(end)] > 0.8 * lineWidth;
                }
                if (wide)
                    break;
                for (size_t v = 0; v < voices.size(); ++v) {
                    texts[v] += voices[v]->bars[size_t(end)].text;
                    words[v] += lyricWidth[v][size_t(end)];
                }
                ++end;
            }
        }

        if (y + systemHeight > bottom && y > topOfPage) {
            ++page;
            y = topOfPage;
        }
        QStringList lines;
        QStringList extras;
        QStringList titles;
        for (size_t v = 0; v < voices.size(); ++v) {
            const MusicXmlBar& start = voices[v]->bars[size_t(firstBar)];
            QString line;
            if (start.openFirst)
                line += u'X';
            if (start.openSecond)
                line += u'W';
            for (int b = firstBar; b < end; ++b)
                line += voices[v]->bars[size_t(b)].text;
            lines << line;
            extras << QString::number(extraPx[v]);
            titles << (firstBar == 0 ? settingText(voices[v]->name) : QString());
        }
        Record r;
        r.t = LayerNote;
        r.p = int16_t(page);
        r.x = x;
        r.y = y;
        r.w = float(x + lineWidth);
        r.h = float(y + systemHeight);
        r.fn = layout.fontName;
        r.fs = kRecordSize;
        r.fc = layout.colour;
        r.note = true;
        r.exp = QStringLiteral("0,,,,,") + extras.join(u'|') + u','
            + (voices.size() > 1 || firstBar == 0 ? titles.join(u'|') : QString()) + u',';
        r.datap = lines.join(kCrLf);
        if (db.addRecord(r) > 0)
            ++added;

        // Each voice's verses right under its notes, inside the room its extra space leaves.
        double top = y;
        for (size_t v = 0; v < voices.size(); ++v) {
            if (voices[v]->verses > 0) {
                QStringList verses;
                bool anyWords = false;
                for (int verse = 0; verse < voices[v]->verses; ++verse) {
                    QStringList tokens;
                    for (int b = firstBar; b < end; ++b) {
                        const MusicXmlBar& bar = voices[v]->bars[size_t(b)];
                        if (size_t(verse) < bar.verses.size())
                            tokens += bar.verses[size_t(verse)];
                    }
                    anyWords = anyWords || std::any_of(tokens.begin(), tokens.end(), [](const QString& t) {
                        return t != u'/';
                    });
                    verses << tokens.join(u' ');
                }
                if (anyWords) {
                    Record l;
                    l.t = LayerWord;
                    l.p = int16_t(page);
                    l.x = x;
                    l.w = float(x + lineWidth);
                    l.y = float(top + noteHeight + 60);
                    l.h = float(l.y + voices[v]->verses * lyricLine);
                    l.fn = layout.lyricFont;
                    l.fs = float(layout.lyricSize);
                    l.fc = layout.colour;
                    l.exp = QStringLiteral("1,");
                    l.datap = verses.join(kCrLf);
                    db.addRecord(l);
                }
            }
            top += noteHeight + extraPx[v] * kTwipsPerPixel;
        }
        y = float(y + systemHeight + kLineGap);
        firstBar = end;
    }
    transaction.commit();
    return added;
}

} // namespace tunola
