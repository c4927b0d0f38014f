/*
 * Carries the File menu's print and preview commands. The constructor builds a CleanView over the
 * page view and gives it a callback into print(), so a print started from the clean view runs the
 * same checks as the menu item. print() needs a current document and a finished inline edit. It
 * then picks a printer: the one already held if it is still installed, else the one named in
 * printer.cfg, else the system default, else the first installed one. It packs a PrintSource whose
 * drawPage closure renders one page of the current document, runs FrmPrint on it, and afterwards
 * stores the printer's name for the next run.
 */
#include "shell/gui/PrintCommands.h"

#include "output/PlainPage.h"
#include "render/PageRender.h"
#include "shell/core/Language.h"
#include "shell/gui/CleanView.h"
#include "shell/gui/FrmPrint.h"
#include "shell/gui/PageView.h"
#include "store/Document.h"
#include "store/DocumentSet.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <QListWidget>
#include <QMainWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace tunola {

PrintCommands::PrintCommands(PrintCommandParts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // The tabs always step aside in the clean view; the page list's parent panel is added only
    // when the list has one.
    QList<QWidget*> aside { m_parts.tabs };
    // The page list sits in the left panel together with the layers; the whole panel steps aside.
    if (m_parts.pageList && m_parts.pageList->parentWidget())
        aside << m_parts.pageList->parentWidget();
    m_clean = new CleanView(m_parts.window, m_parts.view, m_parts.pageList, aside, *m_parts.lang, this);
    // The closure captures this, so a print requested from the clean view goes through the same
    // document, edit and printer checks as the menu item.
    m_clean->print = [this] { print(); };
}

PrintCommands::~PrintCommands() = default;

void PrintCommands::print()
{
    DocumentSet& set = *m_parts.documents;
    // Without a current document there is nothing to print, and the call returns silently.
    if (!set.hasCurrent())
        return;
    // finishEdit is an optional hook. When it is set and returns false, printing is abandoned
    // before any printer lookup.
    if (set.hooks.finishEdit && !set.hooks.finishEdit())
        return;
    // An empty list means no printer at all: the message window reports it and no QPrinter is
    // made.
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (installed.isEmpty()) {
        m_parts.ui->showMessage(QStringLiteral("Err_PrinterNotReady"), QStringLiteral("Err_PrinterErrTips"));
        return;
    }
    // The printer chosen last stays for the next print while it is still installed, also after the
    // program was started again.
    const QString remembered = rememberedPrinter();
    // On the first call m_printer is null, so a printer is made. Later calls reuse the same
    // QPrinter object unless its name has dropped out of the installed list.
    if (!m_printer || !installed.contains(m_printer->printerName())) {
        QPrinterInfo info = installed.contains(remembered) ? QPrinterInfo::printerInfo(remembered)
                                                           : QPrinterInfo::defaultPrinter();
        // The system may report no default printer. The first installed name is then used, and it
        // exists because the list was checked to be non-empty above.
        if (info.isNull())
            info = QPrinterInfo::printerInfo(installed.first());
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }

    // drawPage captures this reference, so it relies on the document living at least as long as
    // the FrmPrint window made below, which is a local of this call.
    Document& doc = set.current();
    PrintSource source;
    source.pageCount = set.pageListCount();
    source.page = PageSize { doc.picw(), doc.pich() };
    // A blank document name falls back to the file name minus its last suffix: completeBaseName
    // turns "song.v2.lfx" into "song.v2".
    source.title = set.GetDocName().trimmed();
    if (source.title.isEmpty())
        source.title = QFileInfo(set.curFileName()).completeBaseName();
    source.interfaceFont = m_parts.interfaceFont;
    PlainPageOptions options;
    options.programFolder = m_parts.programFolder;
    options.layers = m_parts.view->layers;
    // The picture set is taken once and shared. Every copy of drawPage holds the shared_ptr, so
    // pictures->access stays valid while any copy of the closure exists.
    auto pictures = std::make_shared<const PagePictures>(m_parts.view->pictures(doc, true));
    options.documentFolder = pictures->documentFolder;
    source.drawPage = [&doc, options, pictures](DrawContext& dc, int page) {
        dc.setPictureAccess(&pictures->access);
        // Page numbers are laid out for the page they are printed on.
        clearPageNumberDraws(doc, page);
        // Only the ok flag of the draw result goes back to the print window.
        return drawPagePlain(dc, doc, page, options).ok;
    };

    FrmPrint window(*m_printer, std::move(source), *m_parts.lang, m_parts.workFolder, m_parts.window);
    // Whichever way the window runs, the printer's name is saved afterwards, whatever the window's
    // outcome.
    if (windowOpened)
        windowOpened(window);
    else
        window.exec();
    rememberPrinter(m_printer->printerName());
}

QString PrintCommands::rememberedPrinter() const
{
    // No config folder means remembering is off, and reading gives an empty name.
    if (m_parts.configFolder.isEmpty())
        return {};
    QFile file(m_parts.configFolder + QStringLiteral("/printer.cfg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only a bounded first line is read; trimmed drops the newline that rememberPrinter writes.
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

void PrintCommands::rememberPrinter(const QString& name) const
{
    // The write is skipped when the name is already stored, so an unchanged choice does not touch
    // the file. Empty names are never stored.
    if (m_parts.configFolder.isEmpty() || name.isEmpty() || name == rememberedPrinter())
        return;
    // QSaveFile writes to a temporary file and replaces printer.cfg only on commit, so a failed
    // write leaves the old name in place.
    QSaveFile file(m_parts.configFolder + QStringLiteral("/printer.cfg"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(name.toUtf8() + '\n');
        file.commit();
    }
}

void PrintCommands::preview() { m_clean->start(); }

} // namespace tunola
