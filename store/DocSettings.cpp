/*
 * Reads and writes a document's settings as two delimited header texts: a '|'-separated sign and a
 * ';'-separated ver. splitItems pads each text with spare separators, so indexing past the last
 * stored item gives an empty string, which the item readers turn into the default from a fresh
 * DocSettings. fromHeader runs readSign, takes the version and arc2Flat from ver, then rebuilds
 * the frame from the page size. signText and verText write the items back, each followed by its
 * separator. resetFrame, deriveMargins and applyMargins convert between the twip frame and
 * whole-millimetre margins.
 */
#include "store/DocSettings.h"

#include "store/Numbers.h"

namespace tunola {

// Appending spare separators gives at least spare+1 items, so indexes 0 to spare are always valid;
// e.g. "a|b" with spare 2 becomes "a|b||" and splits into "a", "b", "", "".
QStringList splitItems(const QString& text, QChar sep, int spare)
{
    QString padded = text;
    padded.append(QString(spare, sep));
    return padded.split(sep);
}

// The version is the first ';' item read as a number, and nullopt when it does not parse.
std::optional<double> verVersion(const QString& ver) { return parseNumber(splitItems(ver, u';', 1).at(0)); }

namespace {

    // Reads an integer item; empty or unreadable items keep the default.
    int intItem(const QString& item, int fallback)
    {
        const auto v = parseWhole(item);
        return v ? *v : fallback;
    }

    float realItem(const QString& item, float fallback)
    {
        const auto v = parseNumber(item);
        return v ? static_cast<float>(*v) : fallback;
    }

    // A "1"/"0" menu item: non-zero number = on, empty or anything else keeps the default.
    bool flagItem(const QString& item, bool fallback)
    {
        const auto v = parseNumber(item);
        return v ? *v != 0 : fallback;
    }

