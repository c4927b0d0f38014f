// TUNLDR, the launcher at the top of a portable drive: starts the copy of the editor in the drive's
// "TUNOLA" folder and ends, without a window of its own. It reads no arguments and always ends with 0.

#include "launcher/Launcher.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <cstdio>

namespace {

// A message box only where someone can see it: with a display, and not under the offscreen platform
// that tests and scripts use (the box would wait for a click nobody can give).
bool canShowWindow()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    const tunola::EditorSearch search = tunola::findEditor(tunola::launcherMountPoints(
        qEnvironmentVariable("TUNLDR_MOUNTS"), qEnvironmentVariableIsSet("TUNLDR_MOUNTS")));
    QString message;
    if (!search.program.isEmpty()) {
        // No shell between: the path is started as it is, whatever characters the drive's name has.
        if (QProcess::startDetached(search.program, {}, QFileInfo(search.program).absolutePath()))
            return 0;
        message = QStringLiteral("%1 无法启动。(%1 could not be started.)").arg(search.program);
    } else {
        message = tunola::launcherMessage(search);
    }
    std::fprintf(stderr, "TUNLDR: %s\n", message.toLocal8Bit().constData());
    if (canShowWindow()) {
        QApplication app(argc, argv);
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), message, QMessageBox::Ok);
        box.exec();
    }
    return 0;
}
