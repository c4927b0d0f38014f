#include "shell/core/StartRequest.h"

namespace tunola {

StartRequest readStartRequest(const QString& commandLine)
{
    StartRequest request;
    const QString text = commandLine.trimmed();
    if (text.isEmpty())
        return request;
    // Set to Refused first, so each early return below refuses the text.
    request.kind = StartRequest::Kind::Refused;
    if (text.size() > kMaxStartRequestLength)
        return request;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            return request;
    const QString scheme = QStringLiteral("FSLFM://");
    if (text.startsWith(scheme, Qt::CaseInsensitive)) {
        request.kind = StartRequest::Kind::Link;
        request.value = text.mid(scheme.size()).trimmed();
        return request;
    }
    request.kind = StartRequest::Kind::Document;
    request.value = text;
    return request;
}

} // namespace tunola
