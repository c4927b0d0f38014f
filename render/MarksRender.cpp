/*
 * Draws each record that is not a note record, one per call to TxtToPic2, and reports whether the
 * record's box changed so the caller can save it. TxtToPic2 loads the record's font and colour
 * into the context, then walks its text line by line. A group shows only its screen frame, and a
 * ">img" or mark keyword line becomes the whole drawing. Other lines are drawn as tokens, either
 * from the record's left edge or, for auto-aligned lyrics, under the notes of the voice that
 * voiceForRecord picks. pictureFile keeps stored picture names inside their folder, and
 * snapPictureToNotes centres a picture on a note.
 */
#include "render/MarksRender.h"

#include "render/DrawContext.h"
#include "render/LyricRender.h"
#include "render/Marks.h"
#include "render/Primitives.h"
#include "render/TextLines.h"
#include "store/DocSettings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    // Light grey frame of a group: seen on the screen, never exported.
    constexpr Colour kGroupFrameColour = 13224393;
    // Bounds for per-line parameters read from a document: far beyond any page, short of overflow.
    constexpr double kMaxLineFontSize = 1000;
    constexpr double kMaxLineGapPx = 20000;

    // Line height in twips: the pixel height of "1" in the font, scaled by the context's vertical
    // twips per pixel.
    double lineHeight(const DrawContext& dc, const QString& font, double size)
    {
        return measureTextPixels(dc, QStringLiteral("1"), font, size).height() * dc.twipsPerPixelY;
    }

    // Per-line parameters may list fewer entries than the record has lines; a missing entry reads
    // as empty text, which the callers treat as no value.
    QString item(const QStringList& list, int k) { return k < list.size() ? list[k] : QString(); }

    void drawGroupFrame(DrawContext& dc, const Record& r)
    {
        // Skipped for metafiles so exports never carry the frame; the four sides run between the
        // left/top (x, y) and right/bottom (w, h) edges.
        if (dc.target() == DrawTarget::Metafile)
            return;
        dc.penWidth = 1;
        DrawLine(dc, r.x, r.y, r.w, r.y, kGroupFrameColour);
        DrawLine(dc, r.x, r.y, r.x, r.h, kGroupFrameColour);
        DrawLine(dc, r.w, r.y, r.w, r.h, kGroupFrameColour);
        DrawLine(dc, r.x, r.h, r.w, r.h, kGroupFrameColour);
    }

    // Turns the next text about the centre of its box, for lines written vertically.
    void rotateNext(DrawContext& dc, double x, double y, double width, double height)
    {
        // The pivot is the box centre, passed through dc.relative before it is stored in the
        // context.
        const QPointF p = dc.relative(x + width / 2, y + height / 2);
        dc.textRotation = true;
        dc.rotationX = p.x();
        dc.rotationY = p.y();
    }

    void drawPicture(
        DrawContext& dc, Record& r, const QString& line, const MarksEnv& env, MarksResult& result)
    {
        const std::optional<QString> file = pictureFile(env.programFolder, line, env.documentFolder);
        // A name that resolves to no file draws nothing and leaves the box as it is.
        if (!file)
            return;
        // Records tagged "DQN" keep their place; others are centred on a note of the voice whose
        // band holds the picture's top, and a move is reported so the caller saves it.
        if (r.bak != QLatin1String("DQN") && env.voices && !env.voices->empty()) {
            const int v = voiceForRecord(*env.voices, r.y);
            if (snapPictureToNotes(r, (*env.voices)[v].notes))
                result.boxChanged = true;
        }
        // Width and height come from the edges (w - x, h - y), each rounded to a whole twip.
        DrawPicture(dc, *file, std::nearbyint(r.x), std::nearbyint(r.y), std::nearbyint(r.w - r.x),
            std::nearbyint(r.h - r.y));
    }

} // namespace

