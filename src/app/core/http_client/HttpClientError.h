#pragma once

#include <QNetworkReply>
#include <QString>
#include <optional>
#include <stdexcept>

#include "core/error/ConvertibleError.h"
#include "core/http_client/HttpResponse.h"

namespace velqor {

// A failed request of the application's HTTP client: what went wrong, the
// message of the layer that failed (absent when it gave none) and the
// response status where a response came. Thrown by the client; as an
// AnyError it is of kind http (every kind, time-outs included: error
// reporting treats all of them as network errors) with the status as code
// and itself as origin.
//
// Beside the kind it keeps what caused it: the server's answer for a bad
// response, the network layer's error code, and whether the answer could
// not be read (malformed data, never retried). Its texts never hold a URL's user
// information: the client takes it out of every address it sends.
class HttpClientError : public std::runtime_error, public ConvertibleError {
  public:
    enum class Kind {
        connectionTimeout,
        sendTimeout,
        receiveTimeout,
        badCertificate,
        badResponse,  // a status outside 200 to 299, or a response the client refused
        cancel,
        connectionError,
        // The answers below cannot succeed when asked again: never retried.
        unsupportedRedirect,  // a redirect to an address that is no web address
        tooManyRedirects,     // more redirects in a row than the client follows
        bodyTooLarge,         // a body (or its announced length) over the request's limit
        unknown,
    };

    explicit HttpClientError(Kind kind, std::optional<QString> message = std::nullopt,
                             std::optional<int> statusCode = std::nullopt);

    // A bad response carrying the server's answer; the status is its status.
    static HttpClientError badResponse(HttpResponse response, QString message);

    Kind kind() const { return kind_; }
    const std::optional<QString>& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }
    // The server's answer, for a bad response made by badResponse().
    const std::optional<HttpResponse>& response() const { return response_; }
    // The network layer's error code; NoError when it did not fail.
    QNetworkReply::NetworkError networkError() const { return networkError_; }
    // Whether the answer could not be read: a body that did not decode (as
    // JSON or from its content coding), or headers past what the client
    // reads.
    bool isMalformedData() const { return malformedData_; }
    // Whether asking again cannot help: a redirect the client refuses, or a
    // body over its limit.
    bool isFinal() const;

    HttpClientError withNetworkError(QNetworkReply::NetworkError error) const;
    HttpClientError asMalformedData() const;

    // "connection timeout", "bad response", ...
    static QString kindName(Kind kind);
    // "HttpClientError [<kind name>]: <message>" (without ": <message>" when
    // there is none).
    QString toString() const;
    AnyError toAnyError() const override;

  private:
    Kind kind_;
    std::optional<QString> message_;
    std::optional<int> statusCode_;
    std::optional<HttpResponse> response_;
    QNetworkReply::NetworkError networkError_ = QNetworkReply::NoError;
    bool malformedData_ = false;
};

}  // namespace velqor
