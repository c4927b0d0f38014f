#pragma once

#include "output/Printing.h"
#include "render/DrawContext.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;

// The print window "PrintSetting": the printer and its paper, the document's pages with ticks and a
// from/to range, a preview of one page on a sheet of the printer's paper, the placement options,
// and the commands that print the previewed page or every ticked page.
namespace tunola {

class Language;

// What the window prints: the document's pages as the page renderer draws them.
struct PrintSource {
    int pageCount = 0;
    PageSize page; // twips
    QString title; // the job's name in the printer queue
    QString interfaceFont;
    PrintPageDrawer drawPage;
};

// The preview frame: a sheet of the printer's paper with the page on it where it will print.
class PrintPreviewSheet : public QWidget {
    Q_OBJECT
public:
    explicit PrintPreviewSheet(QWidget* parent = nullptr);
    // `sheet` and `page` in pixels; `picture` is the page drawn at the size of `page`.
    void setSheet(QSizeF sheet, QRectF page, const QImage& picture);
    QRectF sheetRect() const; // where the sheet is drawn in the frame
    QRectF pageRect() const; // where the page is drawn in the frame

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSizeF m_sheet;
    QRectF m_page;
    QImage m_picture;
};

class FrmPrint : public QDialog {
    Q_OBJECT
public:
    // `printer` is the system printer the window starts from and changes; temporary files of the
    // output go to the private `workFolder` and are removed when the window closes.
    FrmPrint(QPrinter& printer, PrintSource source, const Language& lang, const QString& workFolder,
        QWidget* parent = nullptr);
    ~FrmPrint() override;

    // "OK" beside the range: ticks from..to and unticks the rest; a range that is no number, runs
    // backwards or leaves the document is refused with a message and changes nothing.
    bool applyRange();
    void printCurrentPage(); // "PrintCurPage"
    void printTickedPages(); // "MultiPagePrint"
    void choosePrinter(); // "printerSetting": the system's print dialog

    QList<int> tickedPages() const; // 0-based
    int previewedPage() const { return m_previewed; }
    PrintPlacement placement() const;
    const PrintJobResult& lastJob() const { return m_job; }

    QListWidget* pageList() const { return m_pages; }
    QLineEdit* fromEdit() const { return m_from; }
    QLineEdit* toEdit() const { return m_to; }
    QCheckBox* suitPaperBox() const { return m_suit; }
    QCheckBox* midAlignBox() const { return m_mid; }
    QLabel* printerLabel() const { return m_printerName; }
    QLabel* heightLabel() const { return m_height; }
    QLabel* widthLabel() const { return m_width; }
    QLabel* orientationLabel() const { return m_orientation; }
    PrintPreviewSheet* preview() const { return m_preview; }

    // The message window (caption and body texts); tests replace it.
    std::function<void(const QString& caption, const QString& body)> showMessage;
    // The system print dialog on the window's printer; true when confirmed. Tests replace it.
    std::function<bool(QPrinter&)> printerDialog;

private:
    void refreshStatus();
    void refreshPreview();
    void preview(int page);
    bool print(const QList<int>& pages);
    QString text(const char* key) const;

    QPrinter& m_printer;
    PrintSource m_source;
    const Language& m_lang;
    QString m_workFolder;
    DrawContext m_dc;
    PrintJobResult m_job;
    int m_previewed = 0;

    QLabel* m_printerName;
    QLabel* m_height;
    QLabel* m_width;
    QLabel* m_orientation;
    QListWidget* m_pages;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QCheckBox* m_suit;
    QCheckBox* m_mid;
    PrintPreviewSheet* m_preview;
};

} // namespace tunola
