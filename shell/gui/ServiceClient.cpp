/*
 * Sends GET and form POST requests to the score service through one network manager, refusing any
 * URL or redirect for which isOnService is false. get() and post() build the request with
 * request() and hand the reply to watch(), which enforces a byte cap and an overall deadline and
 * turns the outcome into a single ServiceReply for the caller's callback. A URL refused before
 * sending goes through refuseLater(), so the callback still runs later from the event loop and
 * never inside get() or post(). m_pending counts callbacks not yet delivered.
 */
#include "shell/gui/ServiceClient.h"

#include "shell/core/ScoreService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace tunola {

ServiceClient::ServiceClient(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

ServiceClient::~ServiceClient()
{
    // The window is going: whoever asked is gone already, so a reply cut short here answers nobody.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) {
        // Disconnecting before abort() keeps the finished signal from reaching watch()'s handler,
        // so no callback runs and no reply is read.
        reply->disconnect();
        reply->abort();
    }
}

void ServiceClient::setLimits(qint64 maxBytes, int timeoutMs)
{
    // Handlers read the cap each time data arrives, so a new cap also binds replies already
    // running; the timeout only reaches requests made afterwards.
    m_maxBytes = maxBytes;
    m_timeoutMs = timeoutMs;
}

QNetworkRequest ServiceClient::request(const QUrl& url) const
{
    QNetworkRequest r(url);
    // Each redirect is looked at (watch()) before it is followed.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setTransferTimeout(m_timeoutMs);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tunola/%1").arg(TUNOLA_VERSION));
    return r;
}

void ServiceClient::refuseLater(const QString& key, Done done)
{
    ++m_pending;
    // The zero delay defers the answer to the event loop, and m_pending stays raised until it is
    // delivered.
    QTimer::singleShot(0, this, [this, key, done = std::move(done)] {
        --m_pending;
        ServiceReply r;
        r.errorKey = key;
        done(r);
    });
}

void ServiceClient::get(const QUrl& url, Done done)
{
    if (!isOnService(m_service, url))
        return refuseLater(QStringLiteral("Err_LinkOtherHost"), std::move(done));
    watch(m_network->get(request(url)), std::move(done));
}

void ServiceClient::post(const QUrl& url, const QByteArray& form, Done done)
{
    if (!isOnService(m_service, url))
        return refuseLater(QStringLiteral("Err_LinkOtherHost"), std::move(done));
    QNetworkRequest r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader,
        QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    watch(m_network->post(r, form), std::move(done));
}

void ServiceClient::watch(QNetworkReply* reply, Done done)
{
    ++m_pending;
    struct State {
        QByteArray body;
        QString refusal; // set when this side stopped the reply
    };
    auto state = std::make_shared<State>();
    // Only the first key is kept: if the deadline fires after the size check has already refused,
    // the reply still reports Err_ReplyTooLarge.
    const auto refuse = [reply, state](const QString& key) {
        if (state->refusal.isEmpty())
            state->refusal = key;
        reply->abort();
    };
    // The transfer timeout only measures silence; a server that trickles a byte now and then is
    // stopped by this one.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [refuse] { refuse(QStringLiteral("Err_ServiceTimeout")); });
    deadline->start(m_timeoutMs);

    connect(reply, &QNetworkReply::redirected, reply, [this, reply, refuse](const QUrl& to) {
        if (isOnService(m_service, to))
            Q_EMIT reply->redirectAllowed();
        else
            refuse(QStringLiteral("Err_RedirectOtherHost"));
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBytes)
            refuse(QStringLiteral("Err_ReplyTooLarge"));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply, state, refuse] {
        if (!state->refusal.isEmpty())
            return;
        // The read is limited to one byte past the cap: with a cap of 1000 and 990 bytes held, at
        // most 11 are read, so the body never exceeds cap + 1, and that one extra byte proves an
        // overflow.
        state->body += reply->read(m_maxBytes + 1 - state->body.size());
        // Counted as it arrives: a reply without a length, or with a false one, stops at the cap.
        if (state->body.size() > m_maxBytes)
            refuse(QStringLiteral("Err_ReplyTooLarge"));
    });
    // With this object as the context, the handler is dropped if the client goes first; the reply
    // is always deleted through deleteLater().
    connect(reply, &QNetworkReply::finished, this, [this, reply, state, done = std::move(done)] {
        reply->deleteLater();
        --m_pending;
        ServiceReply r;
        // Bytes still buffered when the reply finishes are collected under the same limit.
        if (state->refusal.isEmpty() && reply->error() == QNetworkReply::NoError)
            state->body += reply->read(m_maxBytes + 1 - state->body.size());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Checks run in order, so a refusal is reported ahead of an HTTP status or a network
        // error.
        if (!state->refusal.isEmpty()) {
            r.errorKey = state->refusal;
        } else if (state->body.size() > m_maxBytes) {
            r.errorKey = QStringLiteral("Err_ReplyTooLarge");
        } else if (reply->error() == QNetworkReply::OperationCanceledError
            || reply->error() == QNetworkReply::TimeoutError) {
            r.errorKey = QStringLiteral("Err_ServiceTimeout");
        } else if (status != 0 && (status < 200 || status > 299)) {
            r.errorKey = QStringLiteral("Err_ServiceFailed");
            r.detail = QStringLiteral("HTTP %1 %2")
                           .arg(status)
                           .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        } else if (reply->error() != QNetworkReply::NoError) {
            r.errorKey = QStringLiteral("Err_ServiceFailed");
            r.detail = reply->errorString();
        } else {
            r.ok = true;
            r.body = std::move(state->body);
        }
        done(r);
    });
}

} // namespace tunola
