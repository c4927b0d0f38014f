#pragma once

#include "render/LyricSyllables.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tunola {

class DrawContext;

// One syllable of a lyric line as the note layout sees it: the text that is measured and the extra
// room an opening mark in front of it asks for.
struct Syllable {
    QString text; // measured text ("/" for a placeholder syllable)
    QString opening; // opening marks joined to it
    bool placeholder = false; // "/": takes a note, shows nothing
};

// Splits one verse into the syllables that take a note each: "|...|" is one syllable; a run of
// single-byte characters up to a space or "/" is one word; each double-byte character is one
// syllable with the closing punctuation after it attached; opening marks join the next syllable;
// spaces, "<H>" and "<S>" take no note; "/" takes a note.
std::vector<Syllable> splitSyllables(const QString& verse);

// `JiSuanGeCiKuanDu`: for the lyric records of a voice, the width (twips) each note position needs,
// the widest over all verses. Notes without a syllable need 1.5 times the width of "/" in the lyric
// font. The result has at least `noteCount` entries. Lines that put their syllables on the sounding
// notes are matched through `roles` (the voice's note roles) and ask for a hyphen's width of air
// beside each syllable, so that the syllables of neighbouring notes never touch.
std::vector<double> JiSuanGeCiKuanDu(DrawContext& dc, const std::vector<const Record*>& lyrics, int noteCount,
    const std::vector<NoteRole>& roles = {});

// The lyric records that belong under a note record: records after it in page order (sorted by y)
// of layer 2 whose top is at or below the note record's top, up to the next notation line.
std::vector<const Record*> lyricRecordsBelow(const std::vector<const Record*>& following, const Record& note);

} // namespace tunola
