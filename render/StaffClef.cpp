#include "render/StaffClef.h"

#include "render/CellTokens.h"
#include "render/NoteSyntax.h"

#include <array>
#include <cstdlib>

namespace tunola {

namespace {

    // Letters in the order sharps (and, reversed, flats) are added to a key signature.
    constexpr std::array<int, 7> kSharpOrder = { 3, 0, 4, 1, 5, 2, 6 }; // F C G D A E B
    constexpr std::array<int, 7> kFlatOrder = { 6, 2, 5, 1, 4, 0, 3 }; // B E A D G C F

    // Treble steps of the signs, as every engraver sets them: sharps F5 C5 G5 D5 A4 E5 B4, flats
    // B4 E5 A4 D5 G4 C5 F4. Bass and alto take the same pattern lower; the tenor clef sets its
    // sharps low so that none needs a ledger line.
    constexpr std::array<int, 7> kTrebleSharps = { 11, 8, 12, 9, 6, 10, 7 };
    constexpr std::array<int, 7> kTrebleFlats = { 7, 10, 6, 9, 5, 8, 4 };
    constexpr std::array<int, 7> kTenorSharps = { 5, 9, 6, 10, 7, 11, 8 };

    // Notes that need no more than two ledger lines: down to the one hanging below the second
    // line under the staff, up to the one sitting on the second line over it.
    constexpr int kLowestWithinTwo = -2;
    constexpr int kHighestWithinTwo = 16;

} // namespace

int StaffKey::alteration(int letter) const
{
    const int n = std::abs(signature);
    const auto& order = signature > 0 ? kSharpOrder : kFlatOrder;
    for (int i = 0; i < n && i < 7; ++i) {
        if (order[size_t(i)] == letter)
            return signature > 0 ? 1 : -1;
    }
    return 0;
}

StaffKey staffKeyOf(int keyIndex)
{
    // C #C bD D #D bE E F #F bG G #G bA A #A bB B, each as the key is written on a staff.
    static constexpr std::array<StaffKey, 17> keys = { {
        { 0, 0 }, { 0, 7 }, { 1, -5 }, { 1, 2 }, { 2, -3 }, { 2, -3 }, { 2, 4 }, { 3, -1 }, { 3, 6 },
        { 4, -6 }, { 4, 1 }, { 5, -4 }, { 5, -4 }, { 5, 3 }, { 6, -2 }, { 6, -2 }, { 6, 5 },
    } };
    return keyIndex >= 0 && keyIndex < int(keys.size()) ? keys[size_t(keyIndex)] : StaffKey {};
}

bool clefFromName(const QString& name, Clef& out)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("treble"))
        out = Clef::Treble;
    else if (n == QLatin1String("treble8"))
        out = Clef::Treble8;
    else if (n == QLatin1String("bass"))
        out = Clef::Bass;
    else if (n == QLatin1String("alto"))
        out = Clef::Alto;
    else if (n == QLatin1String("tenor"))
        out = Clef::Tenor;
    else
        return false;
    return true;
}

QString clefName(Clef clef)
{
    switch (clef) {
    case Clef::Treble8:
        return QStringLiteral("treble8");
    case Clef::Bass:
        return QStringLiteral("bass");
    case Clef::Alto:
        return QStringLiteral("alto");
    case Clef::Tenor:
        return QStringLiteral("tenor");
    case Clef::Treble:
        break;
    }
    return QStringLiteral("treble");
}

int clefOffset(Clef clef)
{
    switch (clef) {
    case Clef::Treble8:
        return 7; // sounds an octave lower than the treble staff shows
    case Clef::Bass:
        return 12; // G2 on the bottom line
    case Clef::Alto:
        return 6; // middle C on the middle line
    case Clef::Tenor:
        return 8; // middle C on the fourth line
    case Clef::Treble:
        break;
    }
    return 0;
}

Clef automaticClef(const VoiceCells& voice, const StaffKey& key)
{
    std::vector<int> notes; // diatonic numbers
    for (const Cell& c : voice.cells) {
        int shift = 0;
        for (const Token& t : tokenizeCell(c.text)) {
            auto note = [&](QChar ch) {
                if (ch >= u'1' && ch <= u'7')
                    notes.push_back(ch.unicode() - u'0' + key.tonicLetter - 7 * shift);
                shift = 0;
            };
            if (t.kind == TokenKind::Octave) {
                shift = -t.number;
            } else if (t.kind == TokenKind::Note) {
                note(t.ch);
            } else if (t.kind == TokenKind::Chord) {
                for (QChar ch : t.text) {
                    if (syntax::isOctaveMark(ch))
                        shift = -syntax::octaveDots(ch);
                    else if (ch >= u'0' && ch <= u'7')
                        note(ch);
                }
            }
        }
    }
    auto outside = [&](Clef clef) {
        int n = 0;
        for (int d : notes) {
            const int step = d + clefOffset(clef);
            n += step < kLowestWithinTwo || step > kHighestWithinTwo;
        }
        return n;
    };
    // A low voice reads on the bass staff; ties stay with the treble staff.
    return outside(Clef::Bass) < outside(Clef::Treble) ? Clef::Bass : Clef::Treble;
}

std::vector<int> keySignatureSteps(Clef clef, int signature)
{
    const int n = std::min(std::abs(signature), 7);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        int step = signature > 0 ? kTrebleSharps[size_t(i)] : kTrebleFlats[size_t(i)];
        switch (clef) {
        case Clef::Bass:
            step -= 2;
            break;
        case Clef::Alto:
            step -= 1;
            break;
        case Clef::Tenor:
            step = signature > 0 ? kTenorSharps[size_t(i)] : step + 1;
            break;
        case Clef::Treble:
        case Clef::Treble8:
            break;
        }
        out.push_back(step);
    }
    return out;
}

QChar clefGlyph(Clef clef)
{
    switch (clef) {
    case Clef::Treble8:
        return u'g';
    case Clef::Bass:
        return u'F';
    case Clef::Alto:
    case Clef::Tenor:
        return u'K';
    case Clef::Treble:
        break;
    }
    return u'G';
}

int clefLiftSpaces(Clef clef) { return clef == Clef::Tenor ? 1 : 0; }

QChar accidentalInKey(const StaffKey& key, int letter, QChar written)
{
    const int own = key.alteration(((letter % 7) + 7) % 7);
    int shown = own;
    if (written == u'!')
        shown = own + 1;
    else if (written == u'"')
        shown = own - 1;
    else if (written != u'#')
        return written;
    return shown > 0 ? QChar(u'!') : shown < 0 ? QChar(u'"') : QChar(u'#');
}

} // namespace tunola
