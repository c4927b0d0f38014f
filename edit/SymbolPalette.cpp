/*
 * Maps palette button numbers to the text a left click writes into the inline editor and to the
 * character a right click strips from the selection. paletteInsertion first gives command buttons
 * a null string, then answers a fixed set of buttons with literals, and finally falls back to the
 * per-button character table. Some buttons also get a note-value underline code or keep the
 * selected text. tupletRatioMark turns a typed number into "i" followed by box digits.
 */
#include "edit/SymbolPalette.h"

#include "render/NoteSyntax.h"

namespace tunola {

namespace {

    // Indexed by button number. paletteChar gives a null character for any button at or past its
    // length.
    const QString& characterTable()
    {
        static const QString s = QStringLiteral("\"?{/[]╗╘dfghjkνDGH<>O}ioASPK╖p9(m,.|←↑→");
        return s;
    }

    // The underline code note entry writes before an accidental or a silent note of the value.
    QString valueUnderline(int noteValue, bool forAccidental)
    {
        // Only note values 1, 2 and 4 have a code. Any other value, 8 or 0 for instance, gives an
        // empty string, so the button's character is written alone.
        switch (noteValue) {
        case 1:
            return forAccidental ? QStringLiteral("M") : QStringLiteral("c");
        case 2:
            return forAccidental ? QStringLiteral("N") : QStringLiteral("x");
        case 4:
            return forAccidental ? QStringLiteral("B") : QStringLiteral("z");
        default:
            return {};
        }
    }

} // namespace

bool paletteCommand(int button)
{
    return button == 22 || button == 26 || (button >= 30 && button <= 34) || (button >= 39 && button <= 48)
        || (button >= 53 && button <= 80) || button == 84 || button == 88;
}

QString paletteInsertKey(int button)
{
    static const char* const dynamics[] = { "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff" };
    // Buttons 39..46 map in order onto the eight dynamics; for example, 41 gives dynamics[2], "p".
    if (button >= 39 && button <= 46)
        return QString::fromLatin1(dynamics[button - 39]);
    switch (button) {
    case 30:
        return QStringLiteral("Quaver");
    case 31:
        return QStringLiteral("Sixteenth");
    case 32:
        return QStringLiteral("Thirty-second");
    case 33:
        return QStringLiteral("CrescendoLine");
    case 34:
        return QStringLiteral("FadeLine");
    case 47:
        return QStringLiteral("HWavyLine");
    case 48:
        return QStringLiteral("VWavyLines");
    case 84:
        return QStringLiteral("VerticalBar");
    default:
        return {};
    }
}

QChar paletteChar(int button)
{
    // Negative buttons and buttons past the table's end both give a null character.
    return button >= 0 && button < characterTable().size() ? characterTable()[button] : QChar();
}

QString paletteInsertion(int button, const QString& selected, int noteValue)
{
    // Commands are checked first, so a command button that also lies inside the table (22, 26,
    // 30..34) writes nothing.
    if (paletteCommand(button))
        return {};
    switch (button) {
    case 49:
        return QStringLiteral("╕");
    case 50:
        return QStringLiteral("μ");
    case 51:
        return QStringLiteral("λ");
    case 52:
        return QStringLiteral("I");
    case 81:
        return QStringLiteral("Π");
    case 82:
        return QStringLiteral("Τ");
    case 83:
        return QStringLiteral("┌");
    case 85:
        return QStringLiteral("\\");
    case 86:
        return QStringLiteral("P");
    case 87:
        return QStringLiteral("e");
    case 89:
        return QStringLiteral("a");
    case 90:
        return QStringLiteral("s");
    default:
        break;
    }
    // The remaining buttons come from the table. A button outside it gets a null character here
    // and a null string back.
    const QChar c = paletteChar(button);
    if (c.isNull())
        return {};
    // For example, button 18 with note value 2 gives "N" followed by button 18's character.
    if (button == 18 || button == 19 || button == 35)
        return valueUnderline(noteValue, true) + c;
    // The selection is kept in front. For example, selected "5" with note value 1 gives "5", then
    // "c", then the button's character.
    if (button >= 36 && button <= 38)
        return selected + valueUnderline(noteValue, false) + c;
    // A bar line is followed by a space, as typing one gives.
    if (button <= 5)
        return QString(c) + u' ';
    return QString(c);
}

QChar paletteRemovalChar(int button)
{
    switch (button) {
    case 89:
        return u'a';
    case 90:
        return u's';
    case 83:
        return u'┌';
    case 15:
        return u'D';
    case 24:
        return u'A';
    case 25:
        return u'S';
    case 82:
        return u'Τ';
    case 81:
        return u'Π';
    case 35:
        return u'|';
    case 18:
        return u'<';
    case 19:
        return u'>';
    case 36:
        return u'←';
    case 37:
        return u'↑';
    case 38:
        return u'→';
    case 85:
        return u'\\';
    case 87:
        return u'e';
    case 86:
        return u'P';
    default:
        return {};
    }
}

QString paletteRemoval(int button, const QString& selected)
{
    // A button without a removal character leaves the selection unchanged.
    const QChar c = paletteRemovalChar(button);
    if (c.isNull())
        return selected;
    QString out = selected;
    // QString::remove(QChar) drops every occurrence, not just the first.
    out.remove(c);
    return out;
}

QString tupletRatioMark(const QString& typed)
{
    // Surrounding whitespace is ignored, and blank text gives a null string.
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    QString out = QStringLiteral("i");
    for (QChar ch : t) {
        // Any non-digit rejects the whole text, including a sign, a point or an inner space. " 12
        // " gives "i" with the box digits for 1 and 2; "3a" gives a null string.
        if (ch < u'0' || ch > u'9')
            return {};
        out += syntax::boxDigits()[ch.unicode() - u'0'];
    }
    return out;
}

} // namespace tunola
