/*
 * Separates a URL's credentials from its address and decides which headers may go to a given
 * target. of() moves the credentials into a header, and headersFor() compares the target with the
 * stored url, so changing url later also changes where they are sent.
 */
#include "core/http_client/HttpRequestOptions.h"

namespace velqor {

namespace {
const QByteArray authorizationHeader = QByteArrayLiteral("authorization");

int effectivePort(const QUrl& url) {
    const auto scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : 80);
}
}  // namespace

HttpRequestOptions HttpRequestOptions::of(const QUrl& url,
                                          const std::optional<QString>& userAgent) {
    HttpRequestOptions options;
    options.url = url.adjusted(QUrl::RemoveUserInfo);
    const QString userInfo = url.userInfo(QUrl::FullyEncoded);
    if (!userInfo.isEmpty()) {
        options.headers.append(
            {authorizationHeader, QByteArrayLiteral("Basic ") + userInfo.toUtf8().toBase64()});
    }
    if (userAgent) {
        options.headers.append({QByteArrayLiteral("User-Agent"), userAgent->toUtf8()});
    }
    return options;
}

bool HttpRequestOptions::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QList<QPair<QByteArray, QByteArray>> HttpRequestOptions::headersFor(const QUrl& target) const {
    // Compares with the first address, not the previous redirect, so a chain that returns to that
    // origin gets the authorisation header again.
    if (sameOrigin(url, target)) {
        return headers;
    }
    QList<QPair<QByteArray, QByteArray>> kept;
    for (const auto& header : headers) {
        if (header.first.compare(authorizationHeader, Qt::CaseInsensitive) != 0) {
            kept.append(header);
        }
    }
    return kept;
}

bool HttpRequestOptions::sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

}  // namespace velqor
