#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

namespace velqor {

// The per-request part of an AppHttpClient request, made from the caller's
// URL and optional user agent:
//  - `url` is the URL without its user information: credentials never travel
//    in the address (nor reach the network layer's error texts);
//  - a URL with user information gives the header "authorization": "Basic "
//    and the Base64 of that user information as the URL writes it (user name,
//    colon and password, still percent-encoded);
//  - a given user agent gives the header "User-Agent", replacing the client's
//    default for this request.
struct HttpRequestOptions {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpRequestOptions of(const QUrl& url, const std::optional<QString>& userAgent = {});

    bool hasHeader(const QByteArray& name) const;
    // The headers for a request to `target`: the authorisation header only
    // while `target` has the origin (scheme, host, port) of `url`.
    QList<QPair<QByteArray, QByteArray>> headersFor(const QUrl& target) const;

    // Scheme, host and port (the scheme's default port when none is written).
    static bool sameOrigin(const QUrl& a, const QUrl& b);
};

}  // namespace velqor
