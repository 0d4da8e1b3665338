/*
 * Builds the client's error values and their texts. The kind, message and status are fixed at
 * construction, while the response, network error and malformed-data mark are added to a copy
 * afterwards, so what() and toString() never show them. The with/as methods leave the original
 * untouched and can be chained on a temporary.
 */
#include "core/http_client/HttpClientError.h"

#include <exception>

namespace velqor {

namespace {
QString textOf(HttpClientError::Kind kind, const std::optional<QString>& message) {
    QString text = QStringLiteral("HttpClientError [%1]").arg(HttpClientError::kindName(kind));
    // Tests for presence, not content: an empty message still adds the colon.
    if (message) {
        text += QStringLiteral(": ") + *message;
    }
    return text;
}
}  // namespace

// The base class is initialised first, so textOf reads the message before message_ moves it away.
HttpClientError::HttpClientError(Kind kind, std::optional<QString> message,
                                 std::optional<int> statusCode)
    : std::runtime_error(textOf(kind, message).toStdString()),
      kind_(kind),
      message_(std::move(message)),
      statusCode_(statusCode) {}

HttpClientError HttpClientError::badResponse(HttpResponse response, QString message) {
    // The status is copied out before the response is moved on the next line.
    HttpClientError error(Kind::badResponse, std::move(message), response.statusCode);
    error.response_ = std::move(response);
    return error;
}

HttpClientError HttpClientError::withNetworkError(QNetworkReply::NetworkError networkError) const {
    HttpClientError error = *this;
    error.networkError_ = networkError;
    return error;
}

HttpClientError HttpClientError::asMalformedData() const {
    HttpClientError error = *this;
    error.malformedData_ = true;
    return error;
}

QString HttpClientError::kindName(Kind kind) {
    switch (kind) {
        case Kind::connectionTimeout:
            return QStringLiteral("connection timeout");
        case Kind::sendTimeout:
            return QStringLiteral("send timeout");
        case Kind::receiveTimeout:
            return QStringLiteral("receive timeout");
        case Kind::badCertificate:
            return QStringLiteral("bad certificate");
        case Kind::badResponse:
            return QStringLiteral("bad response");
        case Kind::cancel:
            return QStringLiteral("request cancelled");
        case Kind::connectionError:
            return QStringLiteral("connection error");
        case Kind::unsupportedRedirect:
            return QStringLiteral("unsupported redirect");
        case Kind::tooManyRedirects:
            return QStringLiteral("too many redirects");
        case Kind::bodyTooLarge:
            return QStringLiteral("body too large");
        // Shares the return below, which also serves a value outside the enumerators; with no
        // default label, a compiler can warn about a kind added later.
        case Kind::unknown:
            break;
    }
    return QStringLiteral("unknown");
}

bool HttpClientError::isFinal() const {
    return kind_ == Kind::unsupportedRedirect || kind_ == Kind::tooManyRedirects ||
           kind_ == Kind::bodyTooLarge;
}

QString HttpClientError::toString() const {
    return textOf(kind_, message_);
}

AnyError HttpClientError::toAnyError() const {
    AnyError error = AnyError::of(ErrorKind::http, toString());
    error.code = statusCode_;
    // Stores a copy typed as HttpClientError, so rethrowing the origin gives back the response and
    // network error too. The origin does not depend on this object's lifetime.
    error.origin = std::make_exception_ptr(*this);
    return error;
}

}  // namespace velqor
