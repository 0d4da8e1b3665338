#pragma once

#include <QString>
#include <exception>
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
    // The caught object itself, when the value was made from one: rethrow it
    // to branch on its exact type. Empty for errors made as values.
    std::exception_ptr origin;

    // An error made as a value, of `kind` with `text`.
    static AnyError of(ErrorKind kind, QString text) {
        AnyError error;
        error.kind = kind;
        error.text = std::move(text);
        return error;
    }

    // The value of a caught error. An exception that derives from
    // ConvertibleError gives its own value; a std::exception gives kind
    // `other` and its what() text; anything else gives "unknown error".
    // The result keeps `error` as its origin.
    static AnyError fromException(std::exception_ptr error);
    // fromException(std::current_exception()), for use inside a catch block.
    static AnyError fromCurrentException();

    friend bool operator==(const AnyError&, const AnyError&) = default;
};

}  // namespace velqor
