#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A print service of the test's own: a CUPS daemon on a socket in a private folder with one virtual
// PDF printer (cups-pdf), reached by pointing CUPS_SERVER at the socket. The machine's own print
// service, if any, is left alone.
namespace tunola::testing {

class PrivateCups {
public:
    static constexpr const char* printerName = "TunolaTestPDF";

    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the service runs; otherwise why it could not start (the tests skip with it).
    const QString& unavailable() const { return m_unavailable; }
    QString socket() const;
    // Where cups-pdf puts the jobs of the user running the tests.
    static QString outputFolder();
    // The PDF a job titled `title` became, waiting up to `seconds`; empty when none came.
    QString waitForOutput(const QString& title, int seconds) const;
    // How many jobs the printer has been given so far, and how many are not done yet.
    int jobCount() const;
    int pendingJobs() const;
    // The printer's recent log lines, for failure messages.
    QString log() const;

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;

    QTemporaryDir m_root;
    std::unique_ptr<QProcess> m_daemon;
    QString m_unavailable;
};

} // namespace tunola::testing
