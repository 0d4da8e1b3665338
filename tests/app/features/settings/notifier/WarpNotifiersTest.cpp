/*
 * Checks the generation of the two WARP configurations and the consent that starts it. The
 * notifiers run in a real provider container over fake platform storage, and the generation call
 * is replaced by answer, which records each request and returns numbered results. A test first
 * stores what it needs, then calls open, and then drives the notifiers and looks at requests,
 * toasts, storage and log lines. One run makes two requests, so the numbers go on from 1 and 2 to
 * 3 and 4 in a second run.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/async/Completer.h"
#include "core/logger/LogRoot.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/notifier/WarpLicenseNotifierProvider.h"
#include "features/settings/notifier/WarpOptionNotifierProvider.h"
#include "singbox/model/ConfigOptionFailure.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/Gate.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"

namespace velqor::testing {
namespace {

using velqor::testing::awaitGate;

// The arguments of one generation call, with equality over all three so that a test can compare a
// whole request at once.
struct Request {
    QString licenseKey;
    QString accessToken;
    QString accountId;
    friend bool operator==(const Request&, const Request&) = default;
};

class WarpNotifiersTest : public ::testing::Test {
  protected:
    // The log settings are global, so the old ones are kept for TearDown. Level all lets every
    // line reach the printer; otherwise a secret logged at a filtered level would go unnoticed.
    void SetUp() override {
        previousThreshold_ = LogRoot::threshold();
        previousPrinter_ = LogRoot::printer();
        LogRoot::configure(LoggerLevel::all, printer);
    }
    // The order matters. The toast handler captures this and is cut off first, subscriptions go
    // before the container they belong to, and the logger is restored last so that lines written
    // during teardown still go to the recording printer.
    void TearDown() override {
        QObject::disconnect(toastConnection_);
        keep.clear();
        holders.reset();
        LogRoot::configure(previousThreshold_, previousPrinter_);
    }

    // Values a test wants to find in storage must be in platform before this call. The toast
    // handler is connected before the notifiers are subscribed, so a message sent while they start
    // is not missed.
    void open() {
        ASSERT_TRUE(runTask(holders->future(preferencesStoreProvider)));
        toastConnection_ =
            QObject::connect(holders->read(inAppNotificationControllerProvider).get(),
                             &InAppNotificationController::toastRequested,
                             [this](const Toast& toast) { toasts << toast.message; });
        keep.push_back(holders->subscribe(warpOptionNotifierProvider));
        keep.push_back(holders->subscribe(warpLicenseNotifierProvider));
    }

    WarpOptionNotifier& warp() { return holders->notifier(warpOptionNotifierProvider); }
    AsyncValue<QString> warpState() { return holders->read(warpOptionNotifierProvider); }
    static bool isMissingWarp(const AsyncValue<QString>& state) {
        // The error is dereferenced only after hasError has held, so a state with data or still
        // loading gives false.
        return state.hasError() && Failures::fromAnyError<ConfigOptionFailure>(*state.error()) ==
                                       ConfigOptionFailure(MissingWarpConfigFailure{});
    }

    // The request is taken by value, so it lives in the coroutine's frame while the call waits at
    // the gate. It is recorded before the wait, which lets a test see that a call has started.
    QCoro::Task<Result<GeneratedWarpConfig, QString>> answer(Request request) {
        requests.push_back(request);
        if (gate) {
            co_await awaitGate(*gate);
        }
        // The number is read after the gate, so two calls waiting there together would get the
        // same one. The first result is token-1 with account-1, the next token-2 with account-2.
        const int n = static_cast<int>(requests.size());
        if (failOn == n) {
            co_return tl::unexpected(QStringLiteral("no account"));
        }
        co_return GeneratedWarpConfig{
            QStringLiteral("token-%1").arg(n), QStringLiteral("account-%1").arg(n),
            QStringLiteral("log %1").arg(n), QStringLiteral("{\"private-key\":\"key-%1\"}").arg(n)};
    }

    // The closures hold this and run when the container builds the notifier or the notifier asks
    // for a configuration, so the fixture must outlive the container.
    std::vector<Override> overrides() {
        return {platform.override(), warpOptionNotifierProvider.overrideWith([this] {
                    return std::make_unique<WarpOptionNotifier>(
                        [this](QString licenseKey, QString accessToken, QString accountId) {
                            return answer(Request{licenseKey, accessToken, accountId});
                        });
                })};
    }

    FakePlatformRegistry platform;
    FakeTimerScheduler scheduler;
    std::vector<Request> requests;
    // While this is empty, requests are answered without waiting.
    std::optional<Completer<void>> gate;
    // Number of the request that fails, counted from 1 over the whole test; 0 matches none.
    int failOn = 0;
    QStringList toasts;
    std::shared_ptr<RecordingLogPrinter> printer = std::make_shared<RecordingLogPrinter>();
    // Declared after platform and scheduler because its initialiser uses both, and before keep so
    // that the subscriptions are destroyed first.
    std::unique_ptr<ProviderContainer> holders = std::make_unique<ProviderContainer>(
        overrides(), std::vector<ProviderObserver*>{}, &scheduler);
    std::vector<Subscription> keep;

  private:
    LoggerLevel previousThreshold_ = LoggerLevel::all;
    std::shared_ptr<LogPrinter> previousPrinter_;
    QMetaObject::Connection toastConnection_;
};

TEST_F(WarpNotifiersTest, WithoutCredentialsTheStateIsMissingUntilGenerated) {
    open();
    EXPECT_TRUE(isMissingWarp(warpState()));
    runTask(warp().genWarps());
    // The state and the toast carry the log of the first configuration, although the run also
    // makes a second one.
    EXPECT_EQ(warpState().value(), QStringLiteral("log 1"));
    EXPECT_TRUE(warpState().isData());
    EXPECT_EQ(toasts, QStringList{"Warp config is generated log 1"});
}

TEST_F(WarpNotifiersTest, StoredEmptyCredentialsCountAsPresent) {
    // Both entries exist but hold no text. Their presence is what counts, so the state is data
    // with an empty log and not the missing-config error.
    platform.plain->values.insert("warp-account-id", QString());
    platform.secure->values.insert("warp-access-token", QString());
    open();
    EXPECT_TRUE(warpState().isData());
    EXPECT_EQ(warpState().value(), QString());
}

TEST_F(WarpNotifiersTest, BothGenerationsUseTheWarpLicenceKeyAndTheirOwnAccounts) {
    platform.secure->values.insert("warp-license-key", QStringLiteral("LICENSE"));
    platform.secure->values.insert("warp2s-license-key", QStringLiteral("OTHER"));
    open();
    runTask(warp().genWarps());
    runTask(warp().genWarps());
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], (Request{"LICENSE", "", ""}));
    EXPECT_EQ(requests[1], (Request{"LICENSE", "", ""}));
    // The second run passes on the account each configuration got in the first: the first
    // continues with token-1, the second with token-2. The licence key stored under
    // warp2s-license-key is used by neither.
    EXPECT_EQ(requests[2], (Request{"LICENSE", "token-1", "account-1"}));
    EXPECT_EQ(requests[3], (Request{"LICENSE", "token-2", "account-2"}));

    // The secrets live in the keychain only, and no log line carries them.
    EXPECT_EQ(platform.secure->values.value("warp2-access-token"), QStringLiteral("token-4"));
    EXPECT_EQ(platform.secure->values.value("warp-wireguard-config"),
              QStringLiteral("{\"private-key\":\"key-3\"}"));
    EXPECT_FALSE(platform.plain->values.contains("warp-access-token"));
    EXPECT_EQ(platform.plain->values.value("warp-account-id"),
              platform::PreferenceValue(QStringLiteral("account-3")));
    QStringList logged;
    for (const auto& record : printer->records) {
        logged << record.message;
    }
    const QString all = logged.join('\n');
    EXPECT_TRUE(all.contains("generated warp log : log 3"));
    EXPECT_TRUE(all.contains("generated warp2 log : log 4"));
    EXPECT_FALSE(all.contains("token-"));
    EXPECT_FALSE(all.contains("key-"));
    EXPECT_FALSE(all.contains("LICENSE"));
}

TEST_F(WarpNotifiersTest, WithoutToastOnlyAFailureIsShown) {
    open();
    runTask(warp().genWarps(false));
    EXPECT_TRUE(toasts.isEmpty());
    failOn = 4;  // the second configuration of the second run
    // The first run succeeded and stored credentials, yet a failure in the second still turns the
    // state into the missing-config error and shows a toast despite the false argument.
    runTask(warp().genWarps(false));
    EXPECT_EQ(toasts, QStringList{"Missing WARP config"});
    EXPECT_TRUE(isMissingWarp(warpState()));
}

TEST_F(WarpNotifiersTest, AGenerationWhileOneRunsDoesNothing) {
    open();
    gate.emplace();
    auto first = warp().genWarps();
    // The first run is now held at the gate with one request recorded. The second run must end by
    // itself, without a request, or runTask would wait on the same gate.
    ASSERT_TRUE(processEventsUntil([&] { return requests.size() == 1u; }));
    runTask(warp().genWarps());
    EXPECT_EQ(requests.size(), 1u);
    gate->complete();
    runTask(std::move(first));
    // The gate stays open once completed, so the first run goes on to its second request without
    // being held again.
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(WarpNotifiersTest, AgreeingStoresConsentAndGeneratesQuietly) {
    open();
    EXPECT_FALSE(holders->read(warpLicenseNotifierProvider));
    failOn = 1;
    runTask(holders->notifier(warpLicenseNotifierProvider).agree());
    EXPECT_TRUE(holders->read(warpLicenseNotifierProvider));
    EXPECT_EQ(platform.plain->values.value("warp-consent-given"), platform::PreferenceValue(true));
    // The first request fails, but the second configuration is still asked for, and the user gets
    // one toast for the run.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(toasts, QStringList{"Missing WARP config"});  // the failure keeps the consent
}

}  // namespace
}  // namespace velqor::testing
