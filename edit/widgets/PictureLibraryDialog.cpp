/*
 * Lists the library folder's pictures by category: the first category row is the folder itself,
 * and each later row is one of its subfolders, whose names m_subfolders keeps in the same order.
 * Choosing a category refills the thumbnail list, and choosing a thumbnail refills the preview.
 * "AddPic2Doc" or a double click passes the chosen file, its stored name and the spin box size to
 * the Insert callback. "LoadPic" copies an outside file into the current category and refreshes
 * the list.
 */
#include "edit/widgets/PictureLibraryDialog.h"

#include "render/PictureAccess.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace tunola {

namespace {
    // Name filters for the thumbnail list; without QDir::CaseSensitive they also match upper-case
    // extensions such as ".PNG".
    const QStringList kPatterns { QStringLiteral("*.wmf"), QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
        QStringLiteral("*.gif"), QStringLiteral("*.png") };
    constexpr int kThumb = 72;

    // A file that does not load gives a null pixmap, so its item shows only its name. The picture
    // is scaled to fit keeping its shape and is centred on a transparent square: a 144 by 72 image
    // with side 72 becomes 72 by 36, drawn at (0, 18).
    QPixmap thumbnail(const QString& file, int side)
    {
        // The library folder is the user's, but a FIFO or a huge file in it must not stall the list.
        QImage img = loadPictureFile(file);
        if (img.isNull())
            return {};
        img = img.scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Every thumbnail is square, so the names under them stay on one line.
        QPixmap square(side, side);
        square.fill(Qt::transparent);
        QPainter p(&square);
        p.drawImage(QPoint((side - img.width()) / 2, (side - img.height()) / 2), img);
        return square;
    }
} // namespace

PictureLibraryDialog::PictureLibraryDialog(
    const QString& libraryFolder, int sidePixels, Insert insert, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_folder(libraryFolder)
    , m_insert(std::move(insert))
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("Gallery"));
    setWindowTitle(m_tr(QStringLiteral("Gallery")));
    auto* column = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    QMenu* operation = menus->addMenu(m_tr(QStringLiteral("Operation")));
    operation->addAction(m_tr(QStringLiteral("LoadPic")), this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, m_tr(QStringLiteral("Msg_Open")), QString(),
            QStringLiteral("(*.wmf *.bmp *.gif *.jpg *.png);;* (*)"));
        if (!file.isEmpty())
            copyIntoCategory(file);
    });
    operation->addAction(m_tr(QStringLiteral("OpenDir")), this,
        [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder)); });
    column->setMenuBar(menus);

    auto* row = new QHBoxLayout;
    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("categories"));
    m_categories->setMaximumWidth(160);
    row->addWidget(m_categories);
    m_pictures = new QListWidget(this);
    m_pictures->setObjectName(QStringLiteral("pictures"));
    m_pictures->setViewMode(QListView::IconMode);
    m_pictures->setIconSize(QSize(kThumb, kThumb));
    // Each grid cell is wider and taller than the thumbnail to leave room for the name under it.
    m_pictures->setGridSize(QSize(kThumb + 28, kThumb + 30));
    m_pictures->setResizeMode(QListView::Adjust);
    m_pictures->setMovement(QListView::Static);
    m_pictures->setMinimumSize(360, 260);
    row->addWidget(m_pictures, 1);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedSize(160, 160);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("background: white; border: 1px solid #c8c8c8"));
    row->addWidget(m_preview, 0, Qt::AlignTop);
    column->addLayout(row, 1);

    auto* bottom = new QHBoxLayout;
    auto* form = new QFormLayout;
    m_size = new QSpinBox(this);
    m_size->setRange(4, 2000);
    m_size->setValue(sidePixels);
    form->addRow(m_tr(QStringLiteral("PicSize")), m_size);
    bottom->addLayout(form);
    bottom->addStretch(1);
    auto* add = new QPushButton(m_tr(QStringLiteral("AddPic2Doc")), this);
    add->setObjectName(QStringLiteral("AddPic2Doc"));
    add->setDefault(true);
    auto* exit = new QPushButton(m_tr(QStringLiteral("Exit")), this);
    exit->setAutoDefault(false);
    bottom->addWidget(add);
    bottom->addWidget(exit);
    column->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &PictureLibraryDialog::addChosen);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    // These connections are made before fillCategories, so that its choice of the first row can
    // fill the picture list.
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] { fillPictures(); });
    connect(m_pictures, &QListWidget::currentItemChanged, this, [this] { showPreview(); });
    connect(m_pictures, &QListWidget::itemDoubleClicked, this, [this] { addChosen(); });
    fillCategories();
}

