/*
 * Checks and builds every web address the editor uses for the score service, without any network
 * code. parseServiceAddress turns the user's setting into an http/https URL that ends in "/".
 * loadServiceAddress and saveServiceAddress keep that setting in an INI file in the configuration
 * folder. isOnService and scoreLinkRequest judge each address to be fetched against the setting's
 * host and effective port. isScoreReply, scoreTextHeader and uploadForm handle the bytes exchanged
 * with the service. Failures come back as language keys for the caller to translate.
 */
#include "shell/core/ScoreService.h"

#include "store/PercentCodec.h"
#include "store/ScoreText.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QUrlQuery>

namespace tunola {

namespace {

    bool isWebScheme(const QUrl& url)
    {
        const QString scheme = url.scheme().toLower();
        return scheme == u"http" || scheme == u"https";
    }

    int effectivePort(const QUrl& url) { return url.port(url.scheme().toLower() == u"https" ? 443 : 80); }

    const QString kSettingsName = QStringLiteral("service.ini");
    const QString kAddressKey = QStringLiteral("ServiceAddress");

} // namespace

ServiceAddress parseServiceAddress(const QString& text)
{
    ServiceAddress result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return result;
    // StrictMode makes QUrl refuse invalid characters and percent sequences instead of repairing
    // them, so a mistyped setting fails isValid below.
    QUrl url(trimmed, QUrl::StrictMode);
    // "scores.example.org" alone is what people type: it means the web address.
    if (url.isValid() && url.scheme().isEmpty() && !trimmed.startsWith(u'/'))
        url = QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
        result.errorKey = QStringLiteral("Err_ServiceAddress");
        return result;
    }
    // A password in the setting would travel with every request and sit in a plain file; a query or
    // fragment would be lost on every page built from the address anyway.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        result.errorKey = QStringLiteral("Err_ServiceAddress");
        return result;
    }
    url.setScheme(url.scheme().toLower());
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    result.url = url;
    return result;
}

QString loadServiceAddress(const QString& configFolder)
{
    QSettings settings(QDir(configFolder).filePath(kSettingsName), QSettings::IniFormat);
    const QString text = settings.value(kAddressKey).toString();
    // Returns the trimmed text, not the normalised URL, and only when it still parses; a missing
    // file, a missing key or a refused value all give an empty string, which means no service.
    return parseServiceAddress(text).isSet() ? text.trimmed() : QString();
}

bool saveServiceAddress(const QString& configFolder, const QString& text)
{
    QSettings settings(QDir(configFolder).filePath(kSettingsName), QSettings::IniFormat);
    // The text is stored without parsing it; loadServiceAddress does the checking when it is read
    // back. sync() writes at once, so status() reports how that write went.
    settings.setValue(kAddressKey, text.trimmed());
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool isOnService(const QUrl& service, const QUrl& url)
{
    if (!service.isValid() || !url.isValid() || !isWebScheme(service) || !isWebScheme(url))
        return false;
    // Host names compare without letter case (QUrl has lowered them already); the port is the one
    // actually connected to, so "http://h" and "http://h:80" are the same service.
    return url.host() == service.host() && effectivePort(url) == effectivePort(service);
}

// QUrl::resolved follows the usual relative-reference rules: a relative page lands under the
// service's slash-ended path, while a full address in `page` replaces the service entirely.
QUrl servicePage(const QUrl& service, const QString& page) { return service.resolved(QUrl(page)); }

LinkRequest scoreLinkRequest(const QUrl& service, const QString& address, const QString& version)
{
    LinkRequest result;
    if (!service.isValid() || service.isEmpty()) {
        result.errorKey = QStringLiteral("Err_NoService");
        return result;
    }
    const QString text = address.trimmed();
    QUrl url = service.resolved(QUrl(text, QUrl::StrictMode));
    // Empty text has to be tested on its own, because an empty reference resolves to the service
    // address itself, which would pass the checks below.
    if (text.isEmpty() || !url.isValid() || !isWebScheme(url)) {
        result.errorKey = QStringLiteral("Err_LinkNotWeb");
        return result;
    }
    if (!isOnService(service, url)) {
        result.errorKey = QStringLiteral("Err_LinkOtherHost");
        return result;
    }
    // Only the path is searched, and without letter case: "lfshow.ASP" passes, while a query such
    // as "x.asp?f=LFshow.asp" does not.
    if (!url.path().contains(QStringLiteral("LFshow.asp"), Qt::CaseInsensitive)) {
        result.errorKey = QStringLiteral("Err_LinkNotScore");
        return result;
    }
    // User info and fragment are dropped, so they never reach the server.
    url.setUserInfo(QString());
    url.setFragment(QString());
    // Any Ver or UsrName already in the link is removed and then appended once:
    // "LFshow.asp?id=12&Ver=1" becomes "...?id=12&Ver=<version>&UsrName=".
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("Ver"));
    query.removeAllQueryItems(QStringLiteral("UsrName"));
    query.addQueryItem(QStringLiteral("Ver"), version);
    query.addQueryItem(QStringLiteral("UsrName"), QStringLiteral(""));
    url.setQuery(query);
    result.download = url;
    return result;
}

bool isScoreReply(const QByteArray& reply)
{
    // A NUL byte or invalid UTF-8 marks the reply as binary, so it is refused before the
    // score-text tests run.
    if (reply.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(reply);
    if (utf8.hasError())
        return false;
    return looksLikeScoreText(text) && text.contains(QStringLiteral("JIEPAI("));
}

QString scoreTextHeader(const QString& scoreText, const QString& tag)
{
    // Header pieces come first and pieces sit back to back, so a tag starts the text or follows ")=".
    const QString open = tag + u'(';
    qsizetype at = scoreText.startsWith(open) ? 0 : scoreText.indexOf(QStringLiteral(")=") + open);
    if (at < 0)
        return {};
    if (at > 0)
        at += 2;
    const qsizetype start = at + open.size();
    const qsizetype end = scoreText.indexOf(QStringLiteral(")="), start);
    // A tag that is never closed by ")=" gives an empty result, just as a missing tag does; the
    // raw piece is passed through percentDecode.
    return end < 0 ? QString() : percentDecode(scoreText.mid(start, end - start));
}

QByteArray uploadForm(const QString& title, const QString& copyright, const QString& scoreText)
{
    // Only the text before the first line break of any kind (CRLF, CR or LF) is kept: a title of
    // "A\r\nB" sends "A".
    const QString firstLine = title.section(QRegularExpression(QStringLiteral("\r\n|\r|\n")), 0, 0);
    const auto field = [](const char* name, const QString& value) {
        // QByteArray::toPercentEncoding encodes everything except unreserved characters, so an
        // '&', '=' or space inside a value cannot split the form's fields.
        return QByteArray(name) + '=' + value.toUtf8().toPercentEncoding();
    };
    return field("GP_Title", firstLine) + '&' + field("GP_copyright", copyright) + '&'
        + field("GP_data", scoreText);
}

} // namespace tunola
