#pragma once

#include <QString>
#include <vector>

// A cell of the slot grid read as tokens: what the line layout measures and what JianPuShow draws.
// The walk has already split the combined duration marks into their underline and octave codes and
// marked the counted bar lines, so a token is either one character or one delimited group.
namespace tunola {

enum class TokenKind {
    Note, // a note character
    Chord, // "q"..."w": text holds the notes and marks inside, without the layout digits
    SmallBefore, // "!"..."@": text holds the inside
    SmallAfter, // "#"..."$"
    Signs, // codes 192..193: text holds the inside
    Tuplet, // "T"/"θ" with the count the walk wrote; ch tells which connection
    BarLine, // counted tells whether it counts a bar of its voice
    Duration, // "z", "x", "c": number = underlines
    Octave, // "8", "9", "*", "(": number = dots, positive above, negative below
    Accidental, // "<", ">", "|"
    Space,
    Dot, // ";"
    Visibility, // "\", "P", "e"
    SlurOpen, // "Z", "Q"
    SlurClose, // "V", "R"
    SlurContinue, // "X", "W"
    Section, // "t", "r", "y"
    SectionLabel, // the grave accent and "~"
    Silent, // "Y", "C", "E", "u", "U", "B", "N", "M": no time, no width
    Glyph, // any other character: drawn as its glyph ("D", "F", "p", "O" included)
};

struct Token {
    TokenKind kind = TokenKind::Glyph;
    QChar ch; // the character (the opening one for groups)
    QString text; // group contents, or the character itself
    int number = 0;
    bool counted = false;
};

std::vector<Token> tokenizeCell(const QString& cell);

// Index of the first Note or Chord token, or -1.
int noteTokenIndex(const std::vector<Token>& tokens);

} // namespace tunola