// Example: bands ending at 1000 and 2000; y = 500 gives voice 0, y = 1500 voice 1, y = 2500 falls
// past all bands and also gives the last, 1.
int voiceForRecord(const std::vector<VoicePlacement>& voices, double y)
{
    if (voices.empty())
        return -1;
    for (size_t i = 0; i < voices.size(); ++i) {
        if (voices[i].bandEnd > y)
            return int(i);
    }
    return int(voices.size()) - 1;
}

std::optional<QString> pictureFile(
    const QString& programFolder, const QString& imgText, const QString& documentFolder)
{
    // The text must hold ">img", one kind character and at least one name character;
    // ">img3bell.wmf" gives kind '3' and name "bell.wmf", resolved to programFolder/wmf/bell.wmf.
    if (!imgText.startsWith(QLatin1String(">img")) || imgText.size() < 6)
        return std::nullopt;
    const QChar kind = imgText[4];
    QString name = imgText.mid(5);
    const bool library = kind == u'2' || kind == u'3';
    // A full path of the file command is returned without the folder checks below.
    if (!library && (QDir::isAbsolutePath(name) || name.startsWith(u'\\')))
        return name;
    // A relative name of the file command is a picture kept beside the score.
    if (!library && documentFolder.isEmpty())
        return std::nullopt;
    // Backslashes become slashes before the checks, so a library name "\x" is refused as "/x" and
    // "..\x" by the ".." step test.
    name.replace(u'\\', u'/');
    // A stored name comes from a document, which may come from anywhere: it must stay inside its
    // picture folder.
    if (name.isEmpty() || name.startsWith(u'/') || QDir::isAbsolutePath(name)
        || (name.size() >= 2 && name[1] == u':'))
        return std::nullopt;
    for (const QString& part : name.split(u'/')) {
        if (part == QLatin1String(".."))
            return std::nullopt;
    }
    const QString folder = !library
        ? QDir::cleanPath(documentFolder)
        : QDir::cleanPath(programFolder + (kind == u'3' ? QStringLiteral("/wmf") : QStringLiteral("/pic")));
    // cleanPath folds "." steps and doubled slashes; the prefix test against the folder plus "/"
    // confirms the result lies inside the folder and also refuses a path equal to the folder
    // itself.
    const QString path = QDir::cleanPath(folder + u'/' + name);
    if (!path.startsWith(folder + u'/'))
        return std::nullopt;
    return path;
}

bool snapPictureToNotes(Record& r, const std::vector<NotePosition>& notes)
{
    // W is the picture's width, kept while the box moves. Notes are tried in order and the first
    // match decides, even when it needs no move.
    const double W = r.w - r.x;
    for (const NotePosition& n : notes) {
        const bool holdsLeft = r.x >= n.x && r.x <= n.x + n.width;
        const bool inside = n.x >= r.x && n.x + n.width <= r.w;
        if (holdsLeft || inside) {
            // Example: note x = 1000, width 200, picture 1050..1450 (W = 400): its left edge lies
            // on the note, so it moves to 900..1300, centred on 1100.
            const double nx = n.x + n.width / 2 - W / 2;
            // Exact comparison: an already centred picture reports no change, so the record is not
            // saved again.
            if (nx == r.x)
                return false;
            r.x = float(nx);
            r.w = float(nx + W);
            return true;
        }
    }
    return false;
}

