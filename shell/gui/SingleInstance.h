#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One editor per user: the first start listens on a per-user local socket; a later start hands its
// command line over and ends, and the running editor opens the file in a new tab.
namespace tunola {

// The socket name: fixed text plus the user id, so that users of one machine never meet.
QString singleInstanceName(const QString& suffix = QString());

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = singleInstanceName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `commandLine` to a running instance; true when one took it (this start then ends).
    bool handOver(const QString& commandLine, int timeoutMs = 1500) const;
    // Starts listening; a stale socket left by a crashed run is removed first.
    bool listen();
    const QString& name() const { return m_name; }

Q_SIGNALS:
    // A later start's command line (possibly empty: it only wants the window in front).
    void commandLineReceived(const QString& commandLine);

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace tunola
