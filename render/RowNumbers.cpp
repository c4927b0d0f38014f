/*
 * Builds the stacked voice rows of a note record from its record y, one row per text line, each
 * row taking that voice's metrics. Both public functions use this stacking, so row numbers and
 * voice tops always agree. Drawing the numbers saves the context's font style, visibility and
 * recording flag, changes them, and then restores them.
 */
#include "render/RowNumbers.h"

#include "render/DrawContext.h"
#include "render/LineLayout.h"
#include "render/NoteSyntax.h"
#include "render/Primitives.h"

namespace tunola {

namespace {

    constexpr double kRowNumberSize = 9;
    constexpr Colour kRowNumberColour = 0x0000FF; // red
    constexpr double kRowNumberGap = 120; // twips between the number and the record's left edge

} // namespace

namespace {

    struct VoiceRow {
        double top = 0;
        double aPx = 0; // A of the voice's size: where its digits begin below the top
    };

    std::vector<VoiceRow> voiceRows(DrawContext& dc, const Record& record)
    {
        const syntax::NoteExp exp = syntax::parseNoteExp(record.exp);
        GlyphWidths gw(dc);
        // One voice per line of the text.
        const int voices = int(record.datap.count(QLatin1String("\r\n"))) + 1;
        std::vector<VoiceRow> rows;
        double y = record.y;
        // Each voice's top is the previous top plus its text height and its extra space. With
        // three CR LF-separated lines there are three rows; a text with no CR LF still gives one
        // row at record.y.
        for (int v = 0; v < voices; ++v) {
            const VoiceMetrics m = voiceMetrics(dc, gw, record.fn, exp.fontSize(v, record.fs));
            rows.push_back({ y, m.aPx });
            // The extra space is in pixels and is converted to twips with twipsPerPixelY, so every
            // top stays in twips like record.y.
            y += m.textHeight + exp.extraSpacePx(v) * dc.twipsPerPixelY;
        }
        return rows;
    }

} // namespace

std::vector<double> voiceTops(DrawContext& dc, const Record& record)
{
    std::vector<double> tops;
    for (const VoiceRow& r : voiceRows(dc, record))
        tops.push_back(r.top);
    return tops;
}

void drawRowNumbers(DrawContext& dc, const Record& record)
{
    const std::vector<VoiceRow> rows = voiceRows(dc, record);
    const int savedStyle = dc.fontStyle;
    const int savedVisibility = dc.visibility;
    const bool savedRecording = dc.recording();
    // Visibility is forced to 1 so the numbers appear even inside hidden material. Recording is
    // switched off so they never enter a draw list. All three values are put back afterwards.
    dc.fontStyle = 0;
    dc.visibility = 1;
    dc.setRecording(false);
    for (int v = 0; v < int(rows.size()); ++v) {
        const QString n = QString::number(v + 1);
        // The width is measured in the interface font at the same size as the drawn digit, so each
        // number's right edge ends kRowNumberGap twips left of record.x.
        const double w = MeasureTextWidth(dc, dc.interfaceFont, kRowNumberSize, n);
        // Level with the tops of the voice's digits.
        DrawAntiAliasText(dc, n, record.x - w - kRowNumberGap,
            rows[v].top + (rows[v].aPx - 4) * dc.twipsPerPixelY, 1, 1, dc.interfaceFont, kRowNumberSize,
            kRowNumberColour);
    }
    dc.fontStyle = savedStyle;
    dc.visibility = savedVisibility;
    dc.setRecording(savedRecording);
}

} // namespace tunola
