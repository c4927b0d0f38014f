/*
 * Shows the user guide's Markdown pages for the interface language, with a contents list and a
 * text search. The constructor reads README.md in the language folder and lists it first, then
 * every page it links to that exists, titling each by its first heading; each list item's data
 * holds the file name. Picking an item calls showPage, and any page change in the browser,
 * including a followed link, moves the list selection to that page. search filters the list by
 * reading each page from disk, then searches the page shown.
 */
#include "shell/gui/GuideWindow.h"

#include "shell/core/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tunola {

namespace {

    QString readText(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file gives an empty string, which titleOf turns into its
        // fallback and search treats as containing nothing.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A page's title is its first heading.
    QString titleOf(const QString& markdown, const QString& fallback)
    {
        // Multiline mode lets ^ and $ match at each line, so the first line starting with "# " is
        // found anywhere in the page. "## Sub" does not match, because the second character must
        // be whitespace.
        static const QRegularExpression heading(QStringLiteral("^#\\s+(.+)$"), QRegularExpression::MultilineOption);
        const auto m = heading.match(markdown);
        return m.hasMatch() ? m.captured(1).trimmed() : fallback;
    }

} // namespace

QString guideLanguageFolder(const Language& lang)
{
    // Both Chinese interfaces (simplified and traditional) name themselves "Chinese…".
    return lang.GetLangText(u"SysLang").startsWith(u"Chinese") ? QStringLiteral("zh") : QStringLiteral("en");
}

GuideWindow::GuideWindow(const Language& lang, const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GuideWindow"));
    setWindowTitle(lang.GetLangText(u"UserGuide"));
    // For example, a program folder "/opt/app" under a Chinese interface gives
    // "/opt/app/guide/zh".
    m_folder = programFolder + QStringLiteral("/guide/") + guideLanguageFolder(lang);

    // The contents are the index's links, in its order: the index says what a reader should meet first.
    const QString index = readText(m_folder + QStringLiteral("/README.md"));
    m_pages << QStringLiteral("README.md");
    m_titles << titleOf(index, lang.GetLangText(u"UserGuide"));
    // Only link targets made of lowercase letters, digits and dashes and ending in .md are taken.
    // A page already listed, or a file missing from the folder, is skipped.
    static const QRegularExpression link(QStringLiteral("\\]\\(([a-z0-9-]+\\.md)\\)"));
    for (auto it = link.globalMatch(index); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (m_pages.contains(page) || !QFileInfo::exists(m_folder + u'/' + page))
            continue;
        m_pages << page;
        m_titles << titleOf(readText(m_folder + u'/' + page), page);
    }

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("guideSearch"));
    m_search->setPlaceholderText(lang.GetLangText(u"GuideSearch"));
    m_search->setClearButtonEnabled(true);
    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("guideContents"));
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        auto* item = new QListWidgetItem(m_titles[i], m_contents);
        item->setData(Qt::UserRole, m_pages[i]);
    }
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("guideText"));
    m_text->setOpenExternalLinks(true);
    // Pages link to one another and to the pictures beside them; the browser follows those itself.
    m_text->setSearchPaths({ m_folder });

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_search);
    leftLayout->addWidget(m_contents);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_text);
    split->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);
    resize(980, 720);

    connect(m_contents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The comparison keeps a reselection made by the sourceChanged handler below from loading
        // the same page again.
        if (item && item->data(Qt::UserRole).toString() != currentPage())
            showPage(item->data(Qt::UserRole).toString());
    });
    connect(m_search, &QLineEdit::textChanged, this, &GuideWindow::search);
    connect(m_text, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // For a page not in the contents, indexOf returns -1 and value(-1) gives an empty name, so
        // no row matches and the selection stays where it was.
        const qsizetype i = m_pages.indexOf(QFileInfo(url.toLocalFile()).fileName());
        for (int row = 0; row < m_contents->count(); ++row) {
            if (m_contents->item(row)->data(Qt::UserRole).toString() == m_pages.value(i))
                m_contents->setCurrentRow(row);
        }
    });
    showPage(QStringLiteral("README.md"));
}

bool GuideWindow::showPage(const QString& fileName)
{
    const QString path = m_folder + u'/' + fileName;
    // A missing file leaves the current page shown.
    if (!QFileInfo::exists(path))
        return false;
    m_text->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    return true;
}

void GuideWindow::search(const QString& text)
{
    const QString wanted = text.trimmed();
    for (int row = 0; row < m_contents->count(); ++row) {
        QListWidgetItem* item = m_contents->item(row);
        const QString page = readText(m_folder + u'/' + item->data(Qt::UserRole).toString());
        // An empty search text shows every item again. Otherwise an item is hidden unless its
        // file's raw Markdown contains the text, ignoring case.
        item->setHidden(!wanted.isEmpty() && !page.contains(wanted, Qt::CaseInsensitive));
    }
    if (wanted.isEmpty())
        return;
    // Stay on the page shown when it has the text, else go to the first page that has it.
    if (!m_text->toPlainText().contains(wanted, Qt::CaseInsensitive)) {
        for (int row = 0; row < m_contents->count(); ++row) {
            if (!m_contents->item(row)->isHidden()) {
                showPage(m_contents->item(row)->data(Qt::UserRole).toString());
                break;
            }
        }
    }
    // Moving the cursor to the start first makes find mark the first place on the page, not the
    // next one after the cursor.
    m_text->moveCursor(QTextCursor::Start);
    m_text->find(wanted);
}

QStringList GuideWindow::listedPages() const
{
    QStringList listed;
    for (int row = 0; row < m_contents->count(); ++row) {
        if (!m_contents->item(row)->isHidden())
            listed << m_contents->item(row)->data(Qt::UserRole).toString();
    }
    return listed;
}

// The name comes from the browser's source, so it stays right after links are followed inside the
// text.
QString GuideWindow::currentPage() const { return QFileInfo(m_text->source().toLocalFile()).fileName(); }

QString GuideWindow::currentText() const { return m_text->toPlainText(); }

} // namespace tunola
