#pragma once

#include "render/BarLengthMarks.h"
#include "render/JianPuLine.h"
#include "store/DocSettings.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <array>
#include <functional>

class QPainter;

// `printdata`: draws one page of a document. Records are visited top to bottom; a record with a draw
// list is replayed, any other is laid out with recording on and its draw list stored back, so a
// page is laid out once and replayed afterwards. Bar numbers run on across pages through the
// per-page bar counts.
namespace tunola {

class Document;
class DrawContext;

// The layers of the layer list, indexed by record type `t`.
inline constexpr int kLayerCount = 5;
using LayerSelection = std::array<bool, kLayerCount>;
// At start-up every layer but "GroupPart" is shown.
inline constexpr LayerSelection kDefaultLayers = { true, true, true, true, false };

// Where a record stands, for the selection bookkeeping (selected records follow their new geometry).
struct RecordBox {
    int bh = 0;
    double x = 0, y = 0, w = 0, h = 0;
    int angle = 0;
    int page = 0;
};

// Lays out a note record: the line renderer's entry point by default.
using NoteLineRenderer = std::function<LineResult(DrawContext&, const Record&, const LineEnv&)>;

// The line renderer's entry point (`txttopic`).
NoteLineRenderer defaultNoteLineRenderer();

// Draws a note record's text line by line in its own font: a stand-in line renderer for views that
// must not lay notes out (and for tests of the page walk itself).
LineResult drawNoteTextPlainly(DrawContext& dc, const Record& record, const LineEnv& env);

struct PageView {
    int page = 0; // the page shown, or the page an export names
    LayerSelection layers = kDefaultLayers;
    bool showGrid = false; // View "ShowGrid"
    bool showFrame = true; // View "ShowFrame"
    double gridX = 200, gridY = 200; // grid spacing, twips
    bool showRowNumbers = false; // View "ShowRowNum"
    bool showBarLengths = false; // View "ShowBarLengths": marks under bars of the wrong length
    QString programFolder; // picture folders
    QString documentFolder; // pictures kept beside the score; empty for a document never saved
    // Whether laid-out records keep their draw lists and new boxes in the working copy. An export
    // from a document that is thrown away afterwards has no use for them and skips the writes.
    bool keepDrawLists = true;
    // The surface itself, for what is never recorded nor exported: clearing, grid and frame. Null
    // for exports and for views that paint their own background.
    QPainter* direct = nullptr;

    NoteLineRenderer noteRenderer = defaultNoteLineRenderer();
    // Hook for the staff notation of voices shown as staff; without one they are drawn numbered.
    StaffVoiceRenderer* staffRenderer = nullptr;

    std::function<void(const RecordBox&)> reportBox; // every record of the page, skipped ones too
    // Records drawn elsewhere for the moment (the selection while it is dragged): left out.
    std::function<bool(int bh)> leaveOut;
    std::function<void()> drawSelectionHandles; // after a page that was drawn completely
};

struct PageResult {
    bool ok = true;
    QString error;
    QSize viewSize; // page size x zoom, pixels
    int firstBar = 1; // F0: number of the page's first bar
    int bars = 0; // bars on the page
    int laidOut = 0; // records rendered (no draw list)
    int replayed = 0; // records replayed from their draw lists
    QRectF frame; // page frame, twips
    std::vector<BarLengthMark> barLengthMarks; // shown on the screen, for their tooltips
};

// The page frame (margins) in twips. With "EvenOddPage" on, every second page (odd index) swaps the
// left and right margins.
QRectF pageFrame(const DocSettings& s, double picw, double pich, int page);

// `printdata`: draws page `view.page` of `doc` on the context's target. The context's zoom, target
// and settings are the caller's; the bar-number font and border of the page's bar-count record are
// loaded into the context's settings.
PageResult printdata(Document& doc, DrawContext& dc, const PageView& view);

// ---- rulers beside the page view ----

enum class RulerSide { Horizontal, Vertical };

// A ruler tick spacing entered in whole millimetres, in twips; 0 or less gives 2 mm (113 twips).
int rulerSpacingTwips(int millimetres);
// The ruler's tooltip: `text` (of "Cap_RulerTips") with "[VAL]" replaced by the spacing in whole
// millimetres.
QString rulerTooltip(const QString& text, int spacingTwips);
// Draws a ruler strip of `size` pixels: cleared, then ticks every `spacingTwips` (the spacing does
// not follow the zoom) from `startPx` + 1 pixel (the page picture's edge along the strip), counted
// from 0; every tenth is longer and carries its count.
void drawRuler(QPainter& p, RulerSide side, QSizeF size, double startPx, int spacingTwips,
    const QString& font, double twipsPerPixel = 15);

// Before another page is shown: its page-number records are laid out again, since their text
// depends on the page.
bool clearPageNumberDraws(Document& doc, int page);

} // namespace tunola
