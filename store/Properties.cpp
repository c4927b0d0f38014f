/*
 * Reads the document's header and title-block records into a PropertiesForm, and writes an edited
 * form back. readProperties layers its sources: the paper list, then header fields, then a
 * plain-text title block found by plainTitleBlock, then records tagged "JJ0,BT,item", each later
 * source overriding the earlier ones. applyProperties checks every value first, then takes the
 * undo step, finds the plain block while the header still holds the old title, writes and reloads
 * the header, and then either edits the existing block in place or builds a new one. Key and time
 * travel as indexes into keyNames and the numerator and denominator glyphs; the header stores the
 * time as numerator*10+denominator.
 */
#include "store/Properties.h"

#include "store/DocSettings.h"
#include "store/Document.h"
#include "store/Numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tunola {

namespace {

    // The header's name field is written with CR LF between lines; readProperties splits on "\n"
    // and chops a trailing "\r".
    const QString kCrLf = QStringLiteral("\r\n");

    // The tempo line stands this far under the top of the key and time (a line of the 13 pt symbol
    // font and a little air); its words and its metronome value stand this far apart.
    constexpr float kTempoLineStep = 380;
    constexpr float kTempoGap = 150;

    // The final ";" leaves an empty last piece, and that piece is removed: "C;#C;" gives ["C",
    // "#C"].
    QStringList splitList(const QString& text)
    {
        QStringList l = text.split(u';');
        l.removeLast(); // every item is followed by ";"
        return l;
    }

    // The named item of a title-block tag "JJ0,BT,item".
    QString titleItem(const QString& bak) { return bak.section(u',', 2, 2); }

    // Every CR is removed, not only a trailing one, and then the text is trimmed.
    QString withoutCr(QString text) { return text.remove(u'\r').trimmed(); }

