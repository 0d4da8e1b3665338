/*
 * Runs the real connection holder in a ProviderContainer whose outer edges are in-memory fakes, so
 * tests steer it by pushing values. A profile goes in through the replay subject and a status
 * through the fake repository; results come back from state(), the repository's recorded calls and
 * the captured log. The fixture and the container share the same fake objects, which is how a test
 * can change or inspect them after the container is built. Derived fixtures may swap in a
 * container with more overrides, but must do so before calling this SetUp.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "core/analytics/ErrorReporterProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/connection/notifier/ServiceRunningProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/notifier/ConfigOptionNotifierProvider.h"
#include "support/EventLoop.h"
#include "support/FakeConnectionRepository.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakeMacosTunHelperService.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogAndToastRecorder.h"
#include "support/ProfileValues.h"
#include "support/RunTask.h"

namespace velqor::testing {

// Keeps every error report.
class RecordingErrorReporter : public ErrorReporter {
  public:
    void captureException(const AnyError& error) override { reports.push_back(error); }
    std::vector<AnyError> reports;
};

// The connection holder over a fake repository, a fake tunnel helper, fake
// dialogs and in-memory preferences; the active profile is pushed by hand.
class ConnectionTestFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Waits until the preferences have loaded, so a test body does not start with that future
        // pending. If loading fails, the assert ends SetUp and gtest skips the body.
        ASSERT_TRUE(runTask(holders->future(preferencesStoreProvider)));
        recorded.watchToasts(*holders);
    }

    void TearDown() override {
        // Subscriptions were made by the container, so they go first, while it still exists.
        subscriptions.clear();
        holders.reset();
    }

    // Reads the members below, so they must be constructed before it is called. The options clock
    // captures this and reads now at the moment of the call, so a test can move the time after the
    // container is built.
    std::vector<Override> overrides() {
        return {
            platform.override(),
            connectionRepositoryProvider.overrideWithValue(repository),
            activeProfileProvider.overrideWith(
                [profiles = profiles](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
                    return profiles;
                }),
            macosTunHelperServiceProvider.overrideWithValue(helper),
            dialogNotifierProvider.overrideWith(
                [] { return std::make_unique<FakeDialogNotifier>(); }),
            errorReporterProvider.overrideWithValue(reporter),
            configOptionNotifierProvider.overrideWith(
                [this] { return std::make_unique<ConfigOptionNotifier>([this] { return now; }); }),
        };
    }

    ConnectionNotifier& connection() {
        // The first call subscribes, which keeps the holder alive and listening between reads;
        // later calls reuse that subscription. The check is for an empty list, so the first call
        // must come before a test stores another subscription there.
        if (subscriptions.empty()) {
            subscriptions.push_back(holders->subscribe(connectionNotifierProvider));
        }
        return holders->notifier(connectionNotifierProvider);
    }
    AsyncValue<ConnectionStatus> state() { return holders->read(connectionNotifierProvider); }
    FakeDialogNotifier& dialogs() {
        // The cast holds because overrides() installs a FakeDialogNotifier for this provider.
        return static_cast<FakeDialogNotifier&>(holders->notifier(dialogNotifierProvider));
    }
    void setMode(ServiceMode mode) {
        runTask(holders->notifier(ConfigOptions::serviceMode).update(mode));
    }
    void connectedWith(const ProfileEntity& profile) {
        // The order matters: the profile is pushed and the holder is listening before the
        // connected status arrives.
        profiles->add(profile);
        connection();
        repository->report(ConnectionStatus::connected());
    }

    // The messages logged on `logger` (at `level` when given), oldest first.
    QStringList lines(const QString& logger,
                      std::optional<LoggerLevel> level = std::nullopt) const {
        return recorded.lines(logger, level);
    }

    static ProfileEntity profile(const QString& id) {
        return testing::localProfile(id, QStringLiteral("Profile ") + id);
    }

    // Records the log and the toasts; declared first, it outlives the holders.
    LogAndToastRecorder recorded;
    FakePlatformRegistry platform;
    // The options re-apply's clock.
    std::chrono::microseconds now{std::chrono::seconds(1000)};
    FakeTimerScheduler scheduler;
    std::shared_ptr<FakeConnectionRepository> repository =
        std::make_shared<FakeConnectionRepository>();
    std::shared_ptr<ReplaySubject<std::optional<ProfileEntity>>> profiles =
        ReplaySubject<std::optional<ProfileEntity>>::create();
    std::shared_ptr<FakeMacosTunHelperService> helper =
        std::make_shared<FakeMacosTunHelperService>();
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    // Members are initialised in declaration order and this initialiser calls overrides(), so the
    // container must stay below the fakes and the scheduler it uses.
    std::unique_ptr<ProviderContainer> holders = std::make_unique<ProviderContainer>(
        overrides(), std::vector<ProviderObserver*>{}, &scheduler);
    std::vector<Subscription> subscriptions;
};

}  // namespace velqor::testing
