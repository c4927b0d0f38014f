#pragma once

#include <QString>
#include <optional>

// The fields of the ending-bracket label window "HouseSettings", read from and written to the
// parameter text a note line keeps for each of its ending brackets (item 3 of its `exp`).
namespace tunola {

// As the window shows them: numbers are the typed texts, checked only on OK.
struct HouseFields {
    QString label = QStringLiteral("1.");
    bool italic = false;
    int style = 0; // 0..3; 2 is the coda sign, whose label and font are fixed
    QString textX = QStringLiteral("0"), textY = QStringLiteral("0");
    QString lineX = QStringLiteral("0"), lineY = QStringLiteral("0");
    QString font;
    QString size = QStringLiteral("8");
};

// The fields of a stored parameter text ("<|>"-separated; "<&dh>" and "<&fh>" stand for "," and
// ";"); what it leaves out keeps its default, an empty font is the interface font.
HouseFields houseFields(const QString& stored, const QString& interfaceFont);

// The parameter text of the fields, or nothing when an offset is not a whole number or the size is
// not one from 6 to 60. The coda style writes its own label and font.
std::optional<QString> houseText(const HouseFields& f);

// The parameter text of bracket `index` of a note line's `exp` (empty when it has none).
QString houseLabelAt(const QString& exp, int index);

} // namespace tunola
