/*
 * Builds a page of test drawing as a list of records and replays it in order. samplePage makes
 * four records for each copy: titled text, lines with curves and fills and a bar number, turned
 * text, and slur arcs with a section line. Each record is a lambda that captures its copy's
 * vertical offset. drawSample copies each record's angle and centre into the context before
 * calling its lambda, and resets only the angle at the end. Any other context field a record sets,
 * such as pen width or text rotation, is still set for the records that run after it.
 */
#pragma once

// A page's worth of drawing through every primitive and composite shape, split into "records" the
// way the page renderer visits them: each sets the record angle and centre first.

#include "render/DrawContext.h"
#include "render/Primitives.h"
#include "render/Shapes.h"

#include <functional>
#include <vector>

namespace tunola::test {

// The angle and centre are copied into the DrawContext by drawSample before `draw` runs, so `draw`
// itself never sets them.
struct SampleRecord {
    double angle;
    double centreX, centreY; // pixels
    std::function<void(DrawContext&)> draw;
};

// Drawing coordinates run 15 to a pixel here, so each copy moves its shapes by dy and its centres
// by dy / 15. For copy i = 1, dy is 1800 and the first centre is 40 + 120 = 160 px. A count of 0
// gives an empty list.
inline std::vector<SampleRecord> samplePage(int copies = 1)
{
    const QString sans = QStringLiteral("DejaVu Sans");
    std::vector<SampleRecord> records;
    for (int i = 0; i < copies; ++i) {
        const double dy = i * 1800.0;
        records.push_back(
            { 0, 200, 40 + dy / 15, [=](DrawContext& dc) {
                 dc.penWidth = 1;
                 DrawAntiAliasText(dc, QStringLiteral("Title 1 2 3"), 600, 150 + dy, 1, 1, sans, 20, 0);
                 dc.fontStyle = 2;
                 DrawAntiAliasText(
                     dc, QStringLiteral("italic, wide"), 3600, 150 + dy, 1.5, 1, sans, 12, 0x0000c0);
                 // Style 0 is put back here so that later records do not draw their text in the
                 // italic style set above.
                 dc.fontStyle = 0;
             } });
        records.push_back({ 0, 200, 90 + dy / 15, [=](DrawContext& dc) {
                               dc.penWidth = 1;
                               DrawLine(dc, 300, 1200 + dy, 5700, 1200 + dy, 0);
                               dc.penWidth = 2;
                               DrawLine(dc, 300, 1500 + dy, 2700, 1350 + dy, 0x00a000);
                               DrawLine(dc, 3000, 1050 + dy, 3000, 1500 + dy, 0);
                               // Flat slurs and thin curves are recorded without a width: drawn at 1.
                               dc.penWidth = 1;
                               // Four flat slurs stand 1350 apart, and kinds 0 to 3 are passed as
                               // `s`.
                               for (int s = 0; s < 4; ++s)
                                   FlatNoteLinkLine(
                                       dc, 300 + s * 1350, 1650 + dy, 1350 + s * 1350, s, 0xc00000);
                               DrawBezier(dc, 3300, 1500 + dy, 4050, 750 + dy, 4800, 1500 + dy, 0);
                               DrawBezier2(dc, 4950, 1500 + dy, 5250, 900 + dy, 5700, 1500 + dy, 0);
                               FillEllipse(dc, 50, 80 + dy / 15, 6, 6, 0);
                               FillRectangle(dc, 1800, 750 + dy, 2250, 900 + dy, 0x808080);
                               dc.firstBar = 1;
                               dc.visibility = 1;
                               DrawBarNumber(dc, 300, 750 + dy, 0, 1, sans, 8, 0);
                               dc.visibility = 1;
                           } });
        records.push_back(
            { 15, 300, 130 + dy / 15, [=](DrawContext& dc) {
                 dc.penWidth = 1;
                 // Text rotation is switched on here and never switched off, so every record and
                 // copy drawn after this one keeps it on.
                 dc.textRotation = true;
                 dc.rotationX = 0;
                 dc.rotationY = 0;
                 DrawAntiAliasText(dc, QStringLiteral("turned"), 3000, 1800 + dy, 1, 1, sans, 10, 0);
                 DrawAntiAliasText(dc, QStringLiteral("upright"), 3600, 1800 + dy, 1, 1, sans, 10, 0);
                 DrawLine(dc, 3000, 2100 + dy, 5400, 2100 + dy, 0);
             } });
        records.push_back(
            { 0, 200, 150 + dy / 15, [=](DrawContext& dc) {
                 dc.foreColour = 0;
                 // The slur arc's end inset comes from the surface font's width of "1", so that
                 // font is set before any arc is drawn.
                 dc.surfaceFont = SurfaceFont { sans, 12, false, false };
                 DrawSlurArc(dc, 300, 2100 + dy, 1500, 150, QString(), 1, 0);
                 DrawSlurArc(dc, 1950, 2100 + dy, 1200, 150, QStringLiteral("3"), 1, 0);
                 // This label uses the encoding checked in the section-line tests: "<&dh>" and
                 // "<&fh>" become a comma and a semicolon, and the last two fields give the label
                 // font and its size.
                 DrawSectionLine(dc, 3300, 2100 + dy, 5700, 300, 1,
                     QStringLiteral("1.<&dh>2<&fh>3<|>1<|>1<|>0<|>0<|>0<|>0<|>DejaVu Sans<|>8"));
             } });
    }
    return records;
}

inline void drawSample(DrawContext& dc, const std::vector<SampleRecord>& records)
{
    for (const SampleRecord& r : records) {
        dc.recordAngle = r.angle;
        dc.centreX = r.centreX;
        dc.centreY = r.centreY;
        r.draw(dc);
    }
    // Only the angle goes back to 0. The centre and the other fields keep the last record's
    // values.
    dc.recordAngle = 0;
}

} // namespace tunola::test