    // A "True"/"False" item: only "False" (or a zero number) switches it off.
    bool trueFalseItem(const QString& item, bool fallback)
    {
        // Unlike flagItem, any non-empty text that is neither "False" nor a number counts as on,
        // while "0" counts as off.
        if (item.isEmpty())
            return fallback;
        if (item.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        if (const auto v = parseNumber(item))
            return *v != 0;
        return true;
    }

    QString trueFalse(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

void DocSettings::readSign(const QString& sign, const QString& systemFont)
{
    // A default-constructed instance supplies the fallback for every item that is empty or
    // unreadable.
    const DocSettings d;
    // 92 spare separators: more than enough for a sign of any shorter length.
    const QStringList it = splitItems(sign, u'|', 92);

    wsAutoAlign = flagItem(it[0], d.wsAutoAlign);
    // The brace spacing is a single run of digits; the item counts only when it is a piece of
    // "0123456789" (a leftover of the one-character-per-setting form of older documents).
    braceSpacing = (!it[1].isEmpty() && QStringLiteral("0123456789").contains(it[1])) ? it[1].toInt() : 0;
    slurDrawn = flagItem(it[2], d.slurDrawn);
    // The stored item is the negation of autoBraces, matching signText, which writes
    // flag(!autoBraces); an empty item keeps the default.
    autoBraces = it[3].isEmpty() ? d.autoBraces : !flagItem(it[3], false);
    wordAutoWidth = flagItem(it[4], d.wordAutoWidth);
    // Only exactly "1" locks, so an empty or "0" item unlocks. Item 7 is never read, and signText
    // always writes "1" there.
    locked = it[5] == QStringLiteral("1");
    allBarEquallySplit = flagItem(it[6], d.allBarEquallySplit);
    ctlNoteSpa = intItem(it[8], d.ctlNoteSpa);
    ctlCtlSpa = intItem(it[9], d.ctlCtlSpa);
    ctlPointSpa = static_cast<float>(intItem(it[10], static_cast<int>(d.ctlPointSpa)));
    ppRadius = intItem(it[11], d.ppRadius);
    ppSpa = intItem(it[12], d.ppSpa);
    ppNoteSpa = intItem(it[13], d.ppNoteSpa);
    legLine2Note1 = intItem(it[14], d.legLine2Note1);
    legLine2Note2 = intItem(it[15], d.legLine2Note2);
    lpNoteSpa = intItem(it[16], d.lpNoteSpa);
    graceX2Note = intItem(it[17], d.graceX2Note);
    graceY2Note = intItem(it[18], d.graceY2Note);
    ppType = intItem(it[19], d.ppType);
    note4Width = realItem(it[20], d.note4Width);
    note8Width = realItem(it[21], d.note8Width);
    note16Width = realItem(it[22], d.note16Width);
    note32Width = realItem(it[23], d.note32Width);
    fllType = intItem(it[24], d.fllType);
    ctlLeftCt = realItem(it[25], d.ctlLeftCt);
    ctlRightCt = realItem(it[26], d.ctlRightCt);
    bnShowInLineStart = intItem(it[27], d.bnShowInLineStart);
    barNumText = it[28].isEmpty() ? d.barNumText : it[28];
    bnShowInBars = intItem(it[29], d.bnShowInBars);
    bnCountFrom = intItem(it[30], d.bnCountFrom);
    bnStartFrom = intItem(it[31], d.bnStartFrom);
    bnHideTxt = it[32];
    showsBarCount = flagItem(it[33], d.showsBarCount);
    // An empty font name falls back to the system font passed in rather than to a stored default.
    bnFontName = it[34].isEmpty() ? systemFont : it[34];
    bnFontSize = intItem(it[35], d.bnFontSize);
    barLineTop = intItem(it[36], d.barLineTop);
    barLineBottom = intItem(it[37], d.barLineBottom);
    barLineOne = intItem(it[38], d.barLineOne);
    firstPageNumber = intItem(it[39], d.firstPageNumber);
    half2Flat = trueFalseItem(it[40], d.half2Flat);
    evenOddPage = intItem(it[41], d.evenOddPage);
}

DocSettings DocSettings::fromHeader(const QString& sign, const QString& ver, float picw, float pich,
    const QString& systemFont, double twipsPerPixel)
{
    DocSettings s;
    s.readSign(sign, systemFont);
    // Nine spare separators keep v[6] valid even when ver is short or empty.
    const QStringList v = splitItems(ver, u';', 9);
    s.version = v[0];
    // Anything other than exactly "False", including an empty item, turns arc2Flat on.
    s.arc2Flat = v[6] != QStringLiteral("False");
    // The remaining `ver` items are not read back: the frame always starts from the page size.
    s.resetFrame(picw, pich, twipsPerPixel);
    return s;
}

QString DocSettings::signText() const
{
    QStringList it;
    it.reserve(kSignItems);
    const auto num = [](int v) { return QString::number(v); };
    const auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    it << flag(wsAutoAlign) << num(braceSpacing) << flag(slurDrawn) << flag(!autoBraces)
       << flag(wordAutoWidth)
       // Kept when set so that a settings save can never unlock a locked document.
       << (locked ? QStringLiteral("1") : QString()) << flag(allBarEquallySplit) << QStringLiteral("1")
       << num(ctlNoteSpa) << num(ctlCtlSpa) << formatReal(ctlPointSpa) << num(ppRadius) << num(ppSpa)
       << num(ppNoteSpa) << num(legLine2Note1) << num(legLine2Note2) << num(lpNoteSpa) << num(graceX2Note)
       << num(graceY2Note) << num(ppType) << formatReal(note4Width) << formatReal(note8Width)
       << formatReal(note16Width) << formatReal(note32Width) << num(fllType) << formatReal(ctlLeftCt)
       << formatReal(ctlRightCt) << num(bnShowInLineStart) << barNumText << num(bnShowInBars)
       << num(bnCountFrom) << num(bnStartFrom) << bnHideTxt << flag(showsBarCount) << bnFontName
       << num(bnFontSize) << num(barLineTop) << num(barLineBottom) << num(barLineOne) << num(firstPageNumber)
       << trueFalse(half2Flat) << num(evenOddPage);
    // The writer must produce exactly the item count that readSign's indexes expect.
    Q_ASSERT(it.size() == kSignItems);
    QString out;
    for (const QString& s : it)
        out += s + u'|';
    return out;
}

QString DocSettings::verText() const
{
    QStringList it;
    // The version item is always written as "6.2", whatever was read. Index 6 holds arc2Flat, the
    // position fromHeader reads back.
    it << QStringLiteral("6.2") << trueFalse(showFrame) << formatReal(frameLeft) << formatReal(frameTop)
       << formatReal(frameRight) << formatReal(frameBottom) << trueFalse(arc2Flat) << formatReal(arc2FlatTxt)
       << formatNumber(chordSetting);
    QString out;
    for (const QString& s : it)
        out += s + u';';
    return out;
}

void DocSettings::resetFrame(float picw, float pich, double twipsPerPixel)
{
    // The frame spans 10% to 90% of the width and 5% to 95% of the height, rounded half-to-even.
    // For example, picw 11906 gives left roundHalfEven(1190.6) = 1191 and right
    // roundHalfEven(10715.4) = 10715.
    frameLeft = static_cast<float>(roundHalfEven(0.1 * picw));
    frameTop = static_cast<float>(roundHalfEven(0.05 * pich));
    frameRight = static_cast<float>(roundHalfEven(0.9 * picw));
    frameBottom = static_cast<float>(roundHalfEven(0.95 * pich));
    showFrame = true;
    // 60 pixels converted to twips.
    arc2FlatTxt = static_cast<float>(60 * twipsPerPixel);
    chordSetting = 0.5;
    deriveMargins(picw);
}

void DocSettings::deriveMargins(float picw)
{
    // The left margin comes from frameLeft, and the right margin from the gap between the page
    // width and frameRight, both rounded to whole millimetres.
    leftMarginMm = roundHalfEven(frameLeft / kTwipsPerMm);
    rightMarginMm = roundHalfEven((picw - frameRight) / kTwipsPerMm);
}

void DocSettings::applyMargins(float picw)
{
    // This is the inverse of deriveMargins. Because the margins are whole millimetres, deriving
    // and then applying them can shift the frame by up to half a millimetre.
    frameLeft = static_cast<float>(roundHalfEven(leftMarginMm * kTwipsPerMm));
    frameRight = static_cast<float>(roundHalfEven(picw - rightMarginMm * kTwipsPerMm));
}

} // namespace tunola
