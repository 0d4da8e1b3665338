/*
 * Names each kind exactly as its enumerator is spelled, unlike the spaced words of
 * HttpClientError::kindName, so the two texts are not interchangeable.
 */
#include "core/http_client/HttpErrorKind.h"

namespace velqor {

QString httpErrorKindName(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::connectionTimeout:
            return QStringLiteral("connectionTimeout");
        case HttpErrorKind::sendTimeout:
            return QStringLiteral("sendTimeout");
        case HttpErrorKind::receiveTimeout:
            return QStringLiteral("receiveTimeout");
        case HttpErrorKind::badCertificate:
            return QStringLiteral("badCertificate");
        case HttpErrorKind::badResponse:
            return QStringLiteral("badResponse");
        case HttpErrorKind::cancel:
            return QStringLiteral("cancel");
        case HttpErrorKind::connectionError:
            return QStringLiteral("connectionError");
        // Falls to the return below, which also covers values outside the enumerators.
        case HttpErrorKind::unknown:
            break;
    }
    return QStringLiteral("unknown");
}

}  // namespace velqor
