/*
 * Follows an error from its typed failure to the text a user sees. Failure variants are joined in
 * a FailureUnion, packed into an AnyError with flags that follow from their marker, and can be
 * taken out again as the same typed value. ErrorPresenter turns an AnyError or a failure into a
 * type text and an optional detail, looking through unexpected failures at the error they wrap.
 * The long and short messages are made of these two parts. Expected texts are the English ones of
 * a default Translations object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "core/error/AnyErrorException.h"
#include "core/error/GrpcError.h"
#include "core/http_client/HttpClientError.h"
#include "core/localization/Translations.h"
#include "core/model/ErrorPresenter.h"
#include "core/model/ExpectedFailure.h"
#include "core/model/ExpectedMeasuredFailure.h"
#include "core/model/FailureUnion.h"
#include "core/model/Failures.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {
namespace {

// A family with one variant of each marker, shaped like the real ones.
struct SampleUnexpected : UnexpectedFailure {
    // This text is for a failure that wraps nothing; with an error inside, the presenter shows
    // that error instead.
    PresentedError present(const Translations& t) const { return {t.errors().unexpected(), {}}; }
    QString toString() const { return describe(QStringLiteral("SampleFailure.unexpected")); }
    friend bool operator==(const SampleUnexpected&, const SampleUnexpected&) = default;
};
struct SampleNotRunning {
    using Marker = ExpectedFailure;
    PresentedError present(const Translations& t) const {
        return {t.errors().singbox().serviceNotRunning(), {}};
    }
    QString toString() const { return QStringLiteral("SampleFailure.notRunning()"); }
    friend bool operator==(const SampleNotRunning&, const SampleNotRunning&) = default;
};
struct SampleInvalidConfig {
    using Marker = ExpectedMeasuredFailure;
    // Optional, so that no detail and an empty detail stay different: only the second leaves a
    // line break in the presented message.
    std::optional<QString> message;
    PresentedError present(const Translations& t) const {
        return {t.errors().singbox().invalidConfig(), message};
    }
    QString toString() const {
        return QStringLiteral("SampleFailure.invalidConfig(message: %1)")
            .arg(message.value_or(QStringLiteral("null")));
    }
    friend bool operator==(const SampleInvalidConfig&, const SampleInvalidConfig&) = default;
};
// Without a Marker alias the union reports the marker none, and the error form has neither the
// expected nor the measured flag.
struct SampleNotFound {
    PresentedError present(const Translations& t) const {
        return {t.errors().profiles().notFound(), {}};
    }
    QString toString() const { return QStringLiteral("SampleFailure.notFound()"); }
    friend bool operator==(const SampleNotFound&, const SampleNotFound&) = default;
};
using SampleFailure =
    FailureUnion<SampleUnexpected, SampleNotRunning, SampleInvalidConfig, SampleNotFound>;
using OtherFailure = FailureUnion<SampleNotFound>;

// The fixed stack text keeps toString predictable and lets two wrappings of one error be equal.
SampleFailure unexpectedWrapping(const AnyError& error) {
    return SampleUnexpected{UnexpectedFailure::caught(error, QStringLiteral("#0 caught"))};
}

// Nothing is thrown here: make_exception_ptr builds what a catch block would have held. The
// error's text is what() without the exception's type, as the case with disk full shows.
AnyError thrown(const char* text) {
    return AnyError::fromException(std::make_exception_ptr(std::runtime_error(text)));
}

// The HttpClientError stays behind the AnyError, so the presenter can choose the type text by its
// kind.
AnyError httpError(HttpClientError::Kind kind, std::optional<QString> message,
                   std::optional<int> status = std::nullopt) {
    return AnyError::fromException(
        std::make_exception_ptr(HttpClientError(kind, std::move(message), status)));
}

// Without a message the detail is nullopt, which does not equal an empty text.
PresentedError pair(const char* type, std::optional<const char*> message = std::nullopt) {
    return {QString::fromUtf8(type),
            message ? std::optional(QString::fromUtf8(*message)) : std::nullopt};
}

TEST(FailureUnion, TextFormMarkersAndEquality) {
    struct Case {
        SampleFailure failure;
        QString text;
        FailureMarker marker;
    };
    const std::vector<Case> cases = {
        {SampleUnexpected{}, "SampleFailure.unexpected(error: null, stackTrace: null)",
         FailureMarker::unexpected},
        {unexpectedWrapping(thrown("disk full")),
         "SampleFailure.unexpected(error: disk full, stackTrace: #0 caught)",
         FailureMarker::unexpected},
        {SampleNotRunning{}, "SampleFailure.notRunning()", FailureMarker::expected},
        {SampleInvalidConfig{.message = QStringLiteral("bad")},
         "SampleFailure.invalidConfig(message: bad)", FailureMarker::expectedMeasured},
        {SampleNotFound{}, "SampleFailure.notFound()", FailureMarker::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.failure.toString(), c.text);
        EXPECT_EQ(c.failure.marker(), c.marker);
        // The pointer depends on the variant and not on its content: the first case wraps no error
        // and still has one.
        EXPECT_EQ((FailureTraits::unexpectedOf(c.failure) != nullptr),
                  c.marker == FailureMarker::unexpected);
    }
    // Both sides wrap the same AnyError, so nothing is claimed about two separately made errors
    // with equal text.
    const AnyError cause = thrown("gone");
    EXPECT_EQ(unexpectedWrapping(cause), unexpectedWrapping(cause));
    EXPECT_NE(unexpectedWrapping(cause), SampleFailure(SampleUnexpected{}));
    EXPECT_NE(SampleFailure(SampleInvalidConfig{.message = QStringLiteral("a")}),
              SampleFailure(SampleInvalidConfig{.message = QStringLiteral("b")}));
    EXPECT_EQ(SampleFailure(SampleNotRunning{}), SampleFailure(SampleNotRunning{}));
}

TEST(Failures, KeptInAnErrorWithKindFlagsAndTheFailureItself) {
    struct Case {
        SampleFailure failure;
        bool expected;
        bool measured;
    };
    // Measured includes expected, so SampleInvalidConfig sets both flags. Unexpected failures and
    // those without a marker have the same flags; only marker() tells them apart.
    const std::vector<Case> cases = {
        {SampleUnexpected{}, false, false},
        {SampleNotRunning{}, true, false},
        {SampleInvalidConfig{}, true, true},
        {SampleNotFound{}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.toString().toStdString());
        const AnyError error = Failures::toAnyError(c.failure);
        EXPECT_EQ(error.kind, ErrorKind::failure);
        EXPECT_EQ(error.text, c.failure.toString());
        EXPECT_EQ(error.expected, c.expected);
        EXPECT_EQ(error.expectedMeasured, c.measured);
        EXPECT_EQ(Failures::fromAnyError<SampleFailure>(error), c.failure);
        // OtherFailure also contains SampleNotFound, yet even that variant is not found through
        // it: the union as a whole has to match.
        EXPECT_EQ(Failures::fromAnyError<OtherFailure>(error), std::nullopt);
        ASSERT_NE(Failures::asFailure(error), nullptr);
        EXPECT_EQ(Failures::asFailure(error)->marker(), c.failure.marker());

        // Thrown from a task and caught again, it is the same failure.
        std::exception_ptr caught;
        // A real throw is needed here, since building the exception pointer directly would leave
        // throwFailure untested.
        try {
            Failures::throwFailure(c.failure);
        } catch (...) {
            caught = std::current_exception();
        }
        const AnyError again = AnyError::fromException(caught);
        EXPECT_EQ(again.expected, c.expected);
        EXPECT_EQ(Failures::fromAnyError<SampleFailure>(again), c.failure);
    }
    EXPECT_EQ(Failures::asFailure(thrown("plain")), nullptr);
    // The kind alone is not enough: this error says failure but has no failure value behind it.
    EXPECT_EQ(Failures::asFailure(AnyError::of(ErrorKind::failure, QStringLiteral("no origin"))),
              nullptr);
}

TEST(ErrorPresenter, ErrorToPairFirstMatchWins) {
    // The message is missing from the expected pair below: this time-out shows its type text only,
    // while the bad response shows its message 404 as detail.
    const AnyError timeout =
        httpError(HttpClientError::Kind::connectionTimeout, QStringLiteral("no answer in 15s"));
    const AnyError plain = thrown("Exception: socket closed");
    struct Case {
        const char* name;
        AnyError error;
        PresentedError expected;
    };
    // In the repeated case the plain error sits inside two unexpected failures. The presenter
    // removes the outer one, finds another, removes that too and arrives at the exception, whose
    // own text becomes the detail. An error that matches nothing more special gets "Unexpected
    // error" with its text, down to a fixed text for the thrown 42, which has no what() to read.
    const std::vector<Case> cases = {
        {"gRPC error with a message shows the message",
         GrpcError::fromCode(14, QStringLiteral("core is down")).toAnyError(),
         pair("Unexpected error", "core is down")},
        {"gRPC error without a message shows its text form",
         GrpcError::fromCode(14, {}).toAnyError(),
         pair("Unexpected error", "gRPC Error (code: 14, codeName: UNAVAILABLE, message: null)")},
        {"unexpected failure around an HTTP time-out is the time-out",
         Failures::toAnyError(unexpectedWrapping(timeout)), pair("Connection timeout")},
        {"unwrapping repeats",
         Failures::toAnyError(unexpectedWrapping(Failures::toAnyError(unexpectedWrapping(plain)))),
         pair("Unexpected error", "Exception: socket closed")},
        {"unexpected failure around a failure presents that failure",
         Failures::toAnyError(
             unexpectedWrapping(Failures::toAnyError(SampleFailure(SampleNotRunning{})))),
         pair("Service is not running")},
        {"unexpected failure wrapping nothing uses its family's text",
         Failures::toAnyError(SampleFailure(SampleUnexpected{})), pair("Unexpected error")},
        {"expected failure", Failures::toAnyError(SampleFailure(SampleNotRunning{})),
         pair("Service is not running")},
        {"failure with detail",
         Failures::toAnyError(SampleFailure(SampleInvalidConfig{.message = QStringLiteral("x")})),
         pair("Invalid configuration", "x")},
        {"failure without marker", Failures::toAnyError(SampleFailure(SampleNotFound{})),
         pair("Profile not found")},
        {"failure rethrown from a holder's error state",
         AnyError::fromException(AnyErrorException::toExceptionPtr(
             Failures::toAnyError(SampleFailure(SampleNotFound{})))),
         pair("Profile not found")},
        {"HTTP client error", httpError(HttpClientError::Kind::badResponse, QStringLiteral("404")),
         pair("Bad response", "404")},
        {"plain exception", plain, pair("Unexpected error", "Exception: socket closed")},
        {"failure-kind error without the failure behind it",
         AnyError::of(ErrorKind::failure, QStringLiteral("Translations load failed")),
         pair("Unexpected error", "Translations load failed")},
        {"thrown non-exception", AnyError::fromException(std::make_exception_ptr(42)),
         pair("Unexpected error", "unknown error")},
    };
    const Translations en;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorPresenter::errorToPair(en, c.error), c.expected);
    }
}

TEST(ErrorPresenter, FailureValuesPresentLikeTheirErrorForm) {
    const Translations en;
    // The list mixes variants with and without a wrapped error, so the two ways of calling the
    // presenter are compared for unwrapping as well.
    const std::vector<SampleFailure> failures = {
        SampleUnexpected{},
        unexpectedWrapping(httpError(HttpClientError::Kind::receiveTimeout, {})),
        unexpectedWrapping(thrown("boom")),
        SampleInvalidConfig{.message = QStringLiteral("line 3")},
        SampleNotFound{},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.toString().toStdString());
        EXPECT_EQ(ErrorPresenter::errorToPair(en, failure),
                  ErrorPresenter::errorToPair(en, Failures::toAnyError(failure)));
    }
    // A single variant is accepted without naming its union.
    EXPECT_EQ(ErrorPresenter::errorToPair(en, SampleNotFound{}), pair("Profile not found"));
}

TEST(ErrorPresenter, PresentErrorPutsTheActionFirstAndShortErrorDropsTheDetail) {
    const Translations en;
    const QString action = QStringLiteral("Failed to update profile");
    struct Case {
        const char* name;
        AnyError error;
        QString message;
        QString shortText;
    };
    // The action takes the place of the type, and the type and detail are joined in the message:
    // "Invalid configuration" and "x" become one text with a line break between them. The break
    // depends on whether a detail exists, not on its length, so a detail of QString() leaves a
    // break at the end.
    const std::vector<Case> cases = {
        {"without detail: no trailing line break",
         Failures::toAnyError(SampleFailure(SampleNotRunning{})), "Service is not running",
         "Service is not running"},
        {"with detail: type, line break, detail",
         Failures::toAnyError(SampleFailure(SampleInvalidConfig{.message = QStringLiteral("x")})),
         "Invalid configuration\nx", "Invalid configuration"},
        {"plain error", thrown("Exception: gone"), "Unexpected error\nException: gone",
         "Unexpected error"},
        {"empty detail is still a detail",
         Failures::toAnyError(SampleFailure(SampleInvalidConfig{.message = QString()})),
         "Invalid configuration\n", "Invalid configuration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorPresenter::presentError(en, c.error, action),
                  (PresentedError{action, c.message}));
        EXPECT_EQ(ErrorPresenter::presentShortError(en, c.error), c.shortText);
    }
    // The short form also takes a failure value directly, without the step through AnyError.
    EXPECT_EQ(ErrorPresenter::presentShortError(
                  en, SampleFailure(SampleInvalidConfig{.message = QStringLiteral("x")})),
              QStringLiteral("Invalid configuration"));
}

}  // namespace
}  // namespace velqor