    // A key and time text written as ordinary characters: "1=F  3/4", "1=bE 6/8", "1=♭B".
    void readPlainKeyTime(QString text, PropertiesForm& f)
    {
        // The sharp and flat signs become the ASCII spellings that keyNames uses.
        text.replace(QStringLiteral("\u266f"), QStringLiteral("#"))
            .replace(QStringLiteral("\u266d"), QStringLiteral("b"));
        QString rest = text.mid(text.indexOf(QStringLiteral("1=")) + 2).trimmed();
        int key = -1;
        for (int i = 0; i < keyNames().size(); ++i) {
            const QString& name = keyNames()[i];
            // Of the names that begin the rest, the longest wins. For "1=bE 6/8" the key becomes 5
            // ("bE") and the rest becomes " 6/8".
            if (rest.startsWith(name) && (key < 0 || name.size() > keyNames()[key].size()))
                key = i;
        }
        if (key >= 0) {
            f.key = key;
            rest = rest.mid(keyNames()[key].size());
        }
        static const QRegularExpression time(QStringLiteral("(\\d+)\\s*/\\s*(\\d+)"));
        const QRegularExpressionMatch m = time.match(rest);
        if (!m.hasMatch())
            return;
        const int numerator = m.captured(1).toInt();
        const qsizetype denominator = QStringList(
            { QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16") })
                                          .indexOf(m.captured(2));
        // The denominator must be 2, 4, 8 or 16 (index 0 to 3), and the numerator 1 up to the
        // glyph count, stored as numerator-1: "3/4" gives numerator 2 and denominator 1. A time
        // out of range leaves both unchanged.
        if (numerator >= 1 && numerator <= kNumeratorGlyphs.size() && denominator >= 0) {
            f.numerator = numerator - 1;
            f.denominator = static_cast<int>(denominator);
        }
    }

} // namespace

const QStringList& keyNames()
{
    // The index into this list is the key number stored in the header field "diao".
    static const QStringList names
        = splitList(QStringLiteral("C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B;"));
    return names;
}

const QStringList& speedGlyphs()
{
    // "k " and "l " keep their trailing space; readProperties matches the header's fourth line
    // against these exactly.
    static const QStringList glyphs = splitList(QStringLiteral("i;j;k ;l ;"));
    return glyphs;
}

QStringList paperList(const QString& cfgPapers)
{
    QStringList out;
    // Only entries with at least three ":"-fields are kept; matchPaper reads fields 1 and 2,
    // paperBoxes reads fields 1 to 4.
    for (const QString& piece : cfgPapers.split(u'|')) {
        if (!piece.isEmpty() && piece.split(u':').size() >= 3)
            out << piece;
    }
    return out;
}

int matchPaper(const QStringList& papers, int widthMm, int heightMm)
{
    for (int i = 0; i < papers.size(); ++i) {
        const QStringList f = papers[i].split(u':');
        const auto w = parseWhole(f.value(1));
        const auto h = parseWhole(f.value(2));
        if (!w || !h)
            continue;
        // The match ignores orientation: a 297×210 page matches an entry with 210 and 297 just as
        // a 210×297 page does.
        if ((widthMm == *w || widthMm == *h) && (heightMm == *w || heightMm == *h))
            return i;
    }
    return -1;
}

std::pair<QString, QString> paperBoxes(const QString& entry, bool vertical)
{
    const QStringList f = entry.split(u':');
    const QString a = f.value(1) + u':' + f.value(3);
    const QString b = f.value(2) + u':' + f.value(4);
    // Upright pairs fields 1 and 3 as the width box and fields 2 and 4 as the height box;
    // landscape swaps the two boxes. boxMillimetres reads only the part before ":".
    return vertical ? std::make_pair(a, b) : std::make_pair(b, a);
}

std::optional<double> boxMillimetres(const QString& box) { return parseNumber(box.section(u':', 0, 0)); }

void choosePaper(PropertiesForm& f, int index)
{
    if (index < 0 || index >= f.papers.size())
        return;
    f.paper = index;
    if (index == f.papers.size() - 1)
        return; // the custom entry keeps what the boxes hold
    std::tie(f.widthBox, f.heightBox) = paperBoxes(f.papers[index], f.vertical);
}

void setOrientation(PropertiesForm& f, bool vertical)
{
    if (f.vertical == vertical)
        return;
    f.vertical = vertical;
    // Swapping the boxes keeps the same paper and only turns it.
    std::swap(f.widthBox, f.heightBox);
}

QString keyTimeText(int key, int numerator, int denominator)
{
    QString name = keyNames().value(key);
    // The symbol font draws sharp and flat signs at "<" and ">".
    name.replace(u'#', u'<').replace(u'b', u'>');
    // For example, key 5 ("bE") becomes "1=>E", followed by three spaces, numerator glyph 2 and
    // denominator glyph 1.
    return QStringLiteral("1=") + name + QStringLiteral("   ") + kNumeratorGlyphs.mid(numerator, 1)
        + kDenominatorGlyphs.mid(denominator, 1);
}

QString speedText(int glyph, const QString& speed) { return speedGlyphs().value(glyph) + u'=' + speed; }

KeyTime readKeyTime(const QString& stored)
{
    QString text = stored;
    // This undoes keyTimeText's "<" and ">" substitution, so stored glyph text is compared with
    // the plain key names.
    text.replace(u'>', u'b').replace(u'<', u'#');
    KeyTime out;
    QString rest = text;
    // A one-letter name found goes on being checked against later names; the first two-letter name
    // found stops the search. "1=>E…" becomes "1=bE…", and "bE" (index 5) is found.
    for (int i = 0; i < keyNames().size(); ++i) {
        const QString& name = keyNames()[i];
        const qsizetype at = text.indexOf(name);
        if (at < 0)
            continue;
        out.key = i;
        rest = text.mid(at + name.size());
        // "bE" also contains "E": a sharp or flat name found is the key.
        if (name.size() == 2)
            break;
    }
    // The glyphs are searched after the key name only: the "b" of a flat key is also the glyph of
    // a quarter-note denominator.
    for (int i = 0; i < kNumeratorGlyphs.size(); ++i) {
        // The first glyph index found in the rest wins. A part that is not found stays nullopt,
        // and readProperties then keeps its earlier value.
        if (rest.contains(kNumeratorGlyphs[i])) {
            out.numerator = i;
            break;
        }
    }
    for (int i = 0; i < kDenominatorGlyphs.size(); ++i) {
        if (rest.contains(kDenominatorGlyphs[i])) {
            out.denominator = i;
            break;
        }
    }
    return out;
}

SpeedRead readSpeed(const QString& text)
{
    SpeedRead out;
    QString number = text;
    // When no glyph mark is present, the glyph keeps its default and the whole text is parsed as
    // the number.
    for (int i = 0; i < speedGlyphs().size(); ++i) {
        const QString mark = speedGlyphs()[i] + u'=';
        if (text.contains(mark)) {
            out.glyph = i;
            number.remove(mark);
            break;
        }
    }
    out.speed = parseWhole(number);
    return out;
}

int stepBraceSpacing(int value, int delta)
{
    return std::clamp(value + delta, kBraceSpacingMin, kBraceSpacingMax);
}

std::optional<int> braceSpacingFromText(const QString& text)
{
    const auto v = parseWhole(text);
    if (!v || *v < kBraceSpacingMin || *v > kBraceSpacingMax)
        return std::nullopt;
    return *v;
}

std::optional<std::pair<int, int>> readJiepai(int jiepai)
{
    if (jiepai < 0)
        return std::nullopt;
    // The tens digit is the numerator index and the ones digit the denominator index, as
    // applyProperties writes them: 21 gives (2, 1). As written digits, 68 gives numerator 5 and
    // denominator 2.
    const int tens = jiepai / 10, ones = jiepai % 10;
    if (tens < kNumeratorGlyphs.size() && ones < kDenominatorGlyphs.size())
        return std::make_pair(tens, ones);
    // Written digits: every such value has a last digit of 4 or more, which no index has.
    const int denominator = ones == 4 ? 1 : ones == 8 ? 2 : -1;
    if (tens >= 1 && tens <= kNumeratorGlyphs.size() && denominator >= 0)
        return std::make_pair(tens - 1, denominator);
    return std::nullopt;
}

std::vector<PlainTitleItem> plainTitleBlock(Document& doc)
{
    clsDB& db = doc.tempdata();
    // Without a header row there is no title to recognise, and so no block.
    if (!db.select(Selection::header()) || db.isEOF())
        return {};
    // Only the first line of name, the title, is used to find the block.
    const QString title = withoutCr(db.fieldText(QStringLiteral("name")).section(u'\n', 0, 0));
    const QString author = withoutCr(db.fieldText(QStringLiteral("copyright")));
    const double pageWidth = db.fieldDouble(QStringLiteral("picw"));
    const double pageHeight = db.fieldDouble(QStringLiteral("pich"));
    if (title.isEmpty())
        return {};

    // The block stands above the music: above the first notation line of the first page, or in
    // the top third of a page that has none.
    double musicTop = pageHeight / 3;
    if (db.select(Selection::noteLinesOnPage(0))) {
        bool any = false;
        for (; !db.isEOF(); db.MoveNext()) {
            if (db.fieldText(QStringLiteral("bak")) == QStringLiteral("BC"))
                continue;
            const double y = db.fieldDouble(QStringLiteral("y"));
            // The first line found replaces the page-third default; the lines after it can only
            // move musicTop up.
            musicTop = any ? std::min(musicTop, y) : y;
            any = true;
        }
    }
    std::vector<Record> texts;
    if (db.select(Selection::layerOnPage(LayerTitle, 0))) {
        for (; !db.isEOF(); db.MoveNext()) {
            const Record r = db.current();
            const bool plain = r.bak.isEmpty() || r.bak == QStringLiteral("JJ");
            // Candidates are untagged or "JJ" texts that stand above the music, are not blank and
            // do not begin with ">".
            if (plain && r.y < musicTop && !r.datap.trimmed().isEmpty() && !r.datap.startsWith(u'>'))
                texts.push_back(r);
        }
    }
    // The block is anchored on the text that equals the header title. Without one, nothing counts
    // as a block and all those texts stay free.
    const auto titleAt = std::find_if(
        texts.begin(), texts.end(), [&title](const Record& r) { return withoutCr(r.datap) == title; });
    if (titleAt == texts.end())
        return {};
    const Record titleRecord = *titleAt;
    std::vector<PlainTitleItem> out { { titleRecord.bh, QStringLiteral("title"), titleRecord.datap } };
    const auto centred = [pageWidth](const Record& r) {
        // w is a right edge, so (x + w) / 2 is the text's middle; it must lie within 5% of the
        // page width from the page middle.
        return std::abs((r.x + r.w) / 2 - pageWidth / 2) <= pageWidth * 0.05;
    };
    for (const Record& r : texts) {
        if (r.bh == titleRecord.bh)
            continue;
        QString item;
        if (r.datap.trimmed().startsWith(QStringLiteral("1=")))
            item = QStringLiteral("dpai");
        else if (!author.isEmpty() && withoutCr(r.datap) == author)
            item = QStringLiteral("copyright");
        else if (centred(r) && r.y > titleRecord.y)
            item = QStringLiteral("subtitle");
        else
            continue; // a free text near the title: not part of the block, it stays
        const bool taken = std::any_of(
            out.begin(), out.end(), [&item](const PlainTitleItem& t) { return t.item == item; });
        // A second centred text becomes the style; any further one finds both items taken and is
        // skipped.
        if (taken && item == QStringLiteral("subtitle"))
            item = QStringLiteral("style");
        if (std::any_of(out.begin(), out.end(), [&item](const PlainTitleItem& t) { return t.item == item; }))
            continue;
        out.push_back({ r.bh, item, r.datap });
    }
    return out;
}

PropertiesForm readProperties(Document& doc, const std::function<QString(const QString&)>& lang)
{
    PropertiesForm f;
    clsDB& db = doc.tempdata();
    const bool haveHeader = db.select(Selection::header()) && !db.isEOF();
    // The header's page size is preferred; without a header row the document's own size is used.
    const float picw = haveHeader ? static_cast<float>(db.fieldDouble(QStringLiteral("picw"))) : doc.picw();
    const float pich = haveHeader ? static_cast<float>(db.fieldDouble(QStringLiteral("pich"))) : doc.pich();

    const int wMm = roundHalfEven(picw / kTwipsPerMm);
    const int hMm = roundHalfEven(pich / kTwipsPerMm);
    f.papers = paperList(lang(QStringLiteral("Cfg_Papers")));
    const int matched = matchPaper(f.papers, wMm, hMm);
    // The custom entry is always the last one; choosePaper relies on this to leave the boxes alone
    // for it.
    f.papers << lang(QStringLiteral("Msg_Customize"));
    // A square page counts as upright.
    f.vertical = !(picw > pich);
    if (matched >= 0) {
        choosePaper(f, matched);
    } else {
        // No listed paper fits, so the custom entry is chosen and shows the rounded millimetres.
        f.paper = static_cast<int>(f.papers.size()) - 1;
        f.widthBox = QString::number(wMm);
        f.heightBox = QString::number(hMm);
    }

    if (haveHeader) {
        // The lines follow the layout applyProperties writes: title, subtitle, style, speed glyph,
        // speed words.
        const QStringList lines = splitItems(db.fieldText(QStringLiteral("name")), u'\n', 5);
        const auto line = [&lines](int i) {
            QString l = lines.value(i);
            if (l.endsWith(u'\r'))
                l.chop(1);
            return l;
        };
        f.title = line(0);
        f.subtitle = line(1);
        f.style = line(2);
        const qsizetype glyph = speedGlyphs().indexOf(line(3));
        // A fourth line that is not a known glyph falls back to glyph 1.
        f.speedGlyph = glyph >= 0 ? static_cast<int>(glyph) : 1;
        f.speedWords = line(4);
        if (const auto time = readJiepai(db.fieldInt(QStringLiteral("jiepai")))) {
            f.numerator = time->first;
            f.denominator = time->second;
        }
        const int diao = db.fieldInt(QStringLiteral("diao"));
        if (diao >= 0 && diao < keyNames().size())
            f.key = diao;
        f.speed = QString::number(db.fieldInt(QStringLiteral("speed")));
        f.author = db.fieldText(QStringLiteral("copyright"));
    }

    // The title block shows what the reader sees: its texts win over the header.
    for (const PlainTitleItem& t : plainTitleBlock(doc)) {
        if (t.item == QStringLiteral("title"))
            f.title = t.text;
        else if (t.item == QStringLiteral("subtitle"))
            f.subtitle = t.text;
        else if (t.item == QStringLiteral("style"))
            f.style = t.text;
        else if (t.item == QStringLiteral("copyright"))
            f.author = t.text;
        else if (t.item == QStringLiteral("dpai"))
            readPlainKeyTime(t.text, f);
    }
    // Tagged title records come last, so they override both the header and the plain block.
    if (db.select(Selection::titleRecords())) {
        for (; !db.isEOF(); db.MoveNext()) {
            const QString item = titleItem(db.fieldText(QStringLiteral("bak")));
            const QString text = db.fieldText(QStringLiteral("datap"));
            if (item == QStringLiteral("title"))
                f.title = text;
            else if (item == QStringLiteral("subtitle"))
                f.subtitle = text;
            else if (item == QStringLiteral("style"))
                f.style = text;
            else if (item == QStringLiteral("copyright"))
                f.author = text;
            else if (item == QStringLiteral("speedstr"))
                f.speedWords = text;
            else if (item == QStringLiteral("dpai")) {
                const KeyTime kt = readKeyTime(text);
                f.key = kt.key.value_or(f.key);
                f.numerator = kt.numerator.value_or(f.numerator);
                f.denominator = kt.denominator.value_or(f.denominator);
            } else if (item == QStringLiteral("speed")) {
                const SpeedRead s = readSpeed(text);
                // The glyph is taken even when the number cannot be read; the speed text then
                // keeps its earlier value.
                f.speedGlyph = s.glyph;
                if (s.speed)
                    f.speed = QString::number(*s.speed);
            }
        }
    }
    return f;
}

PropertiesResult applyProperties(Document& doc, const PropertiesForm& f, const TitleFonts& fonts,
    const std::function<void()>& undoSnapshot, double twipsPerPixel, const PropertiesForm* opened)
{
    if (doc.settings().locked)
        return PropertiesResult::failure(QStringLiteral("Err_UnableEdit"));
    if (f.title.isEmpty())
        return PropertiesResult::failure(QStringLiteral("Err_TitleEmpty"));
    if (f.author.isEmpty())
        return PropertiesResult::failure(QStringLiteral("Err_CopyRTxtREmpty"));
    // Everything is checked before anything changes, so a refused value leaves the document as it
    // was (and no undo step is taken for nothing).
    const auto speed = parseWhole(f.speed);
    const auto wMm = boxMillimetres(f.widthBox);
    const auto hMm = boxMillimetres(f.heightBox);
    // The speed must fit in 16 bits, both sizes must be positive, and every index must lie inside
    // its list.
    if (!speed || *speed < std::numeric_limits<int16_t>::min() || *speed > std::numeric_limits<int16_t>::max()
        || !wMm || !hMm || *wMm <= 0 || *hMm <= 0 || f.key < 0 || f.key >= keyNames().size()
        || f.numerator < 0 || f.numerator >= kNumeratorGlyphs.size() || f.denominator < 0
        || f.denominator >= kDenominatorGlyphs.size() || f.speedGlyph < 0
        || f.speedGlyph >= speedGlyphs().size())
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));

