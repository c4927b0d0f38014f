#include "render/BarEnds.h"

#include "render/NoteSyntax.h"

namespace tunola {

using namespace syntax;

namespace {

    // Where a character of a voice's text stands: cell and position in the cell's text.
    struct At {
        int cell = -1;
        int pos = -1;
    };

    // Calls `visit(at, c)` for every character of the voice that is read as a mark of its own,
    // skipping the insides of chords, small-note and sign groups and the counts of tuplets (where a
    // "/" or an "r" would be something else).
    template <typename Visit> void walkMarks(const VoiceCells& voice, Visit visit)
    {
        for (int ci = 0; ci < int(voice.cells.size()); ++ci) {
            const QString& text = voice.cells[size_t(ci)].text;
            const int n = int(text.size());
            for (int i = 0; i < n; ++i) {
                const QChar c = text[i];
                QChar close;
                if (c == u'q')
                    close = u'w';
                else if (c == u'!')
                    close = u'@';
                else if (c == u'#')
                    close = u'$';
                else if (c == QChar(kSignOpen))
                    close = QChar(kSignClose);
                else if ((c == u'T' || c == QChar(kSecondTuplet)) && i + 1 < n && text[i + 1].isDigit())
                    close = u'Y';
                if (!close.isNull()) {
                    const int end = int(text.indexOf(close, i + 1));
                    visit(At { ci, i }, c);
                    i = end < 0 ? n : end;
                    continue;
                }
                visit(At { ci, i }, c);
            }
        }
    }

    bool isFiller(QChar c) { return c == u' ' || c == QChar(kCountedBar) || c == QChar(kLineEnd); }

} // namespace

void finishBarLines(CellGrid& grid, const QStringList& sectionLabels, bool endsScore)
{
    int label = 0; // labels are taken in order over the whole record, as the brackets draw them
    for (VoiceCells& voice : grid.voices) {
        // Endings of the voice: where each "r" bracket is closed by "y" right before a "/".
        struct Ending {
            int label = -1;
            At bar; // the "/" that follows its "y", if any
        };
        std::vector<Ending> endings;
        bool open = false; // an "r" bracket is open
        bool closedJustNow = false; // a "y" closed it and only spaces followed
        At lastBar;
        bool noteAfterLastBar = false;
        walkMarks(voice, [&](At at, QChar c) {
            if (c == u'r') {
                endings.push_back({ label++, {} });
                open = true;
                closedJustNow = false;
            } else if (c == u'y') {
                closedJustNow = open;
                open = false;
            } else if (isBarLine(c)) {
                if (closedJustNow && c == u'/' && !endings.empty())
                    endings.back().bar = at;
                closedJustNow = false;
                lastBar = at;
                noteAfterLastBar = false;
            } else if (!isFiller(c)) {
                closedJustNow = false;
                noteAfterLastBar = noteAfterLastBar || isNoteChar(c) || c == u'q';
            }
        });
        auto set = [&](At at, QChar c) { voice.cells[size_t(at.cell)].text[at.pos] = c; };
        for (size_t e = 0; e < endings.size(); ++e) {
            const Ending& ending = endings[e];
            const bool first = sectionLabels.value(ending.label).trimmed().startsWith(u'1');
            if (ending.bar.cell >= 0 && (e + 1 < endings.size() || first))
                set(ending.bar, u']');
        }
        if (endsScore && lastBar.cell >= 0 && !noteAfterLastBar
            && voice.cells[size_t(lastBar.cell)].text[lastBar.pos] == u'/')
            set(lastBar, u'"');
    }
}

} // namespace tunola
