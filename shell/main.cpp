#include "shell/cli/Cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The editor is a program of its own beside this one (see EditorMain.cpp), and so is printing, which
// needs the same widget and printing libraries: it takes over this process with the same arguments.
int runEditor(char* argv[])
{
    // No application object exists yet to say where the program lies.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QByteArray editor
        = QFile::encodeName(QDir(programFolder).filePath(QStringLiteral("tunola-editor")));
    ::execv(editor.constData(), argv);
    std::fprintf(
        stderr, "tunola: the editor cannot start: %s: %s\n", editor.constData(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (tunola::cli::wantsCommandLine(args) && !args.contains(QStringLiteral("--print")))
        return tunola::cli::runProcess(argc, argv, {});
    return runEditor(argv);
}
