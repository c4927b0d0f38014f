/*
 * Holds the 128 General MIDI program names in two languages and builds the numbered list each
 * interface language shows, once per run. The rest works on `tract` rows, each tying a MIDI track
 * to a program and its entry text: programTable turns them into a per-track program array, and the
 * add, remove and change helpers edit a row list kept ordered by track. The last two functions
 * fill caption templates with track numbers and row values.
 */
#include "music/Instruments.h"

#include <algorithm>

namespace tunola {

namespace {

    // General MIDI Level 1 names as the Chinese interface has always shown them; a few programs
    // never had a Chinese name and say so.
    const char16_t* const kChinese[128] = {
        u"大钢琴（声学钢琴）",
        u"明亮的钢琴",
        u"电钢琴",
        u"酒吧钢琴",
        u"柔和的电钢琴",
        u"加合唱效果的电钢琴",
        u"羽管键琴",
        u"科拉维科特琴",
        u"钢片琴",
        u"钟琴",
        u"八音盒",
        u"颤音琴",
        u"马林巴",
        u"木琴",
        u"管钟",
        u"大扬琴",
        u"击杆风琴",
        u"打击式风琴",
        u"摇滚风琴",
        u"教堂风琴",
        u"簧管风琴",
        u"手风琴",
        u"口琴",
        u"探戈手风琴",
        u"尼龙弦吉他",
        u"钢弦吉他",
        u"爵士电吉他",
        u"清音电吉他",
        u"闷音电吉他",
        u"加驱动效果的电吉他",
        u"加失真效果的电吉他",
        u"吉他和音",
        u"大贝司（声学贝司）",
        u"电贝司（指弹）",
        u"电贝司（拨片）",
        u"无品贝司",
        u"掌击Bass",
        u"掌击Bass",
        u"电子合成Bass",
        u"电子合成Bass",
        u"小提琴",
        u"中提琴",
        u"大提琴",
        u"低音大提琴",
        u"弦乐群颤音音色",
        u"弦乐群拨弦音色",
        u"竖琴",
        u"定音鼓",
        u"弦乐合奏音色1",
        u"弦乐合奏音色2",
        u"合成弦乐合奏音色1",
        u"合成弦乐合奏音色2",
        u"人声合唱“啊”",
        u"人声“嘟”",
        u"合成人声",
        u"管弦乐敲击齐奏",
        u"小号",
        u"长号",
        u"大号",
        u"加弱音器小号",
        u"法国号（圆号）",
        u"铜管组（铜管乐器合奏音色）",
        u"合成铜管音色1",
        u"合成铜管音色2",
        u"高音萨克斯风",
        u"次中音萨克斯风",
        u"中音萨克斯风",
        u"低音萨克斯风",
        u"双簧管",
        u"英国管",
        u"巴松（大管）",
        u"单簧管（黑管）",
        u"短笛",
        u"长笛",
        u"竖笛",
        u"排箫",
        u"中文名称暂缺",
        u"日本尺八",
        u"口哨声",
        u"奥卡雷那",
        u"合成主音2（方波）",
        u"合成主音2（锯齿波）",
        u"合成主音3",
        u"合成主音4",
        u"合成主音5",
        u"合成主音6（人声）",
        u"合成主音7（平行五度）",
        u"合成主音8（贝司加主音）",
        u"合成音色1（新世纪）",
        u"合成音色2（温暖）",
        u"合成音色3",
        u"合成音色4（合唱）",
        u"合成音色5",
        u"合成音色6（金属声）",
        u"合成音色7（光环）",
        u"合成音色8",
        u"合成效果1雨声",
        u"合成效果2音轨",
        u"合成效果3水晶",
        u"合成效果4大气",
        u"合成效果5明亮",
        u"合成效果6鬼怪",
        u"合成效果7回声",
        u"合成效果8科幻",
        u"西塔尔（印度）",
        u"班卓琴（美洲）",
        u"三昧线（日本）",
        u"十三弦筝（日本）",
        u"卡林巴",
        u"风笛",
        u"民族提琴",
        u"山奈",
        u"叮当铃",
        u"中文名称暂缺",
        u"钢鼓",
        u"木鱼",
        u"太鼓",
        u"通通鼓",
        u"合成鼓",
        u"铜钹",
        u"吉他换把杂音",
        u"呼吸声",
        u"海浪声",
        u"鸟鸣",
        u"电话铃",
        u"直升机",
        u"鼓掌声",
        u"枪声",
    };

