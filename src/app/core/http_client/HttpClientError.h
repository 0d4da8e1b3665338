#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "core/error/ConvertibleError.h"

namespace velqor {

// A failed request of the application's HTTP client: what went wrong, the
// message of the layer that failed (absent when it gave none) and the
// response status where a response came. Thrown by the client; as an
// AnyError it is of kind http (every kind, time-outs included: error
// reporting treats all of them as network errors) with the status as code
// and itself as origin.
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
        unknown,
    };

    explicit HttpClientError(Kind kind, std::optional<QString> message = std::nullopt,
                             std::optional<int> statusCode = std::nullopt);

    Kind kind() const { return kind_; }
    const std::optional<QString>& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }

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
};

}  // namespace velqor
