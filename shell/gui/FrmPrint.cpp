/*
 * Shows a print window over a paged source: a ticked list of pages, a from–to range that rewrites
 * the ticks, the printer's details and a scaled preview of one page on a sheet. Sizes are worked
 * out in twips from the printer's paper and turned into screen pixels for PrintPreviewSheet, which
 * only centres and paints the sheet and the picture it is given. FrmPrint renders that picture
 * through m_source.drawPage into an image. Printing hands the chosen page indexes, the placement
 * options and the same draw function to printPages. Messages and the printer dialog go through the
 * showMessage and printerDialog members set in the constructor.
 */
#include "shell/gui/FrmPrint.h"

#include "output/ClipboardPicture.h"
#include "render/PainterCanvas.h"
#include "shell/core/Language.h"
#include "shell/gui/FrmShowMsg.h"
#include "shell/gui/LanguageForm.h"
#include "store/Numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunola {

namespace {

    // Screen twips per pixel at 96 dpi (1440/96) and twips per millimetre (1440/25.4); they turn
    // paper sizes into preview pixels and millimetre labels.
    constexpr double kTwipsPerPixel = 15;
    constexpr double kTwipsPerMillimetre = 56.7;
    // Background painted around the sheet.
    const QColor kDesk(0xd9, 0xdd, 0xe2);

} // namespace

// ---- preview frame ----

PrintPreviewSheet::PrintPreviewSheet(QWidget* parent)
    : QWidget(parent)
{
    // Room for the largest sheet (3255 twips high, 2500 wide) with a margin round it.
    setMinimumSize(260, 250);
    // paintEvent fills the whole widget itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PrintPreviewSheet::setSheet(QSizeF sheet, QRectF page, const QImage& picture)
{
    // Sizes are in widget pixels, and `page` is relative to the sheet's top-left corner; update
    // schedules a repaint rather than painting now.
    m_sheet = sheet;
    m_page = page;
    m_picture = picture;
    update();
}

QRectF PrintPreviewSheet::sheetRect() const
{
    // Centres the sheet: a 200×150 sheet in a 260×250 widget starts at (30, 50), and a sheet
    // larger than the widget gets a negative origin.
    return QRectF(QPointF((width() - m_sheet.width()) / 2, (height() - m_sheet.height()) / 2), m_sheet);
}

QRectF PrintPreviewSheet::pageRect() const { return m_page.translated(sheetRect().topLeft()); }

void PrintPreviewSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kDesk);
    // With no sheet size, only the background is drawn.
    if (m_sheet.isEmpty())
        return;
    const QRectF sheet = sheetRect();
    // A translucent copy shifted by 3 pixels gives a drop shadow under the white sheet.
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(sheet, Qt::white);
    p.save();
    // Clipping hides any part of the page picture that lies beyond the sheet.
    p.setClipRect(sheet);
    p.drawImage(pageRect(), m_picture);
    p.restore();
    p.setPen(QColor(0x9a, 0xa1, 0xaa));
    // Shrunk by one pixel so the outline's right and bottom edges fall inside the sheet.
    p.drawRect(sheet.adjusted(0, 0, -1, -1));
}

// ---- window ----