    // English General MIDI names, indexed by program number and read at the same index as
    // kChinese.
    const char* const kEnglish[128] = {
        "Acoustic Grand Piano",
        "Bright Acoustic Piano",
        "Electric Grand Piano",
        "Honky-tonk Piano",
        "Electric Piano 1",
        "Electric Piano 2",
        "Harpsichord",
        "Clavinet",
        "Celesta",
        "Glockenspiel",
        "Music Box",
        "Vibraphone",
        "Marimba",
        "Xylophone",
        "Tubular Bells",
        "Dulcimer",
        "Drawbar Organ",
        "Percussive Organ",
        "Rock Organ",
        "Church Organ",
        "Reed Organ",
        "Accordion",
        "Harmonica",
        "Tango Accordion",
        "Acoustic Guitar (nylon)",
        "Acoustic Guitar (steel)",
        "Electric Guitar (jazz)",
        "Electric Guitar (clean)",
        "Electric Guitar (muted)",
        "Overdriven Guitar",
        "Distortion Guitar",
        "Guitar Harmonics",
        "Acoustic Bass",
        "Electric Bass (finger)",
        "Electric Bass (pick)",
        "Fretless Bass",
        "Slap Bass 1",
        "Slap Bass 2",
        "Synth Bass 1",
        "Synth Bass 2",
        "Violin",
        "Viola",
        "Cello",
        "Contrabass",
        "Tremolo Strings",
        "Pizzicato Strings",
        "Orchestral Harp",
        "Timpani",
        "String Ensemble 1",
        "String Ensemble 2",
        "Synth Strings 1",
        "Synth Strings 2",
        "Choir Aahs",
        "Voice Oohs",
        "Synth Voice",
        "Orchestra Hit",
        "Trumpet",
        "Trombone",
        "Tuba",
        "Muted Trumpet",
        "French Horn",
        "Brass Section",
        "Synth Brass 1",
        "Synth Brass 2",
        "Soprano Sax",
        "Alto Sax",
        "Tenor Sax",
        "Baritone Sax",
        "Oboe",
        "English Horn",
        "Bassoon",
        "Clarinet",
        "Piccolo",
        "Flute",
        "Recorder",
        "Pan Flute",
        "Blown Bottle",
        "Shakuhachi",
        "Whistle",
        "Ocarina",
        "Lead 1 (square)",
        "Lead 2 (sawtooth)",
        "Lead 3 (calliope)",
        "Lead 4 (chiff)",
        "Lead 5 (charang)",
        "Lead 6 (voice)",
        "Lead 7 (fifths)",
        "Lead 8 (bass + lead)",
        "Pad 1 (new age)",
        "Pad 2 (warm)",
        "Pad 3 (polysynth)",
        "Pad 4 (choir)",
        "Pad 5 (bowed)",
        "Pad 6 (metallic)",
        "Pad 7 (halo)",
        "Pad 8 (sweep)",
        "FX 1 (rain)",
        "FX 2 (soundtrack)",
        "FX 3 (crystal)",
        "FX 4 (atmosphere)",
        "FX 5 (brightness)",
        "FX 6 (goblins)",
        "FX 7 (echoes)",
        "FX 8 (sci-fi)",
        "Sitar",
        "Banjo",
        "Shamisen",
        "Koto",
        "Kalimba",
        "Bagpipe",
        "Fiddle",
        "Shanai",
        "Tinkle Bell",
        "Agogo",
        "Steel Drums",
        "Woodblock",
        "Taiko Drum",
        "Melodic Tom",
        "Synth Drum",
        "Reverse Cymbal",
        "Guitar Fret Noise",
        "Breath Noise",
        "Seashore",
        "Bird Tweet",
        "Telephone Ring",
        "Helicopter",
        "Applause",
        "Gunshot",
    };

