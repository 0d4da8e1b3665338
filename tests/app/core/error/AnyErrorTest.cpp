/*
 * Checks the way from a caught exception to an AnyError value and back. fromException picks kind
 * and text by the exception's type and keeps the exception as the origin; toExceptionPtr gives
 * that origin back, or wraps the value in an AnyErrorException when there is none.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "core/async/TimeoutError.h"
#include "core/error/AnyError.h"
#include "core/error/AnyErrorException.h"

using velqor::AnyError;
using velqor::ErrorKind;

TEST(AnyError, FromACaughtException) {
    struct Case {
        const char* what;
        std::exception_ptr error;
        ErrorKind kind;
        QString text;
    };
    AnyError grpc;
    grpc.kind = ErrorKind::grpc;
    grpc.text = QStringLiteral("unavailable");
    grpc.code = 14;
    // One case for each branch: an ordinary exception by its what(), a time-out with a kind of its
    // own, an AnyError that was thrown, and an int, which has no text to take.
    const Case cases[] = {
        {"std exception", std::make_exception_ptr(std::runtime_error("disk full")),
         ErrorKind::other, QStringLiteral("disk full")},
        {"time limit",
         std::make_exception_ptr(velqor::TimeoutError(std::chrono::milliseconds(1000))),
         ErrorKind::timeout, QStringLiteral("timed out after 1000ms")},
        {"error value thrown", std::make_exception_ptr(velqor::AnyErrorException(grpc)),
         ErrorKind::grpc, QStringLiteral("unavailable")},
        {"not an exception", std::make_exception_ptr(42), ErrorKind::other,
         QStringLiteral("unknown error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto value = AnyError::fromException(c.error);
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.text, c.text);
        // Equal exception pointers refer to the same exception object, so a copy would not pass.
        EXPECT_EQ(value.origin, c.error) << "the caught object stays reachable";
    }
    // The table has no column for the code, so its survival is checked here.
    EXPECT_EQ(
        AnyError::fromException(std::make_exception_ptr(velqor::AnyErrorException(grpc))).code, 14);
}

TEST(AnyError, TheOriginCanBeRethrownToBranchOnItsType) {
    const auto value =
        AnyError::fromException(std::make_exception_ptr(std::invalid_argument("bad port")));
    EXPECT_THROW(std::rethrow_exception(velqor::AnyErrorException::toExceptionPtr(value)),
                 std::invalid_argument);

    AnyError plain;
    plain.text = QStringLiteral("made as a value");
    try {
        // Always throws; another type than the one caught below would leave the test and fail it.
        std::rethrow_exception(velqor::AnyErrorException::toExceptionPtr(plain));
    } catch (const velqor::AnyErrorException& e) {
        EXPECT_EQ(e.error(), plain);
    }
}