void PictureLibraryDialog::fillCategories()
{
    m_subfolders.clear();
    m_categories->clear();
    m_categories->addItem(m_tr(QStringLiteral("Cap_General")));
    const QDir dir(m_folder);
    // Only subfolders are listed, sorted by name; "." and ".." are skipped, so they never become
    // categories.
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        m_subfolders << sub;
        // A folder named after a language key shows that key's text.
        const QString shown = m_tr(sub);
        m_categories->addItem(shown.isEmpty() ? sub : shown);
    }
    m_categories->setCurrentRow(0);
}

QString PictureLibraryDialog::categoryFolder() const
{
    const int row = m_categories->currentRow();
    // Row 0 is the general category and -1 means no row; both map to the library folder. Row 2
    // maps to m_subfolders[1].
    return row <= 0 ? m_folder : m_folder + u'/' + m_subfolders.value(row - 1);
}

void PictureLibraryDialog::fillPictures()
{
    m_pictures->clear();
    m_preview->clear();
    const QDir dir(categoryFolder());
    // Each item keeps its full path under Qt::UserRole, which showPreview, chosenName and
    // addChosen read back. The caption drops the extension and the tooltip keeps it.
    for (const QFileInfo& f : dir.entryInfoList(kPatterns, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        auto* item
            = new QListWidgetItem(QIcon(thumbnail(f.filePath(), kThumb)), f.completeBaseName(), m_pictures);
        item->setData(Qt::UserRole, f.filePath());
        item->setToolTip(f.fileName());
    }
}

void PictureLibraryDialog::showPreview()
{
    QListWidgetItem* item = m_pictures->currentItem();
    if (!item) {
        m_preview->clear();
        return;
    }
    // The preview comes from the same thumbnail routine at the label's width minus 8, which is 152
    // pixels for the fixed 160-pixel label.
    const QPixmap p = thumbnail(item->data(Qt::UserRole).toString(), m_preview->width() - 8);
    m_preview->setPixmap(p);
}

QString PictureLibraryDialog::chosenName() const
{
    QListWidgetItem* item = m_pictures->currentItem();
    if (!item)
        return {};
    const QString name = QFileInfo(item->data(Qt::UserRole).toString()).fileName();
    const int row = m_categories->currentRow();
    // Stored names join subfolder and file with a backslash, unlike the slash in categoryFolder.
    // For example, "a.png" in subfolder "Birds" is stored as "Birds\a.png", and in the general
    // category as "a.png".
    return row <= 0 ? name : m_subfolders.value(row - 1) + u'\\' + name;
}

void PictureLibraryDialog::addChosen()
{
    QListWidgetItem* item = m_pictures->currentItem();
    // Nothing happens without a chosen picture or without a callback.
    if (!item || !m_insert)
        return;
    m_insert(item->data(Qt::UserRole).toString(), chosenName(), m_size->value());
}

bool PictureLibraryDialog::copyIntoCategory(const QString& file)
{
    const QString target = categoryFolder() + u'/' + QFileInfo(file).fileName();
    // When the chosen file already is the target, returning here keeps the remove below from
    // deleting the very picture being loaded.
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    // QFile::copy does not overwrite an existing file, so a picture of the same name is removed
    // first.
    QFile::remove(target);
    const bool ok = QFile::copy(file, target);
    // The list is refilled whether or not the copy worked, which also clears the preview.
    fillPictures();
    return ok;
}

} // namespace tunola