MarksResult TxtToPic2(DrawContext& dc, Record& r, const MarksEnv& env)
{
    MarksResult result;
    dc.penWidth = 1;
    // Style bits: 1 bold, 2 italic.
    dc.fontStyle = (r.fb ? 1 : 0) + (r.fi ? 2 : 0);
    dc.visibility = 1;
    dc.foreColour = r.fc;
    dc.surfaceFont = SurfaceFont { r.fn, r.fs, r.fb, r.fi };

    // A group draws its frame only and leaves its box unchanged.
    if (r.t == LayerGroup) {
        drawGroupFrame(dc, r);
        return result;
    }

    // Item 0 "1" turns on justified text and whole-syllable centring; items 4, 5, 6 and 8 give
    // each line's size, gap in pixels, title and kind, separated by "|" in line order.
    const QStringList exp = splitItems(r.exp.isEmpty() ? QStringLiteral("0,") : r.exp, u',', 10);
    const bool whole = exp[0] == QLatin1String("1");
    const QStringList sizes = exp[4].split(u'|');
    const QStringList gaps = exp[5].split(u'|');
    const QStringList titles = exp[6].split(u'|');
    const QStringList kinds = exp[8].split(u'|');

    const bool lyric = r.t == LayerWord;
    const VoicePlacement* voice = nullptr;
    if (env.voices && !env.voices->empty())
        voice = &(*env.voices)[voiceForRecord(*env.voices, r.y)];
    // Aligned lyrics need the auto-align setting and a note record laid out earlier in this page
    // drawing; the voice is the one whose band holds the record's top.
    const bool aligned = lyric && dc.settings.wsAutoAlign && voice;

    const QStringList lines = r.datap.split(QStringLiteral("\r\n"));
    // Lines that put their syllables on the sounding notes; their verse numbers line up with those
    // of the other verses under the same notes.
    const bool sounding = aligned && soundingLyrics(r.exp);
    // The verse-number column starts from the voice's lead and widens to the widest number among
    // this record's verses.
    double lead = sounding ? voice->verseLead : 0;
    // left collects the leftmost drawn point of aligned lyrics, starting at the first note and
    // moving left for verse numbers.
    double left = aligned && !voice->notes.empty() ? voice->notes.front().x : r.x;
    auto lineSize = [&](int k) {
        // Per-line sizes come from the document: anything that is not a sensible number falls back
        // to the record's size.
        bool ok = false;
        const double size = item(sizes, k).toDouble(&ok);
        // Example: "abc", "0", "-3" or "1500" all give r.fs.
        return !ok || !std::isfinite(size) || size <= 0 || size > kMaxLineFontSize ? double(r.fs) : size;
    };
    if (sounding) {
        for (int k = 0; k < lines.size(); ++k) {
            const LyricVerse verse = parseVerse(lines[k]);
            if (!verse.number.isEmpty())
                lead = std::max(lead, verseLead(dc, verse, { r.fn, lineSize(k), r.fc, whole, false }));
        }
    }
    // y walks down the record: height 240 twips and gap "5" at 15 twips per pixel add 315 before
    // the next line.
    double y = r.y;
    for (int k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        const bool vertical = item(kinds, k) == QLatin1String("ShuJianPu");
        const double size = lineSize(k);
        const double height = lineHeight(dc, r.fn, size);
        if (!lyric)
            drawLineTitle(dc, item(titles, k), k + 1, r.x, y, height, dc.interfaceFont);

        if (!aligned) {
            // A picture or mark line stands for the whole record: drawing stops here and the box
            // keeps its size, though a picture may have moved.
            if (line.startsWith(u'>')) {
                if (line.startsWith(QLatin1String(">img"))) {
                    drawPicture(dc, r, line, env, result);
                    return result;
                }
                // False means an unknown keyword, which falls through and is shown as text.
                if (drawMark(dc, r, line))
                    return result;
            }
            std::vector<TextToken> tokens
                = tokenizeLine(fillPageNumber(line, env.page, env.startPage), lyric, vertical);
            if (lyric) {
                // Words with no notes to stand under (no line above them, or alignment off) read as
                // a plain sentence: the note placeholders and visibility switches are not words.
                std::erase_if(tokens, [](const TextToken& t) {
                    return t.text == QLatin1String("/") || t.text == QStringLiteral("\uFF0F")
                        || t.text == QLatin1String("<H>") || t.text == QLatin1String("<S>");
                });
                // A backtick is shown as a space.
                for (TextToken& t : tokens)
                    t.text.replace(u'`', u' ');
            }
            std::vector<double> widths;
            double lineWidth = 0;
            for (const TextToken& t : tokens) {
                widths.push_back(MeasureTextWidth(dc, r.fn, size, t.prefix + t.text));
                lineWidth += widths.back();
            }
            // Justified text spreads its tokens over the box; a single token has nothing to spread.
            const bool justify = whole && !lyric && tokens.size() > 1;
            // Example: a box 3000 wide and four tokens totalling 2400 give 200 between neighbours;
            // tokens wider than the box give a negative share and close up.
            const double extra = justify ? ((r.w - r.x) - lineWidth) / double(tokens.size() - 1) : 0;
            double x = r.x;
            for (size_t i = 0; i < tokens.size(); ++i) {
                if (vertical)
                    rotateNext(dc, x, y, widths[i], height);
                DrawAntiAliasText(dc, tokens[i].prefix + tokens[i].text, x, y, 1, 1, r.fn, size, r.fc);
                x += widths[i] + extra;
            }
        } else if (sounding) {
            const VerseStyle style { r.fn, size, r.fc, whole, vertical };
            const double drawnLeft = drawVerse(dc, parseVerse(line, vertical), *voice, y, style,
                verseNumberRight(dc, *voice, lead, style),
                [&](double x) { drawLineTitle(dc, item(titles, k), k + 1, x, y, height, dc.interfaceFont); });
            // drawVerse returns where it began drawing; the minimum over all lines becomes the
            // record's left edge.
            left = std::min(left, drawnLeft);
            // Restores visibility after any <H> in the verse.
            dc.visibility = 1;
        } else {
            // Every verse starts again at the first note of the voice.
            size_t note = 0;
            bool titleDrawn = false;
            for (const TextToken& t : tokenizeLine(line, true, vertical)) {
                // <H> hides and <S> shows the syllables that follow; neither takes a note.
                if (t.text == QLatin1String("<H>")) {
                    dc.visibility = 0;
                    continue;
                }
                if (t.text == QLatin1String("<S>")) {
                    dc.visibility = 1;
                    continue;
                }
                // Blank tokens take no note, and syllables beyond the last note are dropped.
                if (t.text.trimmed().isEmpty() || note >= voice->notes.size())
                    continue;
                // The note is taken before the "/" test, so a "/" token uses up its note without
                // drawing.
                const NotePosition& n = voice->notes[note++];
                const double prefixWidth
                    = t.prefix.isEmpty() ? 0 : MeasureTextWidth(dc, r.fn, size, t.prefix);
                // With whole set, the syllable without closing marks is centred; otherwise only
                // its first character is, and the rest runs to the right.
                const QString centred = whole ? withoutClosingMarks(t.text) : t.text.left(1);
                const double x
                    = n.x + n.width / 2 - MeasureTextWidth(dc, r.fn, size, centred) / 2.0 - prefixWidth;
                // "/" holds a note without a syllable.
                if (t.text.contains(u'/') || t.text.contains(u'／'))
                    continue;
                QString shown = t.prefix + t.text;
                shown.replace(u'`', u' ');
                // The title goes beside the first drawn syllable, at its x.
                if (!titleDrawn) {
                    drawLineTitle(dc, item(titles, k), k + 1, x, y, height, dc.interfaceFont);
                    titleDrawn = true;
                }
                if (vertical)
                    rotateNext(dc, x, y, MeasureTextWidth(dc, r.fn, size, shown), height);
                DrawAntiAliasText(dc, shown, x, y, 1, 1, r.fn, size, r.fc);
            }
            dc.visibility = 1;
        }
        bool gapOk = false;
        double gap = item(gaps, k).toDouble(&gapOk);
        if (!gapOk || !std::isfinite(gap))
            gap = 0;
        // A missing or unreadable gap counts as 0; others are clamped to ±20000 pixels before
        // scaling.
        y += height + std::clamp(gap, -kMaxLineGapPx, kMaxLineGapPx) * dc.twipsPerPixelY;
    }

    // r.h becomes the bottom after the last line's gap.
    r.h = float(y);
    if (aligned && !voice->notes.empty()) {
        r.x = float(left);
        // Aligned lyrics span from the leftmost drawn point to the right edge of the last note.
        r.w = float(voice->notes.back().x + voice->notes.back().width);
    }
    // Set whenever all lines were laid out, changed or not, so the caller then always saves the
    // record.
    result.boxChanged = true;
    return result;
}

} // namespace tunola
