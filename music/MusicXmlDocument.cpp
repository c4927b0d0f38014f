#include "music/MusicXmlDocument.h"

#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "render/LyricSyllables.h"
#include "render/TimeWalk.h"
#include "render/Marks.h"
#include "store/ClsDB.h"
#include "store/Document.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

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

    // A hairpin being laid out: where it starts and whether it came over from the line before.
    struct OpenHairpin {
        bool open = false;
        bool crescendo = true;
        bool continued = false;
        double x = 0;
    };

    // The hairpin from its start to `right` in the row under a voice. A piece that goes on to the
    // next line leaves its wide end open; one that came over from the line before, its narrow one.
    Record hairpinRecord(const OpenHairpin& h, double right, double row, double rowHeight, bool goesOn)
    {
        Record m;
        m.t = LayerMore;
        const double height = 180;
        m.x = float(h.x);
        m.w = float(std::max(right, h.x + 150));
        m.y = float(row + (rowHeight - height) / 2);
        m.h = float(m.y + height);
        m.fn = QStringLiteral("DejaVu Sans");
        m.fs = 10;
        if (h.crescendo)
            m.datap = h.continued ? QStringLiteral(">jianqiang2") : QStringLiteral(">jianqiang");
        else
            m.datap = goesOn ? QStringLiteral(">jianruo2") : QStringLiteral(">jianruo");
        m.exp = QStringLiteral("0,");
        return m;
    }

    // The key in force before bar `bar`.
    int previousKey(const MusicXmlScore& score, int bar)
    {
        for (int b = bar - 1; b > 0; --b) {
            if (size_t(b) < score.keyChange.size() && score.keyChange[size_t(b)] >= 0)
                return score.keyChange[size_t(b)];
        }
        return score.diao;
    }

    // The key-change sign from one key to the next: the new key, and which degree of the old key
    // its "1" is.
    QString keyChangeSign(int from, int to)
    {
        constexpr int offsets[17] = { 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11 };
        constexpr int major[7] = { 0, 2, 4, 5, 7, 9, 11 };
        const int step = ((offsets[std::clamp(to, 0, 16)] - offsets[std::clamp(from, 0, 16)]) % 12 + 12) % 12;
        KeySignDigit front;
        for (int d = 0; d < 7; ++d) {
            if (major[d] == step) {
                front.digit = d + 1;
                front.up = false;
                break;
            }
            if (major[d] + 1 == step) {
                front.digit = d + 1;
                front.up = true;
            }
        }
        return keySignText(to, true, front, KeySignDigit {});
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
    // Dynamics and hairpins stand in a row of their own under the notes of a voice, above its
    // lyrics.
    const QString dynamicsFont = QStringLiteral("LFSS2");
    const double dynamicsHeight
        = Document::measureText(QStringLiteral("f"), dynamicsFont, kDynamicsFontSize, false, false).height();
    const double markRoom = dynamicsHeight + 60;
    std::vector<bool> hasMarks(voices.size(), false);
    for (size_t v = 0; v < voices.size(); ++v) {
        for (const MusicXmlBar& b : voices[v]->bars)
            hasMarks[v] = hasMarks[v] || !b.marks.empty();
    }
    std::vector<int> extraPx(voices.size(), 0);
    for (size_t v = 0; v < voices.size(); ++v) {
        if (voices[v]->verses > 0)
            extraPx[v] = int(std::ceil((voices[v]->verses * lyricLine + 200) / kTwipsPerPixel));
        else if (v + 1 < voices.size())
            extraPx[v] = 6;
        if (hasMarks[v])
            extraPx[v] += int(std::ceil(markRoom / kTwipsPerPixel));
    }
    // Key signs and tempo changes over a line take room above it.
    const QString keySignFont = QStringLiteral("LFss_A");
    const double signRoom
        = Document::measureText(QStringLiteral("1=C"), keySignFont, 11, false, false).height() + 60;
    const QString tempoFont = layout.lyricFont;
    const double tempoSize = 10;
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

    // A key change starts a line, its sign over the line's start.
    const auto keyChangeAt = [&](int bar) {
        return bar > 0 && size_t(bar) < score.keyChange.size() && score.keyChange[size_t(bar)] >= 0;
    };
    // The source's systems are kept when every one of them fits a line; a system wider than a
    // line would be broken by width inside it and leave a stub of a bar or two at its end, so then
    // the lines are all made by width.
    const auto fits = [&](int from, int to, double limit) {
        for (size_t v = 0; v < voices.size(); ++v) {
            QString text;
            double words = 0;
            for (int b = from; b < to; ++b) {
                text += voices[v]->bars[size_t(b)].text;
                words += lyricWidth[v][size_t(b)];
            }
            if (textWidth(text, layout.fontName) > limit || words > 0.8 * lineWidth)
                return false;
        }
        return true;
    };
    bool sourceBreaks
        = !layout.fixedBars && std::count(score.newSystem.begin(), score.newSystem.end(), true) > 0;
    if (sourceBreaks) {
        int from = 0;
        for (int b = 1; b <= score.measures && sourceBreaks; ++b) {
            if (b == score.measures || score.newSystem[size_t(b)] || keyChangeAt(b)) {
                sourceBreaks = fits(from, b, 0.9 * lineWidth);
                from = b;
            }
        }
    }
    const double limit = sourceBreaks ? 0.9 * lineWidth : 0.6 * lineWidth;

    clsDB& db = doc.tempdata();
    clsDB::Transaction transaction(db);
    if (!db.select(Selection::insertCursor()))
        return 0;
    int page = 0;
    int added = 0;
    int firstBar = 0;
    std::vector<OpenHairpin> hairpin(voices.size());
    std::vector<bool> numbered(voices.size(), false); // the voice's verses carry their numbers
    const int measures = score.measures;
    while (firstBar < measures) {
        // The bars of this line.
        int end = firstBar + 1;
        if (layout.fixedBars) {
            end = std::min(measures, firstBar + std::max(1, layout.barsPerLine));
            for (int b = firstBar + 1; b < end; ++b) {
                if (keyChangeAt(b)) {
                    end = b;
                    break;
                }
            }
        } else {
            std::vector<QString> texts(voices.size());
            std::vector<double> words(voices.size());
            for (size_t v = 0; v < voices.size(); ++v) {
                texts[v] = voices[v]->bars[size_t(firstBar)].text;
                words[v] = lyricWidth[v][size_t(firstBar)];
            }
            while (end < measures) {
                if ((sourceBreaks && score.newSystem[size_t(end)]) || keyChangeAt(end))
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

        bool signs = keyChangeAt(firstBar);
        for (int b = firstBar; b < end && !signs; ++b)
            signs = size_t(b) < score.tempoChange.size() && score.tempoChange[size_t(b)] > 0;
        const double above = signs ? signRoom : 0;
        if (y + above + systemHeight > bottom && y > topOfPage) {
            ++page;
            y = topOfPage;
        }
        y = float(y + above);
        QStringList lines;
        QStringList extras;
        QStringList titles;
        QStringList labels;
        for (size_t v = 0; v < voices.size(); ++v) {
            const MusicXmlBar& start = voices[v]->bars[size_t(firstBar)];
            QString line;
            if (start.openFirst)
                line += u'X';
            if (start.openSecond)
                line += u'W';
            for (int b = firstBar; b < end; ++b) {
                const MusicXmlBar& bar = voices[v]->bars[size_t(b)];
                if (v > 0 || (!bar.endingStarts && !bar.endingStops)) {
                    line += bar.text;
                    continue;
                }
                // Ending brackets over the first voice: "r" opens one with the next label of the
                // record, "y" before the bar line closes it.
                QString text = bar.text;
                if (bar.endingStops && !text.isEmpty())
                    text.insert(text.size() - 1, u'y');
                if (bar.endingStarts) {
                    // After a time signature that opens the bar.
                    static const QString glyphs = QStringLiteral("ΖΗΙΚΜΝΟΡΥΧΨΩΑΒΔΕ");
                    qsizetype at = 0;
                    while (at < text.size() && glyphs.contains(text[at]))
                        ++at;
                    text.insert(at, u'r');
                    QString label = bar.endingLabel;
                    labels
                        << label.replace(u',', QLatin1String("<&dh>")).replace(u';', QLatin1String("<&fh>"));
                }
                line += text;
            }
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
        r.exp = QStringLiteral("0,,,") + labels.join(u';') + QStringLiteral(",,") + extras.join(u'|') + u','
            + (voices.size() > 1 || firstBar == 0 ? titles.join(u'|') : QString()) + u',';
        r.datap = lines.join(kCrLf);
        if (db.addRecord(r) > 0)
            ++added;

        // Each voice's verses right under its notes (and its dynamics), inside the room its extra
        // space leaves.
        std::vector<Record> lyricRecords;
        double top = y;
        for (size_t v = 0; v < voices.size(); ++v) {
            if (voices[v]->verses > 0) {
                QStringList verses;
                bool anyWords = false;
                // The syllables go on the notes that start a sound: the tokens of dashes, rests
                // and held tie notes are left out. When the positions do not match the line's
                // notes, the line keeps a token for every note as older lines do.
                const CellGrid grid = walkNoteText(lines[int(v)]);
                const std::vector<NoteRole> roles
                    = grid.voices.empty() ? std::vector<NoteRole> {} : noteRoles(grid.voices[0]);
                bool sounding = true;
                std::vector<QStringList> verseTokens;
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
                    sounding = sounding && tokens.size() <= qsizetype(roles.size());
                    verseTokens.push_back(tokens);
                }
                for (size_t verse = 0; verse < verseTokens.size(); ++verse) {
                    QStringList tokens;
                    if (!sounding) {
                        tokens = verseTokens[verse];
                    } else {
                        for (qsizetype i = 0; i < verseTokens[verse].size(); ++i)
                            if (roles[size_t(i)] == NoteRole::Starts)
                                tokens << verseTokens[verse][i];
                        while (!tokens.isEmpty() && tokens.last() == u'/')
                            tokens.removeLast();
                        // Verses are numbered where the song starts.
                        if (voices[v]->verses > 1 && !numbered[v] && !tokens.isEmpty())
                            tokens.prepend(QString::number(verse + 1) + u'.');
                    }
                    verses << tokens.join(u' ');
                }
                if (anyWords) {
                    Record l;
                    l.t = LayerWord;
                    l.p = int16_t(page);
                    l.x = x;
                    l.w = float(x + lineWidth);
                    l.y = float(top + noteHeight + 60 + (hasMarks[v] ? markRoom : 0));
                    l.h = float(l.y + voices[v]->verses * lyricLine);
                    l.fn = layout.lyricFont;
                    l.fs = float(layout.lyricSize);
                    l.fc = layout.colour;
                    l.exp = sounding ? newLyricExp() : QStringLiteral("1,");
                    l.datap = verses.join(kCrLf);
                    numbered[v] = true;
                    db.addRecord(l);
                    lyricRecords.push_back(l);
                }
            }
            top += noteHeight + extraPx[v] * kTwipsPerPixel;
        }

        // Marks that stand at notes: where the notes are drawn is asked of the line's layout.
        bool anyMarks = signs;
        for (size_t v = 0; v < voices.size() && !anyMarks; ++v) {
            anyMarks = hairpin[v].open;
            for (int b = firstBar; b < end && !anyMarks; ++b)
                anyMarks = !voices[v]->bars[size_t(b)].marks.empty();
        }
        if (anyMarks) {
            DrawContext dc;
            dc.settings = doc.settings();
            LineEnv env;
            for (const Record& l : lyricRecords)
                env.following.push_back(&l);
            const LineResult placed = txttopic(dc, r, env);
            const auto addMark = [&](Record m) {
                m.p = int16_t(page);
                m.fc = layout.colour;
                if (m.exp.isEmpty())
                    m.exp = QStringLiteral("0,");
                db.addRecord(m);
            };
            const auto textRecord = [&](const QString& text, const QString& font, double size, int layer,
                                        double left, double bottomEdge) {
                const QSizeF box = Document::measureText(text, font, size, false, false);
                Record t;
                t.t = int16_t(layer);
                t.x = float(left);
                t.y = float(bottomEdge - box.height());
                t.w = float(left + box.width());
                t.h = float(bottomEdge);
                t.fn = font;
                t.fs = float(size);
                t.datap = text;
                return t;
            };
            if (keyChangeAt(firstBar)) {
                const int from = previousKey(score, firstBar);
                const int to = score.keyChange[size_t(firstBar)];
                addMark(textRecord(keyChangeSign(from, to), keySignFont, 11, LayerTitle, x, y - 40));
            }
            for (size_t v = 0; v < voices.size() && v < placed.voices.size(); ++v) {
                const std::vector<NotePosition>& notes = placed.voices[v].notes;
                const double row = placed.voices[v].top + noteHeight + 30;
                int before = 0; // note positions of the line before the bar
                for (int b = firstBar; b < end; ++b) {
                    const MusicXmlBar& bar = voices[v]->bars[size_t(b)];
                    const auto noteAt = [&](int position) -> const NotePosition* {
                        const size_t i = size_t(before + position);
                        return i < notes.size() ? &notes[i] : nullptr;
                    };
                    if (v == 0 && size_t(b) < score.tempoChange.size() && score.tempoChange[size_t(b)] > 0) {
                        if (const NotePosition* n = noteAt(0)) {
                            const double left = b == firstBar && keyChangeAt(firstBar)
                                ? std::max(n->x,
                                    x
                                        + Document::measureText(
                                            QStringLiteral("1=bB K?5=@1L"), keySignFont, 11, false, false)
                                              .width())
                                : n->x;
                            addMark(textRecord(
                                QStringLiteral("\u2669=") + QString::number(score.tempoChange[size_t(b)]),
                                tempoFont, tempoSize, LayerTitle, left, y - 40));
                        }
                    }
                    // The letters first: a hairpin that meets one stops short of it or starts after it.
                    std::map<int, std::pair<double, double>> letters; // position -> left, right
                    for (const MusicXmlMark& mark : bar.marks) {
                        const NotePosition* n = noteAt(mark.position);
                        if (!n || mark.kind != MusicXmlMark::Kind::Dynamic)
                            continue;
                        Record d = textRecord(QString(mark.letter), dynamicsFont, kDynamicsFontSize,
                            LayerMore, 0, row + dynamicsHeight);
                        const double width = d.w - d.x;
                        d.x = float(n->x + n->width / 2 - width / 2);
                        d.w = float(d.x + width);
                        addMark(d);
                        letters[mark.position] = { d.x, d.w };
                    }
                    for (const MusicXmlMark& mark : bar.marks) {
                        const NotePosition* n = noteAt(mark.position);
                        if (!n || mark.kind == MusicXmlMark::Kind::Dynamic)
                            continue;
                        const auto letter = letters.find(mark.position);
                        const bool atLetter = letter != letters.end();
                        if (mark.kind == MusicXmlMark::Kind::HairpinEnd) {
                            if (!hairpin[v].open)
                                continue;
                            const double right = atLetter ? letter->second.first - 30 : n->x + n->width;
                            addMark(hairpinRecord(hairpin[v], right, row, dynamicsHeight, false));
                            hairpin[v] = {};
                        } else {
                            if (hairpin[v].open)
                                addMark(hairpinRecord(hairpin[v], n->x, row, dynamicsHeight, false));
                            hairpin[v] = { true, mark.kind == MusicXmlMark::Kind::Crescendo, false,
                                atLetter ? letter->second.second + 30 : n->x };
                        }
                    }
                    before += bar.positions;
                }
                // A hairpin still open runs to the line's end and goes on at the next line's start.
                if (hairpin[v].open) {
                    addMark(hairpinRecord(hairpin[v], x + lineWidth, row, dynamicsHeight, true));
                    hairpin[v] = { true, hairpin[v].crescendo, true, x };
                }
            }
        }
        y = float(y + systemHeight + kLineGap);
        firstBar = end;
    }
    transaction.commit();
    return added;
}

} // namespace tunola