    QStringList buildEntries(InstrumentLanguage language)
    {
        QStringList list;
        list.reserve(128);
        for (int i = 0; i < 128; ++i) {
            // The Chinese names are null-terminated UTF-16 literals, the English ones plain
            // Latin-1.
            const QString name = language == InstrumentLanguage::Chinese ? QString::fromUtf16(kChinese[i])
                                                                         : QString::fromLatin1(kEnglish[i]);
            // Each entry is the program number, a space and the name, for example "0 Acoustic
            // Grand Piano" in English, so list position and leading number agree.
            list << QString::number(i) + QLatin1Char(' ') + name;
        }
        return list;
    }

    // Track numbers run from 0 to kMidiTracks - 1; rows outside that range are ignored or refused.
    bool validTrack(int t) { return t >= 0 && t < kMidiTracks; }

} // namespace

const QStringList& instrumentEntries(InstrumentLanguage language)
{
    // Both lists are built on the first call, whichever language is asked, and kept for the run;
    // the function returns a reference to one of them.
    static const QStringList chinese = buildEntries(InstrumentLanguage::Chinese);
    static const QStringList english = buildEntries(InstrumentLanguage::English);
    return language == InstrumentLanguage::Chinese ? chinese : english;
}

InstrumentLanguage instrumentLanguageFor(const QString& sysLang)
{
    // A case-insensitive prefix test: any language name starting with "Chinese" picks the Chinese
    // names, and anything else, an empty string included, the English ones.
    return sysLang.startsWith(QLatin1String("Chinese"), Qt::CaseInsensitive) ? InstrumentLanguage::Chinese
                                                                             : InstrumentLanguage::English;
}

std::array<int, kMidiTracks> programTable(const std::vector<TractRow>& rowsByT)
{
    // Tracks without a row keep program 0.
    std::array<int, kMidiTracks> programs {};
    for (const TractRow& row : rowsByT) {
        // Out-of-range programs are clamped, so 200 becomes 127 and -3 becomes 0; when two rows
        // name one track, the later row wins.
        if (validTrack(row.t))
            programs[row.t] = std::clamp(row.q, 0, 127);
    }
    return programs;
}

TrackEditResult addTrackInstrument(std::vector<TractRow>& rows, int track, int program, const QString& entry)
{
    // Bad input fails with an empty key, so callers can tell it from a track already taken.
    if (!validTrack(track) || program < 0 || program > 127)
        return { false, {} };
    // The first row whose track is not below the new one: the insertion point that keeps an
    // ordered list ordered, or the row of the same track. For rows of tracks 1, 4, 9 and a new
    // track 5, it is the row of 9.
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const TractRow& r) { return r.t >= track; });
    if (at != rows.end() && at->t == track)
        return { false, QStringLiteral("Err_TrackInUse") };
    // Inserting before that row keeps the order; with no such row the new one goes last.
    rows.insert(at, TractRow { track, entry, program });
    return { true, {} };
}

bool removeTrackInstrument(std::vector<TractRow>& rows, int index)
{
    // `index` is a position in the list, not a track number.
    if (index < 0 || index >= int(rows.size()))
        return false;
    // Later rows move up one position.
    rows.erase(rows.begin() + index);
    return true;
}

bool changeTrackInstrument(std::vector<TractRow>& rows, int index, int program, const QString& entry)
{
    // The track number stays; only the program and its entry text change, so the list order holds.
    if (index < 0 || index >= int(rows.size()) || program < 0 || program > 127)
        return false;
    rows[index].q = program;
    rows[index].n = entry;
    return true;
}

QStringList trackChoiceTexts(const QString& trackCaption)
{
    QStringList texts;
    for (int t = 0; t < kMidiTracks; ++t)
        texts << QString(trackCaption).replace(QStringLiteral("[V]"), QString::number(t));
    return texts;
}

QStringList assignmentLines(const std::vector<TractRow>& rowsByT, const QString& lineText)
{
    QStringList lines;
    for (size_t i = 0; i < rowsByT.size(); ++i) {
        // [V1] takes the row's position in the list, [V2] its track and [V3] its entry text,
        // replaced in that order on a copy of the template.
        lines << QString(lineText)
                     .replace(QStringLiteral("[V1]"), QString::number(i))
                     .replace(QStringLiteral("[V2]"), QString::number(rowsByT[i].t))
                     .replace(QStringLiteral("[V3]"), rowsByT[i].n);
    }
    return lines;
}

} // namespace tunola