    // The undo step is taken only once every check has passed.
    if (undoSnapshot)
        undoSnapshot();
    // Found before the header changes: the block is recognised by the title it shows.
    const std::vector<PlainTitleItem> plain = plainTitleBlock(doc);
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::header()) || db.isEOF())
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));
    // The layout matches what readProperties splits: five lines, each ending in CR LF, the last
    // one included.
    const QString name = f.title + kCrLf + f.subtitle + kCrLf + f.style + kCrLf + speedGlyphs()[f.speedGlyph]
        + kCrLf + f.speedWords + kCrLf;
    db.setField(QStringLiteral("name"), name);
    // For example, numerator 2 and denominator 1 are stored as 21, which readJiepai splits back.
    db.setField(QStringLiteral("jiepai"), f.numerator * 10 + f.denominator);
    db.setField(QStringLiteral("diao"), f.key);
    db.setField(QStringLiteral("speed"), *speed);
    db.setField(QStringLiteral("copyright"), f.author);
    // An untouched size is not written again: millimetres rounded back to twips would move a size
    // that came from elsewhere, and the margins would be reset for nothing.
    const bool sizeChanged = !opened || boxMillimetres(opened->widthBox) != wMm
        || boxMillimetres(opened->heightBox) != hMm;
    if (sizeChanged) {
        db.setField(QStringLiteral("picw"), static_cast<float>(kTwipsPerMm * *wMm));
        db.setField(QStringLiteral("pich"), static_cast<float>(kTwipsPerMm * *hMm));
    }
    // A failed update returns at this point, after the undo step was taken but before the reload.
    if (!db.Update())
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));
    // Reloading takes the new page size and resets the margins from it; the identity counter is
    // written first so that the reload does not take an older value back.
    // Settings changed in the window (braces) are kept: the reload only brings the frame.
    DocSettings kept = doc.settings();
    // The identity counter is saved before loaddata, which reads the document back.
    doc.SaveOnlyID();
    doc.loaddata();
    const DocSettings& fresh = doc.settings();
    // When the size did not change, the kept settings are restored in full, frame and margins
    // included.
    if (sizeChanged) {
        kept.frameLeft = fresh.frameLeft;
        kept.frameTop = fresh.frameTop;
        kept.frameRight = fresh.frameRight;
        kept.frameBottom = fresh.frameBottom;
        kept.leftMarginMm = fresh.leftMarginMm;
        kept.rightMarginMm = fresh.rightMarginMm;
    }
    doc.settings() = kept;
    PropertiesForm shown = f;
    // The speed text is normalised, so "090" becomes "90"; `was` below is normalised the same way,
    // and an unchanged tempo compares equal.
    shown.speed = QString::number(*speed);
    // Without apply2Title only the header changes; the title block is left untouched.
    if (!f.apply2Title)
        return {};
    if (opened) {
        PropertiesForm was = *opened;
        if (const auto s = parseWhole(was.speed))
            was.speed = QString::number(*s);
        // The block is edited in place when it has any item; it returns false only when no item
        // was found.
        if (updateTitleBlock(doc, shown, was, fonts, twipsPerPixel, plain))
            return {};
        // No block yet: a new one, with a tempo line only when a tempo was asked for.
        const bool tempoSet = shown.speed != was.speed || shown.speedGlyph != was.speedGlyph
            || !shown.speedWords.isEmpty();
        // An empty speed makes rebuildTitleBlock leave out the metronome value line.
        if (!tempoSet)
            shown.speed.clear();
    }
    if (!rebuildTitleBlock(doc, shown, fonts, twipsPerPixel, plain))
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));
    return {};
}

