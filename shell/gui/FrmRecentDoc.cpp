/*
 * Builds the start window from two lists, recent paths and example scores, each item keeping its
 * full path under kPathRole while it displays a file name or title. Selecting in one list clears
 * the other, so the selection stays in one list and showPreview draws it, asking the Previewer
 * once per path and caching the result. Every way out but Exit goes through choose, which stores
 * the path or "CMD0"/"CMD1" and accepts; ShowRecentDocs runs the window modally and returns that
 * choice.
 */
#include "shell/gui/FrmRecentDoc.h"

#include "shell/core/Language.h"
#include "shell/gui/QtDocumentUi.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tunola {

namespace {

    constexpr int kPathRole = Qt::UserRole;
    // Preview frame width in pixels; the height is 1.42 times it, so the label is 262 by 371
    // pixels once 2 pixels are added for its 1-pixel border on each side.
    constexpr int kPreviewWidth = 260;

    // Strips every "..." and '&' from a caption, so a text such as "Open(&O)..." becomes
    // "Open(O)".
    QString plainCaption(const Language& lang, const char* key)
    {
        return lang.GetLangText(key).remove(QStringLiteral("...")).remove(u'&');
    }

    QLabel* heading(const QString& text)
    {
        auto* l = new QLabel(text);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    }

} // namespace

FrmRecentDoc::FrmRecentDoc(const QStringList& recentFiles, const QList<ExampleScore>& examples,
    const Language& lang, Previewer previewer, QWidget* parent)
    : QDialog(parent)
    , m_previewer(std::move(previewer))
{
    setObjectName(QStringLiteral("frmOpenrecentFile"));
    setModal(true);
    setWindowTitle(lang.GetLangText("MyRecentDoc"));

    // Left: what to start from.
    m_new = new QPushButton(plainCaption(lang, "New(&N)..."));
    m_new->setObjectName(QStringLiteral("CMD0"));
    m_open = new QPushButton(plainCaption(lang, "Open(&O)...") + QStringLiteral("..."));
    m_open->setObjectName(QStringLiteral("CMD1"));
    // Neither button becomes the default when focused, so Enter stays with the open-chosen button.
    for (QPushButton* b : { m_new, m_open })
        b->setAutoDefault(false);
    connect(m_new, &QPushButton::clicked, this, [this] { choose(QStringLiteral("CMD0")); });
    connect(m_open, &QPushButton::clicked, this, [this] { choose(QStringLiteral("CMD1")); });
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_new);
    startRow->addWidget(m_open);
    startRow->addStretch(1);

    const auto makeList = [this](const QString& name) {
        auto* list = new QListWidget;
        list->setObjectName(name);
        list->setAlternatingRowColors(true);
        connect(list, &QListWidget::currentItemChanged, this, [this, list](QListWidgetItem* item) {
            // One selection across both lists: the preview shows what Enter would open.
            QListWidget* other = list == m_recent ? m_examples : m_recent;
            if (item && other) {
                // Blocking the other list keeps its own handler from running showPreview(nullptr),
                // which would clear the picture and disable the open-chosen button just set for
                // this item; other is null while the example list is not yet made.
                const QSignalBlocker block(other);
                other->setCurrentItem(nullptr);
                other->clearSelection();
            }
            showPreview(item);
        });
        connect(list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(item->data(kPathRole).toString()); });
        return list;
    };

    m_recent = makeList(QStringLiteral("recentFiles"));
    for (const QString& path : recentFiles) {
        // Empty paths are skipped; the list shows the file name and the tooltip the whole path in
        // native separators.
        if (path.isEmpty())
            continue;
        const QFileInfo fi(path);
        auto* item = new QListWidgetItem(fi.fileName(), m_recent);
        item->setData(kPathRole, path);
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    auto* noRecent = new QLabel(lang.GetLangText("StartNoRecent"));
    noRecent->setWordWrap(true);
    noRecent->setEnabled(false);
    // When no recent path remains, the list is hidden and the notice shown in its place under the
    // recent heading.
    noRecent->setVisible(m_recent->count() == 0);
    m_recent->setVisible(m_recent->count() > 0);

    m_examples = makeList(QStringLiteral("exampleScores"));
    for (const ExampleScore& e : examples) {
        auto* item = new QListWidgetItem(
            e.title.isEmpty() ? QFileInfo(e.path).completeBaseName() : e.title, m_examples);
        item->setData(kPathRole, e.path);
        item->setToolTip(QDir::toNativeSeparators(e.path));
    }

    auto* left = new QVBoxLayout;
    left->addLayout(startRow);
    left->addSpacing(8);
    left->addWidget(heading(lang.GetLangText("StartRecent")));
    left->addWidget(m_recent, 3);
    left->addWidget(noRecent);
    left->addSpacing(8);
    left->addWidget(heading(lang.GetLangText("StartExamples")));
    left->addWidget(m_examples, 2);

    // Right: the first page of the selected score.
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("preview"));
    m_picture->setFixedSize(kPreviewWidth + 2, int(kPreviewWidth * 1.42) + 2);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(
        QStringLiteral("QLabel#preview { background: #e4e7eb; border: 1px solid #b8bec6; }"));
    m_caption = new QLabel;
    m_caption->setWordWrap(true);
    m_caption->setMaximumWidth(kPreviewWidth + 2);
    m_caption->setTextFormat(Qt::PlainText);
    auto* right = new QVBoxLayout;
    right->addWidget(m_picture);
    right->addWidget(m_caption);
    right->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right);

    m_openChosen = new QPushButton(lang.GetLangText("StartOpenChosen"));
    m_openChosen->setDefault(true);
    m_openChosen->setEnabled(false);
    connect(m_openChosen, &QPushButton::clicked, this, [this] {
        if (!selectedPath().isEmpty())
            choose(selectedPath());
    });
    auto* close = new QPushButton(lang.GetLangText("Exit"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_openChosen);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
    resize(720, 520);

    // The most recent score, or the first example, is chosen at once: Enter opens it. Its picture
    // is drawn once the window shows, so the window never waits for it.
    QListWidget* first = m_recent->count() > 0 ? m_recent : m_examples;
    if (first->count() > 0) {
        // The blocker keeps setCurrentRow from calling showPreview in the constructor, so the
        // button is enabled here by hand and the picture waits for the zero-delay timer.
        const QSignalBlocker block(first);
        first->setCurrentRow(0);
        first->setFocus();
        m_openChosen->setEnabled(true);
        QTimer::singleShot(0, this, [this, first] { showPreview(first->currentItem()); });
    } else {
        // With both lists empty, New takes the focus and the open-chosen button stays disabled.
        m_new->setFocus();
    }
}

