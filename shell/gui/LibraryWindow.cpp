/*
 * Shows the score library as an HTML page in a read-only text browser and turns every clicked link
 * into an action: search, sort, open, save a copy or delete. The template is read once; each
 * refresh fills it with catalogue rows filtered by `m_words` and ordered by `m_order`. Both the
 * search line and query links set `m_words` before calling `refresh`, so the two stay in step.
 * Opening a document or the "open" link stores `m_choice` and accepts. `ShowLibrary` runs the
 * window modally and returns that choice.
 */
#include "shell/gui/LibraryWindow.h"

#include "shell/core/DocLibrary.h"
#include "shell/core/Language.h"
#include "shell/core/LibraryPage.h"
#include "store/DocumentSet.h"
#include "store/DocumentUi.h"
#include "store/FileOps.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tunola {

LibraryWindow::LibraryWindow(
    DocLibrary& library, const QString& templateFile, const Language& lang, DocumentUi& ui, QWidget* parent)
    : QDialog(parent)
    , m_library(library)
    , m_lang(lang)
    , m_ui(ui)
{
    setWindowTitle(text("OpenDBLFFile"));
    QFile file(templateFile);
    // A template file that cannot be read falls back to `defaultLibraryTemplate`, so the window
    // always has a page to fill.
    m_template
        = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : defaultLibraryTemplate();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setPlaceholderText(text("Tip_LibSearch"));
    m_search->setClearButtonEnabled(true);
    m_find = new QPushButton(text("LibSearch"), this);
    auto* all = new QPushButton(text("LibShowAll"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(m_find);
    top->addWidget(all);

    // The page is shown, never followed: every link comes back here as text.
    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("libraryPage"));
    m_page->setOpenLinks(false);
    m_page->setOpenExternalLinks(false);
    // Relative references in the template, such as images, are looked up in the template's own
    // folder.
    m_page->setSearchPaths({ QFileInfo(templateFile).absolutePath() });
    connect(m_page, &QTextBrowser::anchorClicked, this,
        [this](const QUrl& url) { followLink(url.toString(QUrl::FullyEncoded)); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* other = buttons->addButton(text("LibOpenOther"), QDialogButtonBox::ActionRole);
    buttons->addButton(text("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(other, &QPushButton::clicked, this, [this] { followLink(QStringLiteral("open")); });

    // Words typed in the search line are taken as they are, not as a link.
    const auto search = [this] {
        // Splitting on spaces and skipping empty parts turns "  bach  fugue " into two words.
        // Blank text gives no words, which is the same state "LibShowAll" sets.
        m_words = m_search->text().split(u' ', Qt::SkipEmptyParts);
        refresh();
    };
    connect(m_find, &QPushButton::clicked, this, search);
    connect(m_search, &QLineEdit::returnPressed, this, search);
    connect(all, &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_words.clear();
        refresh();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_page, 1);
    layout->addWidget(buttons);
    resize(820, 600);
    // Enter belongs to the search line: no button may take it as its own click.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // What a failed registration or a lost catalogue left out is listed again.
    m_library.registerMissing();
    refresh();
    m_search->setFocus();
}

QString LibraryWindow::text(const char* key) const { return m_lang.GetLangText(QString::fromLatin1(key)); }

void LibraryWindow::refresh()
{
    // The joined words go into the page as well, so the page can show the current search.
    const QList<CatalogueRow> rows = m_library.catalogue().list(m_words, m_order);
    // The scroll position is read before the page is rebuilt and set again afterwards, so a sort
    // or delete keeps the view where it was.
    const int scroll = m_page->verticalScrollBar() ? m_page->verticalScrollBar()->value() : 0;
    m_page->setHtml(buildLibraryPage(m_template, rows, m_words.join(u' '),
        [this](const QString& key) { return m_lang.GetLangText(key); }));
    m_page->verticalScrollBar()->setValue(scroll);
}

void LibraryWindow::followLink(const QString& href)
{
    const LibraryLink link = parseLibraryLink(href);
    switch (link.kind) {
    case LibraryLink::None:
        return;
    case LibraryLink::Query:
        // "<all>" clears the words. Any other argument is split the same way as the search line,
        // and the line is rewritten so it shows the words in use.
        m_words = link.argument == QStringLiteral("<all>") ? QStringList()
                                                           : link.argument.split(u' ', Qt::SkipEmptyParts);
        m_search->setText(m_words.join(u' '));
        refresh();
        return;
    case LibraryLink::Order:
        m_order = catalogueOrderFromLink(link.argument);
        refresh();
        return;
    case LibraryLink::File:
        openDocument(link.argument);
        return;
    case LibraryLink::Open:
        // "open" as the choice asks the caller for the ordinary open dialog instead of a library
        // file.
        m_choice = QStringLiteral("open");
        accept();
        return;
    case LibraryLink::Save:
        saveCopy(link.argument);
        return;
    case LibraryLink::Delete:
        deleteDocument(link.argument);
        return;
    }
}

void LibraryWindow::openDocument(const QString& name)
{
    const LibraryPath p = m_library.resolve(name);
    // Only a file inside the library becomes the choice. Any status other than Inside or Missing
    // is ignored.
    if (p.status == LibraryPathStatus::Inside) {
        m_choice = p.absolute;
        accept();
    } else if (p.status == LibraryPathStatus::Missing) {
        // Deleted behind the catalogue's back: the row goes with it.
        m_library.catalogue().remove(p.relative);
        refresh();
        m_ui.showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_FileNotExist"));
    }
}

void LibraryWindow::saveCopy(const QString& name)
{
    const LibraryPath p = m_library.resolve(name);
    // Only an existing file inside the library can be copied out.
    if (p.status != LibraryPathStatus::Inside)
        return;
    const auto row = m_library.catalogue().find(p.relative);
    SaveDialogRequest req;
    req.title = text("Msg_Save");
    req.filter = QStringLiteral("TUNOLA(*.lfx)|*.lfx");
    req.defaultExtension = QStringLiteral("*.lfx");
    req.proposedName
        = DocumentSet::ToBeFileName(row ? row->title.split(u'\n').value(0).trimmed() : QString());
    QString target = m_ui.chooseSaveFile(req).path;
    if (target.isEmpty())
        return;
    // The test is case-insensitive and has no dot, so "song" becomes "song.lfx", while "song.LFX"
    // is kept as it is.
    if (!target.endsWith(QStringLiteral("lfx"), Qt::CaseInsensitive))
        target += QStringLiteral(".lfx");
    // Copying the library file onto itself is skipped. A target that does not exist yet has an
    // empty canonical path, so it never matches.
    if (QFileInfo(target).canonicalFilePath() == p.absolute)
        return;
    if (QFileInfo::exists(target)
        && m_ui.ask(text("Msg_Tips"), text("Msg_OverwriteFiles") + target, false) != Answer::Yes)
        return;
    // Written beside the target and renamed over it: a failed copy leaves the old file as it was.
    const QString scratch = uniqueSiblingPath(target);
    // A failure at any of the three steps removes the scratch file, if one was named, and reports
    // the copy as failed.
    if (scratch.isEmpty() || !QFile::copy(p.absolute, scratch) || !replaceFile(scratch, target)) {
        if (!scratch.isEmpty())
            QFile::remove(scratch);
        m_ui.showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Err_LibCopyFailed"));
    }
}

void LibraryWindow::deleteDocument(const QString& name)
{
    const LibraryPath p = m_library.resolve(name);
    // Unlike opening, any status except Refused goes on to the question, so a row whose file is
    // missing can still be deleted.
    if (p.status == LibraryPathStatus::Refused)
        return;
    const auto row = m_library.catalogue().find(p.relative);
    // The question names the document by the first line of its title, or by its relative path when
    // it has no row.
    const QString shown = row ? row->title.split(u'\n').value(0).trimmed() : p.relative;
    if (m_ui.ask(text("Msg_Tips"), text("Msg_LibDelAsk").replace(QStringLiteral("[V]"), shown), false)
        != Answer::Yes)
        return;
    m_library.removeFile(p.relative);
    refresh();
}

QString ShowLibrary(
    QWidget* parent, DocLibrary& library, const QString& templateFile, const Language& lang, DocumentUi& ui)
{
    LibraryWindow window(library, templateFile, lang, ui, parent);
    window.exec();
    // The result is whatever `openDocument` or the "open" link stored before accepting.
    return window.choice();
}

} // namespace tunola
