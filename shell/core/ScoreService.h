#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The score service on the web: its address is the user's setting (empty: no service), and every
// address the editor fetches or opens for it is built or checked here, without any network code, so
// that the rules can be tested on their own. Failures are language keys.
namespace tunola {

// The setting as the user typed it: empty, or an http/https address with a host. Anything else
// (another scheme, a user name or password in it, a query) is refused with `errorKey`.
struct ServiceAddress {
    QUrl url; // empty when no service is set; otherwise ends in "/" so pages resolve under it
    QString errorKey; // why the text was refused
    bool isSet() const { return !url.isEmpty(); }
};
ServiceAddress parseServiceAddress(const QString& text);

// The setting's file in the configuration folder ("service.ini"); an unreadable or refused
// address reads as no service.
QString loadServiceAddress(const QString& configFolder);
bool saveServiceAddress(const QString& configFolder, const QString& text);

// Whether `url` may be fetched for `service`: http or https, and the same host and port.
bool isOnService(const QUrl& service, const QUrl& url);

// A page of the service ("lflist2.asp", "lfupload.asp").
QUrl servicePage(const QUrl& service, const QString& page);

// What a web link ("FSLFM://" and the text after it) asks for.
struct LinkRequest {
    QUrl download; // the address to fetch the score from
    QString errorKey; // refused: not http(s), another host, not a score link
};
// `address` is the text after "FSLFM://": a whole address (it must be on the service) or one
// relative to the service ("LFshow.asp?id=12"). Only score links ("LFshow.asp", any case) are
// fetched; the program version and an empty user name go along as the service expects.
LinkRequest scoreLinkRequest(const QUrl& service, const QString& address, const QString& version);

// A reply that may open as a score: a score text carrying a time signature (JIEPAI).
bool isScoreReply(const QByteArray& reply);

// A header piece of a score text (NAME, COPYRIGHT), decoded; empty when absent.
QString scoreTextHeader(const QString& scoreText, const QString& tag);

// The upload form: GP_Title (the title's first line), GP_copyright and GP_data (the score text),
// form-encoded in UTF-8.
QByteArray uploadForm(const QString& title, const QString& copyright, const QString& scoreText);

} // namespace tunola
