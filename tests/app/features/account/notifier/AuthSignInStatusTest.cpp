/*
 * Checks how the sign-in state, an async value that can be loading, failed or hold an answer,
 * turns into the status the router reads. One test passes a table of states straight to
 * signInStatusOf; the other runs the real bindings over a fake service and fake storage and
 * records what a listener sees. Loading wins even over a kept value, while a failure falls back on
 * the kept value and counts as signed out without one.
 */
#include <gtest/gtest.h>

#include "bootstrap/FeatureBindings.h"
#include "core/router/RouterInputs.h"
#include "core/state/ProviderContainer.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/notifier/AuthSignInStatus.h"
#include "support/AccountServiceOverride.h"
#include "support/FakeAccountService.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

TEST(AuthSignInStatus, MapsTheSignInStateForTheRouter) {
    using Auth = AsyncValue<AccountAuth>;
    const Auth in = Auth::data(AccountAuth::signedInAs(QStringLiteral("a@b.c")));
    const Auth out = Auth::data(AccountAuth::signedOut());
    const AnyError failure = AnyError::of(ErrorKind::other, QStringLiteral("x"));
    struct Case {
        const char* name;
        Auth auth;
        SignInStatus expected;
    };
    const Case cases[] = {
        {"first load", Auth::loading(), SignInStatus::loading},
        {"signed in", in, SignInStatus::signedIn},
        {"signed in without an e-mail", Auth::data(AccountAuth::signedInAs(QString())),
         SignInStatus::signedIn},
        {"signed out", out, SignInStatus::signedOut},
        {"a reload keeping a signed-in value", Auth::loading().withPrevious(in),
         SignInStatus::loading},
        {"failed without a value", Auth::error(failure), SignInStatus::signedOut},
        {"failed keeping a signed-in value", Auth::error(failure).withPrevious(in),
         SignInStatus::signedIn},
        {"failed keeping a signed-out value", Auth::error(failure).withPrevious(out),
         SignInStatus::signedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signInStatusOf(c.auth), c.expected);
    }
}

// Start-up's binding puts the router's sign-in input on the sign-in state:
// loading while the keychain is read, then the stored answer, then every
// sign-out and sign-in.
TEST(AuthSignInStatus, TheBindingFollowsTheSignInState) {
    testing::FakeAccountService service;
    testing::AccountServiceOverride serviceOverride{service.baseAddress()};
    service.answer("POST", "/auth/email/verify",
                   testing::FakeAccountService::json(200, R"({"token":"T9","email":"s@e.x"})"));
    testing::FakePlatformRegistry platform;
    platform.secure->values.insert(QStringLiteral("jwt_token"), QStringLiteral("T1"));
    // The delayed read leaves the sign-in state loading for a moment, so the loading status can be
    // seen before the stored token is found.
    platform.secure->delay = std::chrono::milliseconds(1);
    std::vector<Override> overrides = featureBindings();
    overrides.push_back(platform.override());
    ProviderContainer container{std::move(overrides)};

    std::vector<SignInStatus> seen;
    // The last argument asks for the current status at once, which puts loading in the list before
    // anything is awaited.
    auto listening = container.listen(
        routerSignInStatusProvider,
        [&](const auto&, const SignInStatus& next) { seen.push_back(next); }, true);
    // Each step runs to its end before the next, so the order is fixed: the stored T1 gives
    // signedIn, the sign-out gives signedOut, and the answer with T9 gives signedIn again.
    testing::runTask(container.future(authNotifierProvider));
    testing::runTask(container.notifier(authNotifierProvider).signOut());
    testing::runTask(container.notifier(authNotifierProvider)
                         .verifyEmailOtp(QStringLiteral("s@e.x"), QStringLiteral("123456")));
    // Comparing the whole list also rules out extra entries, such as a second loading between the
    // sign-out and the new sign-in.
    EXPECT_EQ(seen, (std::vector<SignInStatus>{SignInStatus::loading, SignInStatus::signedIn,
                                               SignInStatus::signedOut, SignInStatus::signedIn}));
}

}  // namespace
}  // namespace velqor
