#pragma once

#include <QString>
#include <optional>

namespace velqor {

// What kind of error was caught, for code that branches on it.
enum class ErrorKind {
    failure,     // a domain failure value
    http,        // an HTTP status or transport error of the HTTP client
    socket,      // a socket error (refused, unreachable, ...)
    tls,         // a TLS handshake or certificate error
    grpc,        // a gRPC status from the core
    accountApi,  // an error of the account-service client
    timeout,     // a time limit ran out
    other,
};

// A caught error as a value: its kind, its text form and, where one was
// taken, a stack trace text.
struct AnyError {
    ErrorKind kind = ErrorKind::other;
    QString text;
    QString stackTrace;
    // Failures mark whether they are expected (not reported) and whether an
    // expected one is still measured; other kinds leave both false.
    bool expected = false;
    bool expectedMeasured = false;
    // Status code where the kind has one (HTTP status, gRPC status code).
    std::optional<int> code;

    friend bool operator==(const AnyError&, const AnyError&) = default;
};

}  // namespace velqor
