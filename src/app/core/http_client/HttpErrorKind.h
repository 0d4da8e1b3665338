#pragma once

#include <QString>

namespace velqor {

// What went wrong with an HTTP request, as callers branch on it (failure
// texts: "Connection timeout", "Bad certificate", "Bad response", ...).
enum class HttpErrorKind {
    connectionTimeout,  // no connection within the time-out
    sendTimeout,        // the request could not be sent within the time-out
    receiveTimeout,     // no response data within the time-out
    badCertificate,     // the TLS handshake or the server's certificate failed
    badResponse,        // a status outside 200 to 299 (the response is kept)
    cancel,             // the caller's cancellation token stopped it
    connectionError,    // refused, unreachable, closed, proxy failures
    unknown,            // anything else (malformed data, file errors, ...)
};

// "connectionTimeout", "badResponse", ...
QString httpErrorKindName(HttpErrorKind kind);

}  // namespace velqor