QString FrmRecentDoc::selectedPath() const
{
    // The recent list is checked first; an item counts only when it is both current and selected,
    // which the other list loses when a selection moves.
    for (QListWidget* list : { m_recent, m_examples })
        if (QListWidgetItem* item = list->currentItem(); item && item->isSelected())
            return item->data(kPathRole).toString();
    return {};
}

void FrmRecentDoc::showPreview(QListWidgetItem* item)
{
    m_openChosen->setEnabled(item != nullptr);
    if (!item) {
        m_picture->clear();
        m_caption->clear();
        return;
    }
    const QString path = item->data(kPathRole).toString();
    // Each path calls the previewer at most once, under a wait cursor; later selections reuse the
    // cached result, and without a previewer value() gives a default ScorePreview.
    if (!m_previews.contains(path) && m_previewer) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_previews.insert(path, m_previewer(path));
        QApplication::restoreOverrideCursor();
    }
    const ScorePreview p = m_previews.value(path);
    m_previewed = path;
    // A null page image clears the picture; the caption puts the title, when there is one, on a
    // line above the path.
    m_picture->setPixmap(p.page.isNull() ? QPixmap() : QPixmap::fromImage(p.page));
    m_caption->setText((p.title.isEmpty() ? QString() : p.title + u'\n') + QDir::toNativeSeparators(path));
}

void FrmRecentDoc::choose(const QString& choice)
{
    // accept ends exec with the choice stored; Exit rejects and closing the window leaves m_choice
    // empty.
    m_choice = choice;
    accept();
}

QList<ExampleScore> findExampleScores(const QString& programFolder)
{
    QList<ExampleScore> out;
    // Only files matching *.txt directly in the examples folder, sorted by name, are read; those
    // whose scoreTextTitle is empty are left out, and a missing folder yields an empty list.
    const QDir dir(QDir(programFolder).filePath(QStringLiteral("examples")));
    for (const QFileInfo& fi : dir.entryInfoList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name)) {
        const QString title = scoreTextTitle(fi.absoluteFilePath());
        if (!title.isEmpty())
            out << ExampleScore { fi.absoluteFilePath(), title };
    }
    return out;
}

QString ShowRecentDocs(QWidget* parent, const QStringList& recentFiles, const QList<ExampleScore>& examples,
    const Language& lang, FrmRecentDoc::Previewer previewer)
{
    // The window lives on the stack for the modal exec, and its choice is read before it is
    // destroyed.
    FrmRecentDoc w(recentFiles, examples, lang, std::move(previewer), parent);
    w.exec();
    return w.choice();
}

} // namespace tunola