FrmPrint::FrmPrint(
    QPrinter& printer, PrintSource source, const Language& lang, const QString& workFolder, QWidget* parent)
    : QDialog(parent)
    , m_printer(printer)
    , m_source(std::move(source))
    , m_lang(lang)
    , m_workFolder(workFolder)
{
    setObjectName(QStringLiteral("PrintSetting"));
    setWindowTitle(text("PrintSetting"));
    m_dc.interfaceFont = m_source.interfaceFont;

    // Default handlers; the window reaches the message box and the printer dialog only through
    // these members.
    showMessage = [this](const QString& caption, const QString& body) {
        FrmShowMsg box(m_lang, this);
        box.setMessage(caption, body);
        box.exec();
    };
    printerDialog = [this](QPrinter& p) {
        QPrintDialog dialog(&p, this);
        // The window chooses the pages itself; the dialog is for the printer and its settings.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    };

    // Buttons and check boxes keep their text key under captionKeyProperty next to the translated
    // caption. Auto-default is off so that Enter goes to the default print button, not to
    // whichever button has focus.
    const auto button = [this](const char* key) {
        auto* b = new QPushButton(text(key));
        b->setProperty(captionKeyProperty, QString::fromLatin1(key));
        b->setAutoDefault(false);
        return b;
    };
    const auto check = [this](const char* key) {
        auto* c = new QCheckBox(text(key));
        c->setProperty(captionKeyProperty, QString::fromLatin1(key));
        return c;
    };

    // Left: the printer, its paper and the preview.
    m_printerName = new QLabel;
    m_height = new QLabel;
    m_width = new QLabel;
    m_orientation = new QLabel;
    QPushButton* setup = button("printerSetting");
    auto* printerBox = new QGroupBox;
    auto* printerGrid = new QGridLayout(printerBox);
    printerGrid->addWidget(m_printerName, 0, 0, 1, 2);
    printerGrid->addWidget(m_width, 1, 0);
    printerGrid->addWidget(m_height, 1, 1);
    printerGrid->addWidget(m_orientation, 2, 0);
    printerGrid->addWidget(setup, 2, 1, Qt::AlignRight);
    m_preview = new PrintPreviewSheet;
    m_suit = check("SuitPaper");
    m_mid = check("MidAlignPager");
    auto* options = new QHBoxLayout;
    options->addWidget(m_suit);
    options->addWidget(m_mid);
    options->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(printerBox);
    left->addWidget(m_preview, 1);
    left->addLayout(options);

    // Right: the pages and the range.
    m_pages = new QListWidget;
    m_pages->setObjectName(QStringLiteral("lstPages"));
    m_pages->setMinimumWidth(150);
    const QString pageCaption = text("Cap_PageNum");
    for (int i = 0; i < m_source.pageCount; ++i) {
        // pageCaption is copied before replace because QString::replace changes the string it is
        // called on; without the copy, the first page would fill in the template's [VAL].
        auto* item = new QListWidgetItem(
            QString(pageCaption).replace(QStringLiteral("[VAL]"), QString::number(i + 1)));
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Every page starts ticked, so printing straight away prints them all.
        item->setCheckState(Qt::Checked);
        m_pages->addItem(item);
    }
    m_from = new QLineEdit(QStringLiteral("1"));
    // The range fields start at the whole document, 1 to pageCount.
    m_to = new QLineEdit(QString::number(m_source.pageCount));
    for (QLineEdit* e : { m_from, m_to }) {
        e->setMaximumWidth(56);
        e->setAlignment(Qt::AlignRight);
    }
    // Ticking a range is not printing: the button says what it does, printing is below.
    QPushButton* rangeOk = button("Apply");
    auto* range = new QHBoxLayout;
    auto* fromLabel = new QLabel(text("Cap_PrintFrom"));
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(text("Cap_PrintTo"));
    toLabel->setBuddy(m_to);
    range->addWidget(fromLabel);
    range->addWidget(m_from);
    range->addWidget(toLabel);
    range->addWidget(m_to);
    range->addWidget(rangeOk);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pages, 1);
    right->addLayout(range);

    // Below: the commands.
    QPushButton* printOne = button("PrintCurPage");
    QPushButton* printTicked = button("MultiPagePrint");
    QPushButton* close = button("Exit");
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(printOne);
    commands->addWidget(printTicked);
    commands->addWidget(close);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addLayout(commands);

    connect(m_pages, &QListWidget::currentRowChanged, this, [this](int row) {
        // currentRowChanged gives -1 when no row is current, and there is nothing to preview then.
        if (row >= 0)
            preview(row);
    });
    connect(m_suit, &QCheckBox::toggled, this, [this] { refreshPreview(); });
    connect(m_mid, &QCheckBox::toggled, this, [this] { refreshPreview(); });
    connect(rangeOk, &QPushButton::clicked, this, [this] { applyRange(); });
    connect(m_from, &QLineEdit::returnPressed, this, [this] { applyRange(); });
    connect(m_to, &QLineEdit::returnPressed, this, [this] { applyRange(); });
    connect(setup, &QPushButton::clicked, this, [this] { choosePrinter(); });
    connect(printOne, &QPushButton::clicked, this, [this] { printCurrentPage(); });
    connect(printTicked, &QPushButton::clicked, this, [this] { printTickedPages(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Enter prints the ticked pages, as the main button of a print window does.
    printTicked->setDefault(true);
    // The status is filled before the first preview, and selecting row 0 fires currentRowChanged,
    // which previews it; with no pages, the blank sheet is drawn directly.
    refreshStatus();
    if (m_source.pageCount > 0)
        m_pages->setCurrentRow(0); // the first page is previewed, as a click on it would
    else
        refreshPreview();
    printTicked->setFocus();
}

FrmPrint::~FrmPrint()
{
    // The output's temporary pictures never outlive the window (a missing file is no error).
    if (!m_workFolder.isEmpty())
        deleteOutputTemporaries(m_workFolder);
}

QString FrmPrint::text(const char* key) const { return m_lang.GetLangText(key); }

PrintPlacement FrmPrint::placement() const
{
    return PrintPlacement { m_suit->isChecked(), m_mid->isChecked() };
}

QList<int> FrmPrint::tickedPages() const
{
    QList<int> pages;
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->item(i)->checkState() == Qt::Checked)
            pages << i;
    }
    return pages;
}

void FrmPrint::refreshStatus()
{
    QString name = m_printer.printerName();
    // When no printer name is set, the output file name is shown instead.
    if (name.isEmpty())
        name = m_printer.outputFileName();
    m_printerName->setText(text("Cap_Printer") + name);
    const QSizeF paper = paperTwips(m_printer);
    // Paper twips become whole millimetres: a width of 11906 twips is 11906 / 56.7 ≈ 209.98, shown
    // as 210.
    const auto mm = [](double twips) { return QString::number(roundHalfEven(twips / kTwipsPerMillimetre)); };
    m_height->setText(text("Cap_Height") + mm(paper.height()) + text("mm"));
    m_width->setText(text("Cap_Width") + mm(paper.width()) + text("mm"));
    m_orientation->setText(
        text(m_printer.pageLayout().orientation() == QPageLayout::Portrait ? "Cap_VerDir" : "Cap_HorDir"));
}

void FrmPrint::preview(int page)
{
    m_previewed = page;
    refreshPreview();
}

void FrmPrint::refreshPreview()
{
    const QSizeF paper = paperTwips(m_printer);
    // The sheet size and the page's place on it are worked out in twips from the paper, the source
    // page and the fit and centre options, then divided by kTwipsPerPixel for the widget.
    const QSizeF sheetTwips = previewSheetSize(paper);
    const QRectF pageTwips = previewPageRect(sheetTwips, m_source.page, paper, placement());
    const QSizeF sheet = sheetTwips / kTwipsPerPixel;
    const QRectF pageRect(pageTwips.topLeft() / kTwipsPerPixel, pageTwips.size() / kTwipsPerPixel);
    QImage picture;
    // A picture is made only when there is a draw function, a page of positive size, a non-empty
    // target rectangle and a previewed index below the page count; otherwise the sheet is shown
    // empty.
    if (m_source.drawPage && m_source.page.width > 0 && m_source.page.height > 0 && !pageRect.isEmpty()
        && m_previewed < m_source.pageCount) {
        // The picture is built at the screen's device pixel ratio, so it stays sharp on
        // high-density displays, and it is never smaller than 1×1.
        const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
        const QSize size = (pageRect.size() * dpr).toSize().expandedTo(QSize(1, 1));
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // The whole page, in its pixels at 100 %, squeezed into the picture as it will be on paper.
        painter.scale(size.width() / (m_source.page.width / m_dc.twipsPerPixelX),
            size.height() / (m_source.page.height / m_dc.twipsPerPixelY));
        // With the scale above, a page 11906 twips wide at twipsPerPixelX 15 is about 794 pixels;
        // drawn into a 400-pixel picture, that is a factor of about 0.5.
        PainterCanvas canvas(painter);
        // m_dc draws on this canvas only for the duration of this call, at 100 % zoom, and is
        // detached again afterwards.
        m_dc.setScreen(&canvas);
        m_dc.setTarget(DrawTarget::Screen);
        m_dc.zoomX = m_dc.zoomY = 1;
        m_dc.thinCurves = false; // as printed
        m_source.drawPage(m_dc, m_previewed);
        // Flushed before the canvas is detached and goes out of scope.
        canvas.flush();
        m_dc.setScreen(nullptr);
        m_dc.recordAngle = 0;
    }
    m_preview->setSheet(sheet, pageRect, picture);
}

bool FrmPrint::applyRange()
{
    PageRange range;
    bool okFrom = false, okTo = false;
    range.from = m_from->text().trimmed().toInt(&okFrom);
    range.to = m_to->text().trimmed().toInt(&okTo);
    // Unreadable numbers, or a range that checkPageRange rejects, leave the ticks unchanged and
    // show a message carrying the page count.
    if (!okFrom || !okTo || checkPageRange(range, m_source.pageCount) != RangeProblem::None) {
        showMessage(text("Msg_Tips"),
            QString(text("Err_PrintRange"))
                .replace(QStringLiteral("[VAL]"), QString::number(m_source.pageCount)));
        return false;
    }
    // Ticks exactly the 1-based pages from..to and unticks the rest: from 2 to 3 with five pages
    // ticks rows 1 and 2.
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->item(i)->setCheckState(
            i + 1 >= range.from && i + 1 <= range.to ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool FrmPrint::print(const QList<int>& pages)
{
    m_printer.setDocName(m_source.title);
    // The spool folder scope has its own block, so it ends before the cursor is restored and
    // before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        SpoolFolderScope spool(m_workFolder);
        m_job = printPages(m_printer, m_dc, m_source.page, pages, placement(), m_source.drawPage);
    }
    QApplication::restoreOverrideCursor();
    if (m_job.ok)
        return true;
    // When the failed page is known, the message names it and the pages already sent, all 1-based:
    // sent {0, 1} with page 2 failing reads 3 and "1, 2", and with none sent the no-pages text is
    // used.
    if (m_job.failedPage >= 0) {
        QStringList sent;
        for (int p : m_job.sent)
            sent << QString::number(p + 1);
        showMessage(text("Err_PrinterNotReady"),
            text("Err_PrintPageFailed")
                .replace(QStringLiteral("[V1]"), QString::number(m_job.failedPage + 1))
                .replace(QStringLiteral("[V2]"),
                    sent.isEmpty() ? text("Cap_NoPagesSent") : sent.join(QStringLiteral(", "))));
    } else {
        showMessage(text("Err_PrinterNotReady"), text("Err_PrinterErrTips"));
    }
    return false;
}

void FrmPrint::printCurrentPage()
{
    // Nothing is printed without a valid previewed page.
    if (m_previewed < 0 || m_previewed >= m_source.pageCount)
        return;
    // The window closes after printing even when the job failed, because the failure message has
    // already been shown.
    print({ m_previewed });
    accept();
}

void FrmPrint::printTickedPages()
{
    const QList<int> pages = tickedPages();
    if (pages.isEmpty()) {
        // Nothing ticked: no job, and the window stays for the user to tick pages.
        showMessage(text("Msg_Tips"), text("Msg_PrintNoPage"));
        return;
    }
    // The window closes after the job, whatever its outcome.
    print(pages);
    accept();
}

void FrmPrint::choosePrinter()
{
    // A missing handler or a cancelled dialog leaves the status and the preview as they were.
    if (!printerDialog || !printerDialog(m_printer))
        return;
    // The chosen printer may have different paper or orientation, so both the labels and the
    // preview are recomputed.
    refreshStatus();
    refreshPreview();
}

} // namespace tunola
