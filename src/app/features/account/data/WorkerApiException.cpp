/*
 * Turns a failed account-service call into one text form, built once at construction for what()
 * and again from the kept message and status by toString(), which toAnyError() uses.
 */
#include "features/account/data/WorkerApiException.h"

namespace velqor {

namespace {
QString workerApiText(const QString& message, std::optional<int> statusCode) {
    return QStringLiteral("WorkerApiException(%1): %2")
        .arg(statusCode ? QString::number(*statusCode) : QStringLiteral("null"), message);
}
}  // namespace

// The base class is initialised before the members, so the text is built while `message` is still
// intact, before the move into message_.
WorkerApiException::WorkerApiException(QString message, std::optional<int> statusCode)
    : std::runtime_error(workerApiText(message, statusCode).toStdString()),
      message_(std::move(message)),
      statusCode_(statusCode) {}

QString WorkerApiException::toString() const {
    return workerApiText(message_, statusCode_);
}

AnyError WorkerApiException::toAnyError() const {
    AnyError error = AnyError::of(ErrorKind::accountApi, toString());
    error.code = statusCode_;
    return error;
}

}  // namespace velqor
