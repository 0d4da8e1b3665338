#pragma once

#include <QNetworkReply>
#include <QString>
#include <optional>

#include "core/error/AnyError.h"
#include "core/http_client/HttpErrorKind.h"
#include "core/http_client/HttpResponse.h"

namespace velqor {

// The failure of an AppHttpClient request: its kind, a message and what
// caused it. The message never contains a URL's user information.
struct HttpError {
    HttpErrorKind kind = HttpErrorKind::unknown;
    QString message;
    // The server's answer, for badResponse.
    std::optional<HttpResponse> response;
    // The network layer's own error code, NoError when it did not fail.
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    // The body did not decode (a malformed-data error): never retried.
    bool malformedData = false;

    static HttpError of(HttpErrorKind kind, QString message,
                        QNetworkReply::NetworkError networkError = QNetworkReply::NoError) {
        HttpError error;
        error.kind = kind;
        error.message = std::move(message);
        error.networkError = networkError;
        return error;
    }

    std::optional<int> statusCode() const {
        return response ? std::optional<int>(response->statusCode) : std::nullopt;
    }

    // The error as an AnyError of kind http, with the status as its code and
    // an HttpException as its origin (rethrow it to read this value back).
    AnyError toAnyError() const;

    friend bool operator==(const HttpError& a, const HttpError& b) {
        return a.kind == b.kind && a.message == b.message && a.statusCode() == b.statusCode() &&
               a.networkError == b.networkError && a.malformedData == b.malformedData;
    }
};

}  // namespace velqor
