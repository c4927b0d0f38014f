/*
 * Runs a CUPS daemon of its own for the print tests and adds one PDF printer to it. The daemon
 * lives in a temporary folder under /tmp, with its own configuration, spool, logs and socket. The
 * constructor checks each precondition in turn; on the first failure it stores a reason in
 * m_unavailable and stops, leaving the rest unset, and tests read that reason to skip. Once the
 * socket is open, CUPS_SERVER is set for this process and for child processes started afterwards;
 * the destructor removes it and stops the daemon. Jobs are then followed through lpstat and
 * through the PDF files that appear in the output folder.
 */
#include "PrivateCups_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace tunola::testing {

namespace {

    // If any of these, or lpstat, is missing, the service is marked unavailable.
    const QString kDaemon = QStringLiteral("/usr/sbin/cupsd");
    const QString kAdmin = QStringLiteral("/usr/sbin/lpadmin");
    const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
    const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");

    bool writeFile(const QString& path, const QString& text)
    {
        QFile f(path);
        // True only when the file opened and truncated and the write did not fail.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
    }

} // namespace

// QTemporaryDir replaces XXXXXX with a unique name and removes the folder along with the object.
PrivateCups::PrivateCups()
    : m_root(QStringLiteral("/tmp/tunola-cups-XXXXXX"))
{
    for (const QString& f : { kDaemon, kAdmin, kBackend, kPpd, QStringLiteral("/usr/bin/lpstat") }) {
        if (!QFileInfo::exists(f)) {
            m_unavailable = QStringLiteral("CUPS with its PDF printer is not installed (no %1; scripts/setup "
                                           "installs cups and printer-driver-cups-pdf)")
                                .arg(f);
            return;
        }
    }
    if (::geteuid() != 0) {
        m_unavailable = QStringLiteral("a private print service needs root: the PDF printer's backend only "
                                       "runs under a daemon started by root");
        return;
    }
    // The lp account's ids are needed for the chown below and match User lp in cups-files.conf.
    const passwd* lp = ::getpwnam("lp");
    if (!lp || !m_root.isValid()) {
        m_unavailable = QStringLiteral("no user lp or no private folder for the print service");
        return;
    }
    // The filters run as lp: they must reach the spool and write their temporary files.
    const QDir root(m_root.path());
    // Mode 0755: others, lp included, can enter and read the root folder but cannot write to it.
    QFile::setPermissions(root.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : { "spool", "cache", "state", "log", "tmp", "ppd" })
        root.mkpath(QString::fromLatin1(sub));
    const QByteArray tmp = QFile::encodeName(root.filePath(QStringLiteral("tmp")));
    // Only tmp is handed to lp, which writes the filters' temporary files there.
    if (::chown(tmp.constData(), lp->pw_uid, lp->pw_gid) != 0) {
        m_unavailable = QStringLiteral("cannot hand the print service's temporary folder to lp");
        return;
    }
    const QString conf = root.filePath(QStringLiteral("cupsd.conf"));
    const QString files = root.filePath(QStringLiteral("cups-files.conf"));
    // Only the socket: no network port, no browsing, nothing shared.
    writeFile(conf,
        QStringLiteral("Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(socket()));
    // Every path the daemon writes is under the root. ServerBin and DataDir point at the installed
    // programs and data.
    writeFile(files,
        QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                       "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                       "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                       "User lp\nGroup lp\nSystemGroup root\nFileDevice No\n")
            .arg(root.path()));

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so QProcess owns it and can stop it. -c and -s give the
    // two files written above.
    m_daemon->start(
        kDaemon, { QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files });
    if (!m_daemon->waitForStarted(5000)) {
        m_unavailable = QStringLiteral("cupsd did not start: ") + m_daemon->errorString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 10 s and stops early if the daemon exits. The socket appearing
    // means the daemon is ready.
    while (!QFileInfo::exists(socket()) && m_daemon->state() == QProcess::Running && clock.elapsed() < 10000)
        QThread::msleep(50);
    if (!QFileInfo::exists(socket())) {
        m_unavailable = QStringLiteral("cupsd did not open its socket: ")
            + QString::fromLocal8Bit(m_daemon->readAll()).trimmed() + u' ' + log();
        return;
    }
    // From here on, CUPS clients in this process, and programs it starts, go to this daemon.
    qputenv("CUPS_SERVER", QFile::encodeName(socket()));
    QString out;
    // -E enables the printer and lets it accept jobs, and cups-pdf:/ selects the PDF backend as
    // its device. lpadmin's output becomes the reason on failure.
    if (!run(kAdmin,
            { QStringLiteral("-h"), socket(), QStringLiteral("-p"), QString::fromLatin1(printerName),
                QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-E"),
                QStringLiteral("-P"), kPpd },
            &out)) {
        m_unavailable = QStringLiteral("the PDF printer could not be added: ") + out;
        return;
    }
}

PrivateCups::~PrivateCups()
{
    // Removed first, so nothing started later tries the socket that is closing.
    qunsetenv("CUPS_SERVER");
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        // Asks the daemon to stop and waits 5 s, then kills it and waits 2 s more.
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(5000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(2000);
        }
    }
}

QString PrivateCups::socket() const { return QDir(m_root.path()).filePath(QStringLiteral("cups.sock")); }

QString PrivateCups::outputFolder()
{
    // The effective user's home from the password database, falling back to Qt's home path when
    // there is no entry.
    const passwd* me = ::getpwuid(::geteuid());
    return QDir(me ? QString::fromLocal8Bit(me->pw_dir) : QDir::homePath()).filePath(QStringLiteral("PDF"));
}

bool PrivateCups::run(const QString& program, const QStringList& args, QString* output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // True only for a normal exit with code 0 within 30 s. output is filled either way, so a
    // failure's messages can be reported.
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

int PrivateCups::jobCount() const
{
    QString out;
    if (!run(QStringLiteral("/usr/bin/lpstat"),
            { QStringLiteral("-h"), socket(), QStringLiteral("-W"), QStringLiteral("all"),
                QStringLiteral("-o"), QString::fromLatin1(printerName) },
            &out))
        return -1;
    // lpstat -o prints one line per job, and -W all includes completed jobs, so the count only
    // grows. Returns -1 when lpstat fails.
    return int(out.split(u'\n', Qt::SkipEmptyParts).size());
}

int PrivateCups::pendingJobs() const
{
    QString out;
    if (!run(QStringLiteral("/usr/bin/lpstat"),
            { QStringLiteral("-h"), socket(), QStringLiteral("-W"), QStringLiteral("not-completed"),
                QStringLiteral("-o"), QString::fromLatin1(printerName) },
            &out))
        return -1;
    // not-completed counts only jobs still queued or printing.
    return int(out.split(u'\n', Qt::SkipEmptyParts).size());
}

QString PrivateCups::waitForOutput(const QString& title, int seconds) const
{
    const QDir folder(outputFolder());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        // cups-pdf writes the file while the job runs: it is whole once the job is done.
        const QFileInfoList found = folder.entryInfoList({ title + QStringLiteral("*.pdf") }, QDir::Files);
        // pendingJobs() returns -1 when lpstat fails, which also keeps the loop waiting.
        if (!found.isEmpty() && found.first().size() > 0 && pendingJobs() == 0)
            return found.first().absoluteFilePath();
        QThread::msleep(300);
    }
    // Empty once the time is up.
    return {};
}

QString PrivateCups::log() const
{
    QFile f(QDir(m_root.path()).filePath(QStringLiteral("log/error_log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join(u'\n');
}

} // namespace tunola::testing
