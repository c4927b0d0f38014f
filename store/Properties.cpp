#include "store/Properties.h"

#include "store/DocSettings.h"
#include "store/Document.h"
#include "store/Numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunola {

namespace {

    const QString kCrLf = QStringLiteral("\r\n");

    QStringList splitList(const QString& text)
    {
        QStringList l = text.split(u';');
        l.removeLast(); // every item is followed by ";"
        return l;
    }

    // The named item of a title-block tag "JJ0,BT,item".
    QString titleItem(const QString& bak) { return bak.section(u',', 2, 2); }

    QString withoutCr(QString text) { return text.remove(u'\r').trimmed(); }

    // A key and time text written as ordinary characters: "1=F  3/4", "1=bE 6/8", "1=♭B".
    void readPlainKeyTime(QString text, PropertiesForm& f)
    {
        text.replace(QStringLiteral("\u266f"), QStringLiteral("#"))
            .replace(QStringLiteral("\u266d"), QStringLiteral("b"));
        QString rest = text.mid(text.indexOf(QStringLiteral("1=")) + 2).trimmed();
        int key = -1;
        for (int i = 0; i < keyNames().size(); ++i) {
            const QString& name = keyNames()[i];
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
        if (numerator >= 1 && numerator <= kNumeratorGlyphs.size() && denominator >= 0) {
            f.numerator = numerator - 1;
            f.denominator = static_cast<int>(denominator);
        }
    }

} // namespace

const QStringList& keyNames()
{
    static const QStringList names
        = splitList(QStringLiteral("C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B;"));
    return names;
}

const QStringList& speedGlyphs()
{
    static const QStringList glyphs = splitList(QStringLiteral("i;j;k ;l ;"));
    return glyphs;
}

QStringList paperList(const QString& cfgPapers)
{
    QStringList out;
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
    std::swap(f.widthBox, f.heightBox);
}

QString keyTimeText(int key, int numerator, int denominator)
{
    QString name = keyNames().value(key);
    // The symbol font draws sharp and flat signs at "<" and ">".
    name.replace(u'#', u'<').replace(u'b', u'>');
    return QStringLiteral("1=") + name + QStringLiteral("   ") + kNumeratorGlyphs.mid(numerator, 1)
        + kDenominatorGlyphs.mid(denominator, 1);
}

QString speedText(int glyph, const QString& speed) { return speedGlyphs().value(glyph) + u'=' + speed; }

KeyTime readKeyTime(const QString& stored)
{
    QString text = stored;
    text.replace(u'>', u'b').replace(u'<', u'#');
    KeyTime out;
    QString rest = text;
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
    if (!db.select(Selection::header()) || db.isEOF())
        return {};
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
            musicTop = any ? std::min(musicTop, y) : y;
            any = true;
        }
    }
    std::vector<Record> texts;
    if (db.select(Selection::layerOnPage(LayerTitle, 0))) {
        for (; !db.isEOF(); db.MoveNext()) {
            const Record r = db.current();
            const bool plain = r.bak.isEmpty() || r.bak == QStringLiteral("JJ");
            if (plain && r.y < musicTop && !r.datap.trimmed().isEmpty() && !r.datap.startsWith(u'>'))
                texts.push_back(r);
        }
    }
    const auto titleAt = std::find_if(
        texts.begin(), texts.end(), [&title](const Record& r) { return withoutCr(r.datap) == title; });
    if (titleAt == texts.end())
        return {};
    const Record titleRecord = *titleAt;
    std::vector<PlainTitleItem> out { { titleRecord.bh, QStringLiteral("title"), titleRecord.datap } };
    const auto centred = [pageWidth](const Record& r) {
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
    const float picw = haveHeader ? static_cast<float>(db.fieldDouble(QStringLiteral("picw"))) : doc.picw();
    const float pich = haveHeader ? static_cast<float>(db.fieldDouble(QStringLiteral("pich"))) : doc.pich();

    const int wMm = roundHalfEven(picw / kTwipsPerMm);
    const int hMm = roundHalfEven(pich / kTwipsPerMm);
    f.papers = paperList(lang(QStringLiteral("Cfg_Papers")));
    const int matched = matchPaper(f.papers, wMm, hMm);
    f.papers << lang(QStringLiteral("Msg_Customize"));
    f.vertical = !(picw > pich);
    if (matched >= 0) {
        choosePaper(f, matched);
    } else {
        f.paper = static_cast<int>(f.papers.size()) - 1;
        f.widthBox = QString::number(wMm);
        f.heightBox = QString::number(hMm);
    }

    if (haveHeader) {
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
                f.speedGlyph = s.glyph;
                if (s.speed)
                    f.speed = QString::number(*s.speed);
            }
        }
    }
    return f;
}

