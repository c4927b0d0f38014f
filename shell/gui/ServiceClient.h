#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The editor's one way onto the network: requests to the score service, and only to it. Every
// reply is held to a size cap and a time limit, and a redirect is followed only while it stays on
// the service's host and port; what comes back is bytes for the caller to check, nothing more.
namespace tunola {

struct ServiceReply {
    bool ok = false;
    QByteArray body;
    QString errorKey; // language key of the refusal or failure
    QString detail; // the server's status or the network's own words, for the message
};

class ServiceClient : public QObject {
    Q_OBJECT
public:
    // Score texts are a few hundred kilobytes at most; a reply far over that is not a score.
    static constexpr qint64 kDefaultMaxBytes = 4 * 1024 * 1024;
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit ServiceClient(QObject* parent = nullptr);
    ~ServiceClient() override;

    void setService(const QUrl& service) { m_service = service; }
    const QUrl& service() const { return m_service; }
    void setLimits(qint64 maxBytes, int timeoutMs);

    using Done = std::function<void(const ServiceReply&)>;
    // `done` is called once, later, from the event loop (also for an address refused at once).
    void get(const QUrl& url, Done done);
    void post(const QUrl& url, const QByteArray& form, Done done);

    // Replies still running (tests and the window's end wait on it).
    int pending() const { return m_pending; }

private:
    QNetworkRequest request(const QUrl& url) const;
    void watch(QNetworkReply* reply, Done done);
    void refuseLater(const QString& key, Done done);

    QNetworkAccessManager* m_network;
    QUrl m_service;
    qint64 m_maxBytes = kDefaultMaxBytes;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_pending = 0;
};

} // namespace tunola
