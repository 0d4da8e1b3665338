#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/analytics/ErrorReporterProvider.h"
#include "core/logger/LogRoot.h"
#include "core/notification/InAppNotificationControllerProvider.h"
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
#include "support/ProfileValues.h"
#include "support/RecordingLogPrinter.h"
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
        previousThreshold_ = LogRoot::threshold();
        previousPrinter_ = LogRoot::printer();
        LogRoot::configure(LoggerLevel::all, printer);
        ASSERT_TRUE(runTask(holders->future(preferencesStoreProvider)));
        toastConnection_ =
            QObject::connect(holders->read(inAppNotificationControllerProvider).get(),
                             &InAppNotificationController::toastRequested,
                             [this](const Toast& toast) { toasts << toast.message; });
    }

    void TearDown() override {
        QObject::disconnect(toastConnection_);
        subscriptions.clear();
        holders.reset();
        LogRoot::configure(previousThreshold_, previousPrinter_);
    }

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
        if (subscriptions.empty()) {
            subscriptions.push_back(holders->subscribe(connectionNotifierProvider));
        }
        return holders->notifier(connectionNotifierProvider);
    }
    AsyncValue<ConnectionStatus> state() { return holders->read(connectionNotifierProvider); }
    FakeDialogNotifier& dialogs() {
        return static_cast<FakeDialogNotifier&>(holders->notifier(dialogNotifierProvider));
    }
    void setMode(ServiceMode mode) {
        runTask(holders->notifier(ConfigOptions::serviceMode).update(mode));
    }
    void connectedWith(const ProfileEntity& profile) {
        profiles->add(profile);
        connection();
        repository->report(ConnectionStatus::connected());
    }

    // The messages logged on `logger` at `level`, oldest first.
    QStringList lines(const QString& logger, LoggerLevel level) const {
        QStringList result;
        for (const auto& record : printer->records) {
            if (record.loggerName == logger && record.level == level) {
                result << record.message;
            }
        }
        return result;
    }
    QStringList lines(const QString& logger) const {
        QStringList result;
        for (const auto& record : printer->records) {
            if (record.loggerName == logger) {
                result << record.message;
            }
        }
        return result;
    }

    static ProfileEntity profile(const QString& id) {
        return testing::localProfile(id, QStringLiteral("Profile ") + id);
    }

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
    std::shared_ptr<RecordingLogPrinter> printer = std::make_shared<RecordingLogPrinter>();
    std::unique_ptr<ProviderContainer> holders = std::make_unique<ProviderContainer>(
        overrides(), std::vector<ProviderObserver*>{}, &scheduler);
    std::vector<Subscription> subscriptions;
    QStringList toasts;

  private:
    LoggerLevel previousThreshold_ = LoggerLevel::all;
    std::shared_ptr<LogPrinter> previousPrinter_;
    QMetaObject::Connection toastConnection_;
};

}  // namespace velqor::testing
