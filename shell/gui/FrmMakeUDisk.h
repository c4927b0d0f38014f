#pragma once

#include "shell/core/DriveCopy.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The portable-drive maker (File > "MakeUDisk"): copies the program with its launcher onto a removable
// drive, or backs the drive's copy up to this computer and restores it. Copies run on the window's
// thread and let it repaint between files; closing the window stops a copy before its next file.
namespace tunola {

class Language;

enum class DriveOperation { Make, Backup, Restore };

class FrmMakeUDisk : public QDialog {
    Q_OBJECT
public:
    // `backupFolder` is where a drive's copy is backed up on this computer; `listDrives` gives the
    // mount points of the removable drives (asked again every second).
    FrmMakeUDisk(QString programFolder, QString backupFolder, const Language& lang,
        std::function<QStringList()> listDrives, QWidget* parent = nullptr);

    // The drive list anew; the drive shown before stays shown while it is listed.
    void refreshDrives();
    // "StartMakeUDisk": runs the chosen operation on the shown drive.
    DriveCopyResult start();

    QComboBox* operations() const { return m_operations; }
    QComboBox* drives() const { return m_drives; }
    QProgressBar* bar() const { return m_bar; }
    QLabel* status() const { return m_status; }
    QPushButton* startButton() const { return m_start; }
    bool running() const { return m_running; }

    void done(int result) override;

private:
    void setStatus(const QString& text);

    QString m_programFolder;
    QString m_backupFolder;
    const Language& m_lang;
    std::function<QStringList()> m_listDrives;
    QComboBox* m_operations;
    QComboBox* m_drives;
    QProgressBar* m_bar;
    QLabel* m_status;
    QPushButton* m_start;
    QTimer* m_timer;
    bool m_running = false;
};

// File > "MakeUDisk": the window over the machine's removable drives, backing up to the user's data
// folder.
void showDriveMaker(QWidget* parent, const QString& programFolder, const Language& lang);

} // namespace tunola
