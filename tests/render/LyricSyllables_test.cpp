#include "render/LyricSyllables.h"
#include "render/TimeWalk.h"

#include <gtest/gtest.h>

namespace tunola::test {
namespace {

    // The syllables of `lyric` under `notes`, each as "position:text", with "-" after a syllable a
    // hyphen joins to the next, "_" after one that is held, "#N." for the verse number.
    QString placed(const QString& notes, const QString& lyric)
    {
        const CellGrid grid = walkNoteText(notes);
        const std::vector<NoteRole> roles = noteRoles(grid.voices.at(0));
        const LyricVerse verse = parseVerse(lyric);
        const std::vector<int> at = syllableNotes(verse, roles);
        QStringList out;
        if (!verse.number.isEmpty())
            out << u'#' + verse.number;
        for (size_t k = 0; k < verse.syllables.size(); ++k) {
            const LyricSyllable& s = verse.syllables[k];
            QString text = s.kind == LyricSyllable::Kind::Melisma ? QStringLiteral("/") : s.text;
            if (s.kind == LyricSyllable::Kind::Hide || s.kind == LyricSyllable::Kind::Show)
                continue;
            if (s.hyphenAfter)
                text += u'-';
            if (s.extender)
                text += u'_' + QString::number(heldUntil(verse, at, k, roles));
            out << QString::number(at[k]) + u':' + text;
        }
        return out.join(u' ');
    }

    TEST(LyricSyllables, SyllablesGoToTheNotesThatStartASound)
    {
        struct Case {
            const char16_t* notes;
            const char16_t* lyric;
            const char16_t* placed;
        } cases[] = {
            // Extension dashes take no syllable; hyphens split words.
            { u"1 1 5 5/6 6 5 :/4 4 3 3/2 2 1 :\"", u"Twin-kle twin-kle lit-tle star, how I won-der what you are",
                u"0:Twin- 1:kle 2:twin- 3:kle 4:lit- 5:tle 6:star, 8:how 9:I 10:won- 11:der 12:what 13:you 14:are" },
            // Rests, and a dash after a rest, are silent.
            { u"1 0 : 2 3", u"a b c", u"0:a 3:b 4:c" },
            // Silent and invisible events take none either.
            { u"1 o l 2", u"a b", u"0:a 3:b" },
            // The held note of a tie takes none; a slur over other pitches does not hold.
            { u"Z1 V1 2", u"a b", u"0:a 2:b" },
            { u"Z1 2 V3", u"a b c", u"0:a 1:b 2:c" },
            // An accidental holds in its bar, so the tied note is the same pitch.
            { u"Z<4 V4 5", u"a b", u"0:a 2:b" },
            // Chords tie as a whole.
            { u"Zq13w Vq13w 5", u"a b", u"0:a 2:b" },
            // Grace notes are ornaments of their main note.
            { u"1 !z2@3 4", u"a b c", u"0:a 1:b 2:c" },
            // "/" holds a sounding note without a syllable (a melisma).
            { u"1 2 3 4", u"a / b", u"0:a 1:/ 2:b" },
            { u"1 2 3 : 4", u"a ／ b c", u"0:a 1:/ 2:b 4:c" },
            // A hyphen standing between spaces joins the syllables around it.
            { u"1 2 3", u"twin - kle star", u"0:twin- 1:kle 2:star" },
            { u"1 2 3", u"twin -kle star", u"0:twin- 1:kle 2:star" },
            // "_" holds a syllable to the last note before the next one, over dashes, held tie
            // notes and melisma notes, not over a rest.
            { u"1 : 2 3", u"star_ b", u"0:star_1 2:b" },
            { u"1 2 3 4", u"a_ / / b", u"0:a_2 1:/ 2:/ 3:b" },
            { u"1 : 0 2", u"a _ b", u"0:a_1 3:b" },
            { u"Z1 V1 : 2", u"long_ b", u"0:long_2 3:b" },
            // The verse number takes no note; it is recognised only as the first token.
            { u"1 2 3", u"1. a b", u"#1. 0:a 1:b" },
            { u"1 2 3", u"a 2. b", u"0:a 1:2. 2:b" },
            // Chinese: one character per note, punctuation attached, hyphens attached too.
            { u"1 2 3 : 4 5", u"你好，世-界", u"0:你 1:好， 2:世- 4:界" },
            // More syllables than sounding notes: the rest have none.
            { u"1 :", u"a b", u"0:a -1:b" },
            // "|...|" is one syllable whatever it holds.
            { u"1 2", u"|a-b| c", u"0:a-b 1:c" },
        };
        for (const Case& c : cases) {
            const QString notes = QString::fromUtf16(c.notes);
            const QString lyric = QString::fromUtf16(c.lyric);
            EXPECT_EQ(placed(notes, lyric), QString::fromUtf16(c.placed))
                << notes.toStdString() << " / " << lyric.toStdString();
        }
    }

    TEST(LyricSyllables, TheReadingIsStoredInTheLyricRecord)
    {
        EXPECT_FALSE(soundingLyrics(QStringLiteral("1,")));
        EXPECT_FALSE(soundingLyrics(QString()));
        EXPECT_TRUE(soundingLyrics(newLyricExp()));
        EXPECT_EQ(newLyricExp(), QStringLiteral("1,,,,,,,,,1,"));
        // Other items stay as they were; clearing leaves no trailing items.
        const QString exp = QStringLiteral("0,,,,12|14,3|0,t,,,");
        EXPECT_EQ(expWithSoundingLyrics(exp, true), QStringLiteral("0,,,,12|14,3|0,t,,,1,"));
        EXPECT_EQ(expWithSoundingLyrics(expWithSoundingLyrics(exp, true), false), QStringLiteral("0,,,,12|14,3|0,t,"));
    }

    TEST(LyricSyllables, AnOlderLineSwitchedOverLosesThePlaceholdersOfSilentNotes)
    {
        const CellGrid grid = walkNoteText(QStringLiteral("1 1 5 5/6 6 5 :/0 Z3 V3 2/"));
        const std::vector<NoteRole> roles = noteRoles(grid.voices.at(0));
        // The "/" under the dash, the rest and the held note go; the melisma on a struck note stays.
        EXPECT_EQ(soundingLyricText(QStringLiteral("Twin- kle twin- kle lit- tle star / / we / /\r\n"
                                                   "a b c d e f g / / h / i"),
                      roles),
            QStringLiteral("Twin- kle twin- kle lit- tle star we /\r\na b c d e f g h i"));
    }

} // namespace
} // namespace tunola::test
