#include <gtest/gtest.h>

#include <chrono>

#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/FakeConnectionRepository.h"
#include "support/FakeMacosTunHelperService.h"
#include "support/FakeTimerScheduler.h"
#include "support/ProfileValues.h"
#include "support/RootViewOverFakes.h"
#include "support/RunTask.h"

// The root view over fakes on a fake clock: a toast stays on screen for its
// whole duration unless the next toast replaces it, here the info toast of
// the connection's fall-back from the tunnel to the system proxy, on its
// real path (the helper is not available).

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::processEventsUntil;
using testing::runTask;

class ToastDurationViewTest : public ::testing::Test, protected testing::RootViewOverFakes {
  protected:
    void SetUp() override {
        publishPlatformFakes();
        storeSignIn(QStringLiteral("T1"), QStringLiteral("user@example.com"));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        helper->ensureAnswer = MacosTunHelper::unavailable;
    }
    void TearDown() override { unmountRoot(); }

    std::vector<Override> own() {
        return {
            macosTunHelperServiceProvider.overrideWithValue(
                std::static_pointer_cast<MacosTunHelperService>(helper)),
            connectionRepositoryProvider.overrideWithValue(
                std::static_pointer_cast<ConnectionRepository>(connection)),
            activeProfileProvider.overrideWith([](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
                auto profiles = ReplaySubject<std::optional<ProfileEntity>>::create();
                profiles->add(testing::localProfile(QStringLiteral("p1"), QStringLiteral("P1")));
                return profiles;
            }),
        };
    }

    testing::FakeTimerScheduler clock;
    std::shared_ptr<testing::FakeMacosTunHelperService> helper =
        std::make_shared<testing::FakeMacosTunHelperService>();
    std::shared_ptr<testing::FakeConnectionRepository> connection =
        std::make_shared<testing::FakeConnectionRepository>();
    ProviderContainer holders{rootOverrides(own()), {}, &clock};
};

// Connected by the home page's button in the tunnel mode while the helper is
// not available: the mode falls back to the system proxy with an info toast,
// which is still there at 2.9 s while the connection comes up, and gone at
// 3 s.
TEST_F(ToastDurationViewTest, TheFallBackToastStaysItsThreeSeconds) {
    runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::tun));
    showRoot(holders, QSize(868, 668), QStringLiteral("homePage"), AppThemeMode::light,
             AppLocale::en, &clock);
    ASSERT_FALSE(HasFatalFailure());
    connection->report(ConnectionStatus::disconnected());
    click(QStringLiteral("home_connection_button"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("toast_info"); }, appearLimitMs));
    const QString text =
        QStringLiteral("Full-VPN mode needs your password. Connecting via System-proxy instead.");
    ASSERT_NE(shownItemWithText(text), nullptr);
    EXPECT_EQ(holders.read(ConfigOptions::serviceMode), ServiceMode::systemProxy);
    EXPECT_TRUE(helper->calls.contains("ensure"));
    ASSERT_TRUE(processEventsUntil(
        [&] { return holders.notifier(connectionNotifierProvider).isConnected(); }, appearLimitMs))
        << connection->calls.join(QStringLiteral(", ")).toStdString();
    settle();
    render(QStringLiteral("toast-fall-back.png"));

    // Nothing else takes the toast away meanwhile.
    for (auto at = 100ms; at <= 2900ms; at += 100ms) {
        clock.advance(100ms);
        settle();
        ASSERT_NE(shownItemWithText(text), nullptr) << "gone at " << at.count() << " ms";
    }
    clock.advance(100ms);
    EXPECT_TRUE(processEventsUntil([&] { return !shown("toast_info"); }, appearLimitMs));
}

}  // namespace
}  // namespace velqor