PropertiesResult applyProperties(Document& doc, const PropertiesForm& f, const TitleFonts& fonts,
    const std::function<void()>& undoSnapshot, double twipsPerPixel)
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
    if (!speed || *speed < std::numeric_limits<int16_t>::min() || *speed > std::numeric_limits<int16_t>::max()
        || !wMm || !hMm || *wMm <= 0 || *hMm <= 0 || f.key < 0 || f.key >= keyNames().size()
        || f.numerator < 0 || f.numerator >= kNumeratorGlyphs.size() || f.denominator < 0
        || f.denominator >= kDenominatorGlyphs.size() || f.speedGlyph < 0
        || f.speedGlyph >= speedGlyphs().size())
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));

    if (undoSnapshot)
        undoSnapshot();
    // Found before the header changes: the block is recognised by the title it shows.
    const std::vector<PlainTitleItem> plain = plainTitleBlock(doc);
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::header()) || db.isEOF())
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));
    const QString name = f.title + kCrLf + f.subtitle + kCrLf + f.style + kCrLf + speedGlyphs()[f.speedGlyph]
        + kCrLf + f.speedWords + kCrLf;
    db.setField(QStringLiteral("name"), name);
    db.setField(QStringLiteral("jiepai"), f.numerator * 10 + f.denominator);
    db.setField(QStringLiteral("diao"), f.key);
    db.setField(QStringLiteral("speed"), *speed);
    db.setField(QStringLiteral("copyright"), f.author);
    db.setField(QStringLiteral("picw"), static_cast<float>(kTwipsPerMm * *wMm));
    db.setField(QStringLiteral("pich"), static_cast<float>(kTwipsPerMm * *hMm));
    if (!db.Update())
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));
    // Reloading takes the new page size and resets the margins from it; the identity counter is
    // written first so that the reload does not take an older value back.
    // Settings changed in the window (braces) are kept: the reload only brings the frame.
    DocSettings kept = doc.settings();
    doc.SaveOnlyID();
    doc.loaddata();
    const DocSettings& fresh = doc.settings();
    kept.frameLeft = fresh.frameLeft;
    kept.frameTop = fresh.frameTop;
    kept.frameRight = fresh.frameRight;
    kept.frameBottom = fresh.frameBottom;
    kept.leftMarginMm = fresh.leftMarginMm;
    kept.rightMarginMm = fresh.rightMarginMm;
    doc.settings() = kept;
    PropertiesForm shown = f;
    shown.speed = QString::number(*speed);
    if (f.apply2Title && !rebuildTitleBlock(doc, shown, fonts, twipsPerPixel, plain))
        return PropertiesResult::failure(QStringLiteral("Err_InputInvalid"));
    return {};
}

bool rebuildTitleBlock(Document& doc, const PropertiesForm& f, const TitleFonts& fonts, double twipsPerPixel)
{
    return rebuildTitleBlock(doc, f, fonts, twipsPerPixel, plainTitleBlock(doc));
}

bool rebuildTitleBlock(Document& doc, const PropertiesForm& f, const TitleFonts& fonts, double twipsPerPixel,
    const std::vector<PlainTitleItem>& plain)
{
    // The new block replaces the old one, whatever it was made of.
    for (const PlainTitleItem& t : plain) {
        if (!doc.cleardata(Selection::byBh(t.bh)))
            return false;
    }
    if (!doc.cleardata(Selection::titleRecords()))
        return false;
    const DocSettings& s = doc.settings();
    const float left = s.frameLeft;
    const float right = s.frameRight;
    const float titleTop = s.frameTop + static_cast<float>(10 * twipsPerPixel);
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
    add(keyTimeText(f.key, f.numerator, f.denominator), QStringLiteral("LFss"), 13, left + 200,
        styleTop - 460, 0, "dpai", "0,1,");
    // A negative left edge places the right edge: the author lines end 350 twips inside the margin.
    add(f.author, fonts.interface, 11, 350 - right, styleTop - 100, 0, "copyright", "0,1,");
    add(speedText(f.speedGlyph, f.speed), QStringLiteral("LFSS2"), 10, left + 200, styleTop + 600, 0, "speed",
        "0,1,");
    add(f.speedWords, fonts.style, 10, left + 1000, styleTop + 600, 0, "speedstr", "0,1,");
    return true;
}

} // namespace tunola
