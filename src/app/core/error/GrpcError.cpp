/*
 * Maps gRPC status numbers to names and packs a failed call into an AnyError.
 */
#include "core/error/GrpcError.h"

#include <array>
#include <exception>

namespace velqor {

namespace {
// Indexed by status number, so the order must follow GrpcStatusCode: entry 14 is UNAVAILABLE.
constexpr std::array<const char*, 17> kCodeNames = {
    "OK",
    "CANCELLED",
    "UNKNOWN",
    "INVALID_ARGUMENT",
    "DEADLINE_EXCEEDED",
    "NOT_FOUND",
    "ALREADY_EXISTS",
    "PERMISSION_DENIED",
    "RESOURCE_EXHAUSTED",
    "FAILED_PRECONDITION",
    "ABORTED",
    "OUT_OF_RANGE",
    "UNIMPLEMENTED",
    "INTERNAL",
    "UNAVAILABLE",
    "DATA_LOSS",
    "UNAUTHENTICATED",
};
}  // namespace

GrpcError GrpcError::fromCode(int code, QString message) {
    // Checked before the cast: 16 stays unauthenticated, while 17 and -1 become unknown.
    const bool known = code >= 0 && code < static_cast<int>(kCodeNames.size());
    return GrpcError{known ? static_cast<GrpcStatusCode>(code) : GrpcStatusCode::unknown,
                     std::move(message)};
}

QString GrpcError::codeName() const {
    // A negative code wraps to a huge index, so the one upper bound below covers both ends.
    const auto index = static_cast<std::size_t>(code);
    return index < kCodeNames.size() ? QString::fromLatin1(kCodeNames[index])
                                     : QStringLiteral("UNKNOWN");
}

QString GrpcError::toString() const {
    // The two texts go in with one arg() call, so a "%3" inside a message is not taken for a
    // placeholder.
    return QStringLiteral("gRPC Error (code: %1, codeName: %2, message: %3)")
        .arg(codeNumber())
        .arg(codeName(), hasMessage() ? message : QStringLiteral("null"));
}

AnyError GrpcError::toAnyError() const {
    AnyError error;
    error.kind = ErrorKind::grpc;
    error.text = toString();
    error.code = codeNumber();
    // Kept as the origin, so that presentation can reach the status message.
    error.origin = std::make_exception_ptr(*this);
    return error;
}

}  // namespace velqor
