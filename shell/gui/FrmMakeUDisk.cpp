/*
 * Dialog that copies the program onto a removable drive, backs up the drive's copy to a folder on
 * this computer, or restores that backup onto the drive. The drive list comes from the listDrives
 * callback and is polled once a second. Start runs the chosen copy on the GUI thread, and
 * callbacks in DriveCopyOptions report each file and the progress. m_running is shared by start(),
 * the copy's stop check and done(): closing the window clears it, so the copy stops.
 */
#include "shell/gui/FrmMakeUDisk.h"

#include "launcher/RemovableDrives.h"
#include "shell/core/AppPaths.h"
#include "shell/core/Language.h"
#include "shell/gui/LanguageForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tunola {

namespace {

    QLabel* captionLabel(const Language& lang, const QString& key)
    {
        auto* label = new QLabel(lang.GetLangText(key));
        setCaptionKey(label, key);
        label->setWordWrap(true);
        return label;
    }

    // The launcher goes to the top of the drive, where a user finds it; it is replaced when there.
    bool copyLauncher(const QString& programFolder, const QString& root)
    {
        const QString from = QDir(programFolder).filePath(QStringLiteral("TUNLDR"));
        const QString to = QDir(root).filePath(QStringLiteral("TUNLDR"));
        // Without a launcher in the program folder, Make copies nothing and fails.
        if (!QFileInfo(from).isFile())
            return false;
        // QFile::copy does not overwrite an existing file, so the old one is removed first.
        // exists() follows links and is false for a broken link, which isSymLink still catches.
        if (QFileInfo(to).isSymLink() || QFileInfo::exists(to))
            QFile::remove(to);
        return QFile::copy(from, to);
    }

} // namespace

FrmMakeUDisk::FrmMakeUDisk(QString programFolder, QString backupFolder, const Language& lang,
    std::function<QStringList()> listDrives, QWidget* parent)
    : QDialog(parent)
    , m_programFolder(std::move(programFolder))
    , m_backupFolder(std::move(backupFolder))
    , m_lang(lang)
    , m_listDrives(std::move(listDrives))
{
    setWindowTitle(lang.GetLangText("MakeUDisk"));
    m_operations = new QComboBox;
    for (const char* key : { "o_MakeUdisk", "o_BackupUdisk", "o_ReStoreUdisk" })
        m_operations->addItem(lang.GetLangText(key));
    m_drives = new QComboBox;
    m_drives->setMinimumWidth(320);
    m_bar = new QProgressBar;
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setAlignment(Qt::AlignCenter);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #0000ff; }"));
    m_status = new QLabel;
    m_start = new QPushButton(lang.GetLangText("StartMakeUDisk"));
    setCaptionKey(m_start, QStringLiteral("StartMakeUDisk"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionLabel(lang, QStringLiteral("MakeUDiskTips")));
    layout->addWidget(captionLabel(lang, QStringLiteral("SelMDOPT")));
    layout->addWidget(m_operations);
    layout->addWidget(captionLabel(lang, QStringLiteral("SelUDisk")));
    layout->addWidget(m_drives);
    layout->addWidget(m_start);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);

    connect(m_start, &QPushButton::clicked, this, [this] { start(); });
    // A drive plugged in while the window is open appears within a second.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &FrmMakeUDisk::refreshDrives);
    refreshDrives();
    m_timer->start();
    setStatus(lang.GetLangText("Ready"));
}

void FrmMakeUDisk::refreshDrives()
{
    // The shown drive stays selected across a refresh. With [D:, E:] and E: shown, losing D:
    // leaves E: at index 0. Losing E: selects the first drive, or index -1 when the list is empty.
    const QString shown = m_drives->currentText();
    const QStringList drives = m_listDrives ? m_listDrives() : QStringList();
    QStringList listed;
    for (int i = 0; i < m_drives->count(); ++i)
        listed << m_drives->itemText(i);
    // An unchanged list returns here, so the combo is not rebuilt every second.
    if (listed == drives)
        return;
    m_drives->clear();
    m_drives->addItems(drives);
    const int again = int(drives.indexOf(shown));
    m_drives->setCurrentIndex(again >= 0 ? again : (drives.isEmpty() ? -1 : 0));
}

void FrmMakeUDisk::setStatus(const QString& text)
{
    m_status->setText(text);
    // The copy runs on this thread: the text and the bar are painted before the next file.
    QCoreApplication::processEvents();
}

DriveCopyResult FrmMakeUDisk::start()
{
    const QString root = m_drives->currentText();
    // No drive listed gives Failure. The m_running check also refuses a second start during a
    // copy, whose processEvents calls still deliver clicks.
    if (root.isEmpty() || m_running)
        return DriveCopyResult::Failure;
    m_start->setEnabled(false);
    m_bar->setValue(0);
    setStatus(m_lang.GetLangText("DocPreparation"));
    m_running = true;

    DriveCopyOptions options;
    // The copy polls this between files; done() clears m_running to stop it.
    options.stopRequested = [this] { return !m_running; };
    options.copying = [this](const QString& file) {
        setStatus(m_lang.GetLangText("Copying") + QFileInfo(file).fileName());
    };
    options.progress
        = [this](qsizetype index, qsizetype count) { m_bar->setValue(driveCopyPercent(index, count)); };

    const QString driveCopy = QDir(root).filePath(QStringLiteral("TUNOLA"));
    DriveCopyResult result = DriveCopyResult::Failure;
    // The combo index is cast to DriveOperation, so the three items added in the constructor must
    // stay in the enum's order: Make, Backup, Restore.
    switch (DriveOperation(m_operations->currentIndex())) {
    case DriveOperation::Make:
        if (copyLauncher(m_programFolder, root))
            result = copyDriveFolder(m_programFolder, driveCopy, options);
        break;
    case DriveOperation::Backup:
        // Backup and Restore copy with skipExecutables set; only Make copies from the program
        // folder without it.
        options.skipExecutables = true;
        result = copyDriveFolder(driveCopy, m_backupFolder, options);
        break;
    case DriveOperation::Restore:
        options.skipExecutables = true;
        result = copyDriveFolder(m_backupFolder, driveCopy, options);
        break;
    }
    // Only a completed copy fills the bar; a stopped or failed one leaves it where it ended.
    if (result == DriveCopyResult::Completed)
        m_bar->setValue(100);
    m_running = false;
    setStatus(m_lang.GetLangText(driveCopyResultKey(result)));
    m_start->setEnabled(true);
    return result;
}

void FrmMakeUDisk::done(int result)
{
    // A copy under way stops before its next file.
    m_running = false;
    // Stopping the timer ends drive polling once the window closes.
    m_timer->stop();
    QDialog::done(result);
}

void showDriveMaker(QWidget* parent, const QString& programFolder, const Language& lang)
{
    // On this computer even when the program runs from the drive: a backup is a second copy.
    FrmMakeUDisk window(
        programFolder, driveBackupFolder(), lang, [] { return removableMountPoints(); }, parent);
    // exec() blocks until the window closes, and the window is destroyed on return.
    window.exec();
}

} // namespace tunola
