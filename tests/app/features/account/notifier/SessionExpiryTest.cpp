#include <gtest/gtest.h>

#include <optional>

#include "app/features/connection/notifier/ConnectionTestFixture.h"
#include "features/account/data/WorkerApiException.h"
#include "features/account/data/WorkerApiProvider.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "support/AccountServiceOverride.h"
#include "support/FakeAccountService.h"
#include "support/PendingTask.h"

namespace velqor::testing {
namespace {

// The account service rejects the session (401) while the proxy runs: the
// connection stops before the sign-in state turns signed out (and with it
// the router to the sign-in page), as on a sign-out; a user who is shown
// the sign-in page is no longer connected through an account that ended.
class SessionExpiryTest : public ConnectionTestFixture {
  protected:
    FakeAccountService service;
    AccountServiceOverride serviceOverride{service.baseAddress()};
};

TEST_F(SessionExpiryTest, ARejectedSessionDisconnectsBeforeTheStateTurnsSignedOut) {
    platform.secure->values.insert(QStringLiteral("jwt_token"), QStringLiteral("T1"));
    ASSERT_TRUE(runTask(holders->future(authNotifierProvider)).signedIn);
    connectedWith(profile("a"));
    ASSERT_EQ(state().value(), ConnectionStatus::connected());

    std::optional<QStringList> callsAtSignOut;
    std::optional<ConnectionStatus> statusAtSignOut;
    const auto watch = holders->listen(authNotifierProvider, [&](const auto&, const auto& next) {
        if (next.value() && !next.value()->signedIn && !callsAtSignOut) {
            callsAtSignOut = repository->calls;
            statusAtSignOut = state().value();
        }
    });
    service.answer("POST", "/session/start", FakeAccountService::json(401, "{}"));
    PendingTask start(holders->read(workerApiProvider)->startSession());
    const auto failure = start.failure<WorkerApiException>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 401);

    ASSERT_TRUE(processEventsUntil([&] { return callsAtSignOut.has_value(); }));
    EXPECT_EQ(callsAtSignOut->join(QLatin1Char(',')).toStdString(), "disconnect");
    EXPECT_TRUE(statusAtSignOut == ConnectionStatus::disconnected());
    EXPECT_TRUE(platform.secure->values.isEmpty());
}

}  // namespace
}  // namespace velqor::testing