bool rebuildTitleBlock(Document& doc, const PropertiesForm& f, const TitleFonts& fonts, double twipsPerPixel)
{
    // The block is found by the header's current title, so this overload must run before that
    // title changes.
    return rebuildTitleBlock(doc, f, fonts, twipsPerPixel, plainTitleBlock(doc));
}

bool rebuildTitleBlock(Document& doc, const PropertiesForm& f, const TitleFonts& fonts, double twipsPerPixel,
    const std::vector<PlainTitleItem>& plain)
{
    // The new block replaces the old one, whatever it was made of.
    for (const PlainTitleItem& t : plain) {
        // The first clear that fails returns false, and the rest of the old block is not cleared.
        if (!doc.cleardata(Selection::byBh(t.bh)))
            return false;
    }
    if (!doc.cleardata(Selection::titleRecords()))
        return false;
    const DocSettings& s = doc.settings();
    const float left = s.frameLeft;
    const float right = s.frameRight;
    // The title stands ten pixels below the frame top; with 15 twips per pixel that is 150 twips.
    const float titleTop = s.frameTop + static_cast<float>(10 * twipsPerPixel);
    // These offsets (720, then +460, so 1180) are the same ones updateTitleBlock uses when it adds
    // a missing item.
    const float subtitleTop = titleTop + 720;
    const float styleTop = subtitleTop + 460;
    const auto add = [&](const QString& text, const QString& font, double size, float x, float y,
                         float minWidth, const char* item, const char* exp) {
        doc.addSomething2(text, font, size, false, false, x, y, minWidth, 0, LayerTitle, 0,
            QStringLiteral("JJ0,BT,") + QLatin1String(item), QLatin1String(exp), fonts.colour);
    };
    add(f.title, fonts.title, 20, -1, titleTop, 3000, "title", "1,1,");
    add(f.subtitle, fonts.interface, 11, -1, subtitleTop, 0, "subtitle", "1,1,");
    add(f.style, fonts.interface, 11, -1, styleTop, 0, "style", "1,1,");
    // styleTop - 460 equals titleTop + 720, the subtitle's line, which is also where
    // updateTitleBlock adds a missing key and time.
    add(keyTimeText(f.key, f.numerator, f.denominator), QStringLiteral("LFss"), 13, left + 200,
        styleTop - 460, 0, "dpai", "0,1,");
    // A negative left edge places the right edge: the author lines end 350 twips inside the margin.
    add(f.author, fonts.interface, 11, 350 - right, styleTop - 100, 0, "copyright", "0,1,");
    // The tempo reads as printed song books write it, on the line under the key and time: the
    // words first ("Moderato", "中速"), the metronome value after them.
    const float tempoTop = styleTop - 460 + kTempoLineStep;
    float tempoLeft = left + 200;
    if (!f.speedWords.isEmpty()) {
        const int words = doc.addSomething2(f.speedWords, fonts.style, 10, false, false, tempoLeft, tempoTop, 0, 0,
            LayerTitle, 0, QStringLiteral("JJ0,BT,speedstr"), QStringLiteral("0,1,"), fonts.colour);
        // moveto returning 1 means the record was found; its "w" is the right edge, so a right
        // edge at 2400 puts the value at 2550.
        if (words > 0 && doc.moveto(words) == 1)
            tempoLeft = static_cast<float>(doc.tempdata().fieldDouble(QStringLiteral("w"))) + kTempoGap;
    }
    if (!f.speed.isEmpty())
        add(speedText(f.speedGlyph, f.speed), QStringLiteral("LFSS2"), 10, tempoLeft, tempoTop, 0, "speed", "0,1,");
    return true;
}

