#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The sign library: one file per sign group in the folder "signs", each non-empty line one sign
// (hexadecimal character codes joined by "+", then the insertion kind; the whole line is the
// button's tooltip).
namespace tunola {

struct SignGroup {
    QString name; // the file name without ".ini"
    QString key; // the language key of the group's caption: the part after the first "_"
    QString path;
};

struct Sign {
    QString chars; // the characters of the sign, in LFMFont
    int kind = 0; // 0 as they are, 1 above the note (192…193), 2 small notes before ("!@"), 3 after ("#$")
    QString line; // the whole line: the tooltip
};

// The groups of `folder`, in file name order.
QList<SignGroup> listSignGroups(const QString& folder);

// The signs of a group file; nullopt-like: `ok` false when the file cannot be read.
struct SignGroupRead {
    bool ok = false;
    QList<Sign> signs;
};
SignGroupRead readSignGroup(const QString& path);
// One line of a group file; a sign with empty chars when the codes are not hexadecimal.
Sign parseSignLine(const QString& line);

// The first group that can be read, starting at `from`, and the names of the ones skipped on the
// way (a group that cannot be read is passed over and named, never chosen again and again).
struct ChosenGroup {
    int index = -1; // -1: none can be read
    SignGroupRead read;
    QStringList skipped;
};
ChosenGroup chooseSignGroup(const QList<SignGroup>& groups, int from);

// The pair a sign of kind 1..3 is wrapped in.
struct SignBrackets {
    QString open, close;
};
SignBrackets signBrackets(int kind);

} // namespace tunola
