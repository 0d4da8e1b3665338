#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/async/Completer.h"
#include "core/async/Result.h"
#include "core/error/AnyErrorException.h"
#include "core/model/Failures.h"
#include "core/utils/ExceptionHandler.h"
#include "features/log/model/LogFailure.h"
#include "support/LogFailures.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using velqor::testing::logUnexpected;

using testing::runTask;

QCoro::Task<Result<int, LogFailure>> answer(int value) {
    co_return value;
}

QCoro::Task<Result<int, LogFailure>> failWith(LogFailure failure) {
    co_return tl::unexpected(std::move(failure));
}

QCoro::Task<Result<int, LogFailure>> throwAfterWaiting(SharedTask<void> gate) {
    co_await gate;
    throw std::runtime_error("disk full");
}

TEST(ExceptionHandler, ResultsPassThroughUnchanged) {
    const auto succeeding =
        ExceptionHandler::exceptionHandler([] { return answer(7); }, logUnexpected);
    EXPECT_EQ(runTask(succeeding()), (Result<int, LogFailure>(7)));

    const LogFailure own =
        LogUnexpectedFailure{UnexpectedFailure::caught(AnyError::of(ErrorKind::other, "own"))};
    const auto failing =
        ExceptionHandler::exceptionHandler([own] { return failWith(own); }, logUnexpected);
    EXPECT_EQ(runTask(failing()), (Result<int, LogFailure>(tl::unexpected(own))));
}

TEST(ExceptionHandler, ThrownErrorsBecomeTheFamilysFailure) {
    Completer<void> gate;
    const auto awaited = ExceptionHandler::exceptionHandler(
        [gate] { return throwAfterWaiting(gate.future()); }, logUnexpected);
    auto pending = awaited();
    gate.complete();
    const auto fromAwait = runTask(std::move(pending));

    const auto synchronous = ExceptionHandler::exceptionHandler(
        []() -> QCoro::Task<Result<int, LogFailure>> {
            throw std::invalid_argument("no task at all");
        },
        logUnexpected);
    const auto fromCall = runTask(synchronous());

    struct Case {
        const char* name;
        Result<int, LogFailure> result;
        QString errorText;
    };
    for (const auto& c : {Case{"thrown while awaited", fromAwait, "disk full"},
                          Case{"thrown before a task was returned", fromCall, "no task at all"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result.has_value());
        const auto* failure = std::get_if<LogUnexpectedFailure>(&c.result.error().asVariant());
        ASSERT_NE(failure, nullptr);
        ASSERT_TRUE(failure->error.has_value());
        EXPECT_EQ(failure->error->text, c.errorText);
        EXPECT_TRUE(failure->error->origin);  // the caught exception itself
        ASSERT_TRUE(failure->stackTrace.has_value());
        EXPECT_FALSE(failure->stackTrace->isEmpty());
    }
}

TEST(ExceptionHandler, AThrownFailureKeepsItsOwnTrace) {
    AnyError thrownError = AnyError::of(ErrorKind::grpc, QStringLiteral("status 14"));
    thrownError.stackTrace = QStringLiteral("#0 reader thread");
    const auto handled = ExceptionHandler::exceptionHandler(
        [thrownError]() -> QCoro::Task<Result<int, LogFailure>> {
            throw AnyErrorException(thrownError);
        },
        logUnexpected);
    const auto result = runTask(handled());
    ASSERT_FALSE(result.has_value());
    const auto& failure = std::get<LogUnexpectedFailure>(result.error().asVariant());
    EXPECT_EQ(failure.error->kind, ErrorKind::grpc);
    EXPECT_EQ(failure.stackTrace, QStringLiteral("#0 reader thread"));
}

TEST(ExceptionHandler, NothingRunsUntilCalledAndEachCallRunsAgain) {
    auto runs = std::make_shared<int>(0);
    const auto counted = ExceptionHandler::exceptionHandler(
        [runs] {
            ++*runs;
            return answer(*runs);
        },
        logUnexpected);
    EXPECT_EQ(*runs, 0);
    EXPECT_EQ(runTask(counted()), (Result<int, LogFailure>(1)));
    EXPECT_EQ(runTask(counted()), (Result<int, LogFailure>(2)));
}

}  // namespace
}  // namespace velqor
