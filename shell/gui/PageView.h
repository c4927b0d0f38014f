#pragma once

#include "render/DrawContext.h"
#include "render/PageRender.h"

#include <QImage>
#include <QWidget>
#include <functional>

class QScrollArea;

// The page view (`PageViewer`; the renderer's PageView is what it asks to draw): one widget showing the
// current page of the current document, drawn by the page renderer into an off-screen picture of the page's
// size times the zoom, with the rulers beside it and the play cursor over it.
namespace tunola {

class Document;

// The pictures a drawing of a document may read, and where the pictures kept beside it are.
struct PagePictures {
    PictureAccess access;
    QString documentFolder;
};

class PageSurface : public QWidget {
    Q_OBJECT
public:
    explicit PageSurface(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    // The play cursor: a vertical line at x from top to bottom (surface pixels).
    void setCursorLine(double x, double top, double bottom);
    void hideCursorLine();
    bool cursorLineVisible() const { return m_cursorVisible; }
    QLineF cursorLine() const { return m_cursor; }

    // Drawn over the page picture on every paint (the selection outlines).
    std::function<void(QPainter&)> overlay;
    QColor paper = Qt::white;

Q_SIGNALS:
    void zoomRequested(int steps, QPoint at); // Ctrl + wheel
    void pressed(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void doubleClicked(QPointF at, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QImage m_picture;
    QLineF m_cursor;
    bool m_cursorVisible = false;
};

// A ruler strip above or left of the page.
class RulerStrip : public QWidget {
    Q_OBJECT
public:
    RulerStrip(RulerSide side, QWidget* parent = nullptr);
    void setGeometryInfo(double startPx, int spacingTwips, const QString& font);
    RulerSide side() const { return m_side; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RulerSide m_side;
    double m_start = 0;
    int m_spacing = 113;
    QString m_font;
};

class PageViewer : public QWidget {
    Q_OBJECT
public:
    explicit PageViewer(QWidget* parent = nullptr);

    // View options.
    LayerSelection layers = kDefaultLayers;
    bool showGrid = false;
    bool showRowNumbers = false; // voice numbers beside the note lines, on the screen only
    bool showBarLengths = true; // marks under bars of the wrong length, on the screen only
    // The tooltip of a bar-length mark (the window fills in the language's text).
    std::function<QString(const BarLengthMark&)> barLengthTip;
    bool showRuler = true;
    bool showFrame = true; // the margin frame, when the document shows it ("ShowFrame")
    double gridX = 200, gridY = 200;
    int rulerSpacingX = 113, rulerSpacingY = 113; // twips
    QString programFolder;
    QString interfaceFont = QStringLiteral("DejaVu Sans");
    // The colour of the drawing surface ("BackColor..."); not stored with the document.
    QColor paper = Qt::white;
    // Every record the page walk visits (the selection follows its records).
    std::function<void(const RecordBox&)> reportBox;
    // Drawn over the page picture (the editing overlay).
    std::function<void(QPainter&)> overlay;
    // The pictures a drawing of `doc` may read: on the screen (`forExport` false) or in a picture,
    // PDF, print or clipboard copy. Without it no picture file is read.
    std::function<PagePictures(Document& doc, bool forExport)> picturesFor;
    PagePictures pictures(Document& doc, bool forExport) const
    {
        return picturesFor ? picturesFor(doc, forExport) : PagePictures {};
    }
    // Called when the page just shown named pictures from outside the trusted folders (in the
    // order met), after the drawing.
    std::function<void(Document& doc, const QStringList& pictures)> outsidePicturesMet;

    double zoom() const { return m_zoom; }
    // Sets the zoom without the limits (playing and exports set 1); redraws when a document is set.
    void setZoom(double zoom);
    // Zoom commands: a refusal returns the message key (empty when changed).
    QString zoomIn(QPoint at = QPoint(-1, -1));
    QString zoomOut(QPoint at = QPoint(-1, -1));
    void zoomAuto();
    // View "Fit the page": the whole page in view, its height too.
    void zoomWholePage();

    // `printdata` for the page view: draws page `page` of `doc` and shows it.
    PageResult drawPage(Document& doc, int page);
    // Draws again what is shown.
    void redraw();
    // Forgets the document (closing).
    void clear();
    Document* document() const { return m_doc; }
    int page() const { return m_page; }
    const PageResult& lastResult() const { return m_last; }

    // The page picture as shown (for picture export), and a fresh one drawn with the view options
    // of an export (no frame, filled slurs).
    const QImage& picture() const { return m_surface->picture(); }
    QImage exportPicture(Document& doc, int page);
    // Shows the page without the records `leaveOut` names (they are being dragged and drawn over
    // it); the next redraw() brings them back. The selection is not told about boxes meanwhile.
    void showWithout(std::function<bool(int bh)> leaveOut);
    // Draws `page` of `doc` at zoom 1 into a picture without changing the view (play bar pages).
    QImage renderPicture(Document& doc, int page, double zoom, bool frame);

    PageSurface* surface() const { return m_surface; }
    QScrollArea* scrollArea() const { return m_scroll; }
    RulerStrip* horizontalRuler() const { return m_hRuler; }
    RulerStrip* verticalRuler() const { return m_vRuler; }
    // Shows a picture instead of the drawn page (play bar page flips).
    void showPicture(const QImage& picture);
    // Scrolls so that y (surface pixels) is at the top of the visible part.
    void scrollToY(double y);
    void layoutRulers();

Q_SIGNALS:
    void zoomChanged(double zoom);
    void zoomRefused(const QString& messageKey);

    // A mouse press on the page picture, in its pixels.
    void pagePressed(QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void pageDoubleClicked(QPointF at, Qt::MouseButton button);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage render(Document& doc, int page, double zoom, bool frame, bool grid, bool thinCurves,
        PageResult* result, std::function<bool(int)> leaveOut = {});
    void applyZoom(double newZoom, QPoint at);

    PageSurface* m_surface;
    QScrollArea* m_scroll;
    RulerStrip* m_hRuler;
    RulerStrip* m_vRuler;
    QWidget* m_corner;
    Document* m_doc = nullptr;
    int m_page = 0;
    double m_zoom = 1;
    PageResult m_last;
    PagePictures m_pictures; // of the drawing under way
    DrawContext m_dc;
};

} // namespace tunola
