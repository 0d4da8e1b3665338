/*
 * Checks what becomes of a coroutine's outcome when nobody awaits it: an exception goes to the
 * globally installed handler with the caller's label, a normal result is dropped without a report.
 * The fixture's handler copies each report into the fixture's fields, and a gate lets the tests
 * decide when the coroutine ends.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <optional>
#include <stdexcept>

#include "core/async/Completer.h"
#include "core/async/FireAndForget.h"
#include "core/error/UncaughtErrorHandler.h"

using velqor::AnyError;
using velqor::Completer;
using velqor::UncaughtErrorHandler;

namespace {

QCoro::Task<int> failAfter(Completer<void> gate) {
    co_await gate.future();
    throw std::runtime_error("lost connection");
}

QCoro::Task<int> succeedAfter(Completer<void> gate) {
    co_await gate.future();
    co_return 1;
}

class FireAndForgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handler captures this, so TearDown must replace it before the fixture is destroyed.
        UncaughtErrorHandler::set([this](const AnyError& error, const QString& where) {
            reported = error;
            reportedWhere = where;
        });
    }
    void TearDown() override { UncaughtErrorHandler::set({}); }

    std::optional<AnyError> reported;
    QString reportedWhere;
};

TEST_F(FireAndForgetTest, AnEscapedExceptionReachesTheInstalledHandler) {
    Completer<void> gate;
    velqor::fireAndForget(failAfter(gate), "latency test");
    EXPECT_FALSE(reported);
    gate.complete();
    // complete() resumes the coroutine before it returns, so no event loop has to turn before this
    // check.
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->text, QStringLiteral("lost connection"));
    EXPECT_EQ(reportedWhere, QStringLiteral("latency test"));
}

TEST_F(FireAndForgetTest, ASuccessReportsNothing) {
    Completer<void> gate;
    velqor::fireAndForget(succeedAfter(gate));
    gate.complete();
    EXPECT_FALSE(reported);
}

}  // namespace