QString replacePlainKeyTime(const QString& text, int key, int numerator, int denominator)
{
    // A key with an optional ASCII or sign sharp or flat is matched and rewritten in keyNames
    // spelling. "1=♭B 3/4" with key 5, numerator 5 and denominator 2 becomes "1=bE 6/8".
    static const QRegularExpression keyPart(QStringLiteral("1\\s*=\\s*[#b\u266f\u266d]?[A-Ga-g]"));
    static const QRegularExpression timePart(QStringLiteral("\\d+\\s*/\\s*\\d+"));
    static const int denominators[] = { 2, 4, 8, 16 };
    // The denominator is clamped to 0 to 3, so the table index stays in range.
    const QString time
        = QString::number(numerator + 1) + u'/' + QString::number(denominators[std::clamp(denominator, 0, 3)]);
    QString out = text;
    const QRegularExpressionMatch k = keyPart.match(out);
    if (k.hasMatch())
        out.replace(k.capturedStart(), k.capturedLength(), QStringLiteral("1=") + keyNames().value(key));
    else
        out.prepend(QStringLiteral("1=") + keyNames().value(key) + QStringLiteral("  "));
    const QRegularExpressionMatch t = timePart.match(out);
    if (t.hasMatch())
        out.replace(t.capturedStart(), t.capturedLength(), time);
    else
        out += QStringLiteral("  ") + time;
    return out;
}

