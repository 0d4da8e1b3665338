#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "core/error/ConvertibleError.h"

namespace velqor {

// The failure of an account-service call: the text shown to the user (the
// service's error text, else a fixed text per call) and the HTTP status,
// absent when no HTTP answer came back (time-out, connection failure, an
// answer that did not decode). The absence of a status is what sign-in
// treats as worth retrying. As an AnyError: kind accountApi, the status as
// code, the text form as text.
class WorkerApiException : public std::runtime_error, public ConvertibleError {
  public:
    WorkerApiException(QString message, std::optional<int> statusCode);

    const QString& message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }

    // "WorkerApiException(<status, or null>): <message>".
    QString toString() const;
    AnyError toAnyError() const override;

  private:
    QString message_;
    std::optional<int> statusCode_;
};

}  // namespace velqor