bool updateTitleBlock(Document& doc, const PropertiesForm& f, const PropertiesForm& opened,
    const TitleFonts& fonts, double twipsPerPixel, const std::vector<PlainTitleItem>& plain)
{
    clsDB& db = doc.tempdata();
    // emplace keeps the first record for each item, so a plain-block record wins over a tagged one
    // with the same item.
    std::map<QString, Record> items;
    for (const PlainTitleItem& t : plain)
        if (doc.moveto(t.bh) == 1)
            items.emplace(t.item, db.current());
    if (db.select(Selection::titleRecords()))
        for (; !db.isEOF(); db.MoveNext()) {
            const Record r = db.current();
            items.emplace(titleItem(r.bak), r);
        }
    // No block at all: the caller builds a new one instead.
    if (items.empty())
        return false;

    const DocSettings& s = doc.settings();
    const double pageWidth = doc.picw();
    // A changed text keeps its record, font and place: a centred one stays centred on the same
    // middle, the author lines keep their right edge, the others their left edge.
    const auto rewrite = [&](const Record& r, const QString& text, const char* anchor) {
        // The new text is measured in the record's own font, so it keeps its look.
        const QSizeF size = Document::measureText(text, r.fn, r.fs, r.fb, r.fi);
        double x = r.x;
        // Centred keeps the old middle, and right keeps the old right edge. With x 1000, w 5000
        // and a new width of 2000, centred gives x 2000 and w 4000.
        if (qstrcmp(anchor, "centre") == 0)
            x = (double(r.x) + r.w) / 2 - size.width() / 2;
        else if (qstrcmp(anchor, "right") == 0)
            x = r.w - size.width();
        if (!db.select(Selection::byBh(r.bh)) || db.isEOF())
            return false;
        db.setField(QStringLiteral("datap"), text);
        db.setField(QStringLiteral("x"), x);
        // w and h are stored as the right and bottom edges, at least 1 twip past x and y.
        db.setField(QStringLiteral("w"), x + std::max<double>(size.width(), 1));
        db.setField(QStringLiteral("h"), r.y + std::max<double>(size.height(), 1));
        db.setField(QStringLiteral("draw"), QString());
        return db.Update();
    };
    const auto add = [&](const QString& text, const QString& font, double size, float x, float y, const char* item,
                         const char* exp) {
        return doc.addSomething2(text, font, size, false, false, x, y, 0, 0, LayerTitle, 0,
            QStringLiteral("JJ0,BT,") + QLatin1String(item), QLatin1String(exp), fonts.colour);
    };
    const auto found = [&](const char* item) -> const Record* {
        const auto at = items.find(QLatin1String(item));
        return at == items.end() ? nullptr : &at->second;
    };
    const auto centred = [&](const Record& r) {
        return r.exp.startsWith(QLatin1String("1,")) || std::abs((r.x + r.w) / 2 - pageWidth / 2) <= pageWidth * 0.05;
    };

    // The texts, in the block's reading order.
    const float titleTop = s.frameTop + static_cast<float>(10 * twipsPerPixel);
    // now holds the form's text and was holds the text when the form opened; only a difference is
    // written.
    struct TextItem {
        const char* item;
        QString now, was;
        QString font;
        double size;
        float top;
    };
    // These tops match rebuildTitleBlock's, so an added item stands where a rebuilt one would.
    const TextItem texts[] = {
        { "title", f.title, opened.title, fonts.title, 20, titleTop },
        { "subtitle", f.subtitle, opened.subtitle, fonts.interface, 11, titleTop + 720 },
        { "style", f.style, opened.style, fonts.interface, 11, titleTop + 1180 },
    };
    for (const TextItem& t : texts) {
        if (t.now == t.was)
            continue;
        if (const Record* r = found(t.item)) {
            // An emptied text removes its record; a changed one is rewritten, centred or
            // left-anchored according to its own placement.
            if (t.now.isEmpty() ? !doc.cleardata(Selection::byBh(r->bh)) : !rewrite(*r, t.now, centred(*r) ? "centre" : "left"))
                return false;
        } else if (!t.now.isEmpty()) {
            add(t.now, t.font, t.size, -1, t.top, t.item, "1,1,");
        }
    }
    if (f.author != opened.author) {
        if (const Record* r = found("copyright")) {
            if (f.author.isEmpty() ? !doc.cleardata(Selection::byBh(r->bh)) : !rewrite(*r, f.author, "right"))
                return false;
        } else if (!f.author.isEmpty()) {
            // 350 - frameRight is a negative x, which places the right edge, as in
            // rebuildTitleBlock.
            add(f.author, fonts.interface, 11, 350 - s.frameRight, titleTop + 1080, "copyright", "0,1,");
        }
    }

    // The key and time: in the symbol font's glyphs when the block was written that way, else as
    // the characters the text was typed in.
    const Record* keyTime = found("dpai");
    int keyTimeBh = keyTime ? keyTime->bh : 0;
    if (f.key != opened.key || f.numerator != opened.numerator || f.denominator != opened.denominator) {
        if (keyTime) {
            // Glyph form is kept only for a record in the LFss font (any letter case) without "/";
            // otherwise the typed text is edited part by part.
            const bool glyphs = keyTime->fn.startsWith(QLatin1String("LFss"), Qt::CaseInsensitive)
                && !keyTime->datap.contains(u'/');
            const QString text = glyphs ? keyTimeText(f.key, f.numerator, f.denominator)
                                        : replacePlainKeyTime(keyTime->datap, f.key, f.numerator, f.denominator);
            if (!rewrite(*keyTime, text, "left"))
                return false;
        } else {
            keyTimeBh = add(keyTimeText(f.key, f.numerator, f.denominator), QStringLiteral("LFss"), 13,
                s.frameLeft + 200, titleTop + 720, "dpai", "0,1,");
        }
    }
    // The record is read again, so the tempo placement below uses the key and time as it now
    // stands.
    if (keyTimeBh > 0 && doc.moveto(keyTimeBh) == 1)
        items[QStringLiteral("dpai")] = db.current();
    keyTime = found("dpai");

    // The tempo: its value and its words, each written only when it changed.
    const bool valueChanged = f.speed != opened.speed || f.speedGlyph != opened.speedGlyph;
    const bool wordsChanged = f.speedWords != opened.speedWords;
    const Record* value = found("speed");
    const Record* words = found("speedstr");
    if (valueChanged && value && !rewrite(*value, speedText(f.speedGlyph, f.speed), "left"))
        return false;
    if (wordsChanged && words) {
        if (f.speedWords.isEmpty() ? !doc.cleardata(Selection::byBh(words->bh)) : !rewrite(*words, f.speedWords, "left"))
            return false;
    }
    const bool addValue = valueChanged && !value;
    const bool addWords = wordsChanged && !words && !f.speedWords.isEmpty();
    if (addValue || addWords) {
        // The tempo line: where a tempo already stands, else under the key and time.
        float top = keyTime ? keyTime->y + kTempoLineStep : titleTop + 720 + kTempoLineStep;
        float left = keyTime ? keyTime->x : s.frameLeft + 200;
        if (value) {
            top = value->y;
            left = value->x;
        } else if (words) {
            top = words->y;
        }
        if (addWords) {
            const int w = add(f.speedWords, fonts.style, 10, left, top, "speedstr", "0,1,");
            // The new value or the moved one follows the words' right edge by kTempoGap, or stays
            // at `left` when the words cannot be found.
            const double after = doc.moveto(w) == 1 ? db.fieldDouble(QStringLiteral("w")) + kTempoGap : left;
            // A metronome value already there moves right behind the new words.
            if (value && db.select(Selection::byBh(value->bh)) && !db.isEOF()) {
                db.setField(QStringLiteral("x"), after);
                // The moved value keeps its width: its old right edge minus its old left edge.
                db.setField(QStringLiteral("w"), after + (value->w - value->x));
                db.setField(QStringLiteral("draw"), QString());
                db.Update();
            }
            left = static_cast<float>(after);
        } else if (words && doc.moveto(words->bh) == 1) {
            // The words already stand there, so the new value goes right behind them.
            left = static_cast<float>(db.fieldDouble(QStringLiteral("w")) + kTempoGap);
        }
        if (addValue)
            add(speedText(f.speedGlyph, f.speed), QStringLiteral("LFSS2"), 10, left, top, "speed", "0,1,");
    }
    return true;
}

} // namespace tunola
