/*
 * Runs the connection notifier against the core library and checks both ends: the calls the core
 * recorded, and what the user would meet as status, dialog, toast or desktop proxy. Tests feed the
 * active profile through a subject, and the first use of the notifier subscribes to the holders. A
 * test usually notes how many calls exist, causes a change, then compares the calls recorded after
 * that point. Failures of the core are brought about through environment variables, or by killing
 * a v2ray child process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <csignal>
#include <nlohmann/json.hpp>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/logger/FileLogPrinter.h"
#include "core/logger/LogRoot.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/notifier/ConfigOptionNotifierProvider.h"
#include "integration/CoreProfileConfig.h"
#include "support/ChildProcesses.h"
#include "support/ConnectionOverCore.h"
#include "support/DesktopProxyValues.h"
#include "support/EventLoop.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/FreePort.h"
#include "support/ProfileValues.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// The connection over the core library on this run's core port (the
// test main gives each test process a free one); one process per test.

namespace velqor {
namespace {

using testing::FakeDialogNotifier;
using testing::processEventsUntil;
using testing::runTask;

// Member order carries meaning here: holders is built from overrides(), which uses platform,
// overCore and profiles, so those three must be declared above it. The subscriptions in keep are
// declared below it and are therefore released first.
class ConnectionOverCoreTest : public ::testing::Test {
  protected:
    // The holders have to be prepared before the directories are read, because the value is
    // dereferenced without a check. The log root belongs to the whole process, so its printer and
    // threshold are saved for TearDown before it is pointed at app.log, where the tests look for
    // status lines.
    void SetUp() override {
        ASSERT_TRUE(testing::ConnectionOverCore::prepare(holders));
        workingDir_ = holders.read(appDirectoriesProvider).value()->workingDir;
        appLog_ = workingDir_ + QStringLiteral("/app.log");
        previousPrinter_ = LogRoot::printer();
        previousThreshold_ = LogRoot::threshold();
        LogRoot::configure(LoggerLevel::info, std::make_shared<FileLogPrinter>(appLog_));
        // The lambda captures the fixture and has no context object that would end the connection
        // with it, so the handle is kept and cut in TearDown.
        toastConnection_ =
            QObject::connect(holders.read(inAppNotificationControllerProvider).get(),
                             &InAppNotificationController::toastRequested,
                             [this](const Toast& toast) { toasts << toast.message; });
    }

    // Subscriptions are dropped while the file printer is still in place, so what that logs does
    // not reach the restored printer. The environment is reset for all tests alike; unsetting a
    // variable that was not set does no harm.
    void TearDown() override {
        QObject::disconnect(toastConnection_);
        keep.clear();
        LogRoot::configure(previousThreshold_, previousPrinter_);
        for (const char* name :
             {"VELQOR_CORE_TEST_START_FAIL_TYPE", "VELQOR_CORE_TEST_START_FAIL_MESSAGE"}) {
            qunsetenv(name);
        }
        qputenv("VELQOR_CORE_TEST_ENGINE", "scripted");
    }

    // Called while the fixture's members are still being initialised. The closure copies the
    // shared pointer, so the provider hands out the very subject the tests add profiles to.
    std::vector<Override> overrides() {
        return {
            platform.override(),
            activeProfileProvider.overrideWith(
                [profiles = profiles](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
                    return profiles;
                }),
            overCore.noHelper(),
            dialogNotifierProvider.overrideWith(
                [] { return std::make_unique<FakeDialogNotifier>(); }),
        };
    }

    // A profile of two share links, checked and stored by the core.
    ProfileEntity storedProfile(const QString& id) {
        // A failed store is recorded, but the profile is returned all the same; the test then goes
        // on to connect with it.
        EXPECT_EQ(testing::storeTwoLinkConfig(holders, id), QString());
        return testing::localProfile(id, id);
    }

    // Subscribes on first use, with keep doubling as the mark that this was done. A test can
    // therefore store profiles and set environment variables before anything watches the
    // connection.
    ConnectionNotifier& connection() {
        if (keep.empty()) {
            testing::ConnectionOverCore::watch(holders, keep);
        }
        return holders.notifier(connectionNotifierProvider);
    }
    bool waitFor(const ConnectionStatus& status) {
        return testing::ConnectionOverCore::waitFor(holders, status);
    }
    // The profile is added before the first subscription, so the connection has one to start when
    // it is toggled. The result must be checked by the caller, as nothing is asserted here.
    bool connectProfile(const ProfileEntity& profile) {
        profiles->add(profile);
        connection();
        return testing::ConnectionOverCore::toggleToConnected(holders);
    }

    // Leaves out the first `from` calls: after a plain connect, which records three, calls(3)
    // starts at the fourth.
    std::vector<nlohmann::json> calls(std::size_t from = 0) const { return overCore.calls(from); }
    static std::vector<std::string> names(const std::vector<nlohmann::json>& calls) {
        return testing::ConnectionOverCore::names(calls);
    }
    QByteArray appLog() const {
        QFile file(appLog_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The cast holds because overrides() makes the dialog provider create this very type.
    FakeDialogNotifier& dialogs() {
        return static_cast<FakeDialogNotifier&>(holders.notifier(dialogNotifierProvider));
    }

    testing::FakePlatformRegistry platform;
    testing::ConnectionOverCore overCore;
    std::shared_ptr<ReplaySubject<std::optional<ProfileEntity>>> profiles =
        ReplaySubject<std::optional<ProfileEntity>>::create();
    ProviderContainer holders{overrides()};
    std::vector<Subscription> keep;
    QStringList toasts;
    QString workingDir_;
    QString appLog_;

  private:
    std::shared_ptr<LogPrinter> previousPrinter_;
    LoggerLevel previousThreshold_ = LoggerLevel::all;
    QMetaObject::Connection toastConnection_;
};

TEST_F(ConnectionOverCoreTest, ConnectSendsTheOptionsTwiceThenStartsTheProfile) {
    const auto profile = storedProfile(QStringLiteral("p1"));
    ASSERT_TRUE(connectProfile(profile));

    const auto recorded = calls();
    // Asserted rather than expected, since the lines below index three entries.
    ASSERT_EQ(names(recorded),
              (std::vector<std::string>{"ChangeTavrinSettings", "ChangeTavrinSettings", "Start"}));
    EXPECT_EQ(recorded[0]["request"], recorded[1]["request"]);
    const auto& start = recorded[2]["request"];
    EXPECT_EQ(start["configPath"].get<std::string>(),
              (workingDir_ + QStringLiteral("/configs/p1.json")).toStdString());
    EXPECT_EQ(start["configName"].get<std::string>(), "Velqor");

    const QByteArray log = appLog();
    // The second search starts at the first hit, so the order of the two states is checked too.
    // With CONNECTING at 120 and no CONNECTED after it, the search gives -1, which is not greater
    // than 120.
    const auto connecting = log.indexOf("connection status: CONNECTING");
    ASSERT_GE(connecting, 0) << log.toStdString();
    EXPECT_GT(log.indexOf("connection status: CONNECTED", connecting), connecting);
}

TEST_F(ConnectionOverCoreTest, AStartRefusedWithPermissionDeniedIsTheMissingVpnPermission) {
    const auto profile = storedProfile(QStringLiteral("p1"));
    // Both variables must be set before the toggle that makes the core start. The steps of
    // connectProfile are spelled out here because that helper waits for a connected state, which
    // this start does not reach.
    qputenv("VELQOR_CORE_TEST_START_FAIL_TYPE", "START_SERVICE");
    qputenv("VELQOR_CORE_TEST_START_FAIL_MESSAGE", "permission denied");
    profiles->add(profile);
    connection();
    ASSERT_TRUE(waitFor(ConnectionStatus::disconnected()));
    runTask(connection().toggleConnection());
    ASSERT_TRUE(processEventsUntil(
        [&] { return holders.read(connectionNotifierProvider).hasError(); }, 15000));
    ASSERT_EQ(dialogs().alerts.size(), 1u);
    EXPECT_EQ(dialogs().alerts.front().type, QStringLiteral("Missing VPN permission"));
    EXPECT_TRUE(dialogs().alerts.front().message.value_or(QString()).contains("permission denied"));
}

TEST_F(ConnectionOverCoreTest, TunnelModeWithoutAHelperFallsBackToTheSystemProxy) {
    const auto profile = storedProfile(QStringLiteral("p1"));
    runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::tun));
    ASSERT_TRUE(connectProfile(profile));
    // Comparing the whole list also proves that the toast came once. The preference check below
    // shows that the fallback is stored, not just applied to this one connection.
    EXPECT_EQ(toasts, QStringList{"Full-VPN mode needs your password. Connecting via System-proxy "
                                  "instead."});
    EXPECT_EQ(platform.plain->values.value("service-mode"),
              platform::PreferenceValue(QStringLiteral("system-proxy")));
}

TEST_F(ConnectionOverCoreTest, ChangedOptionsWhileConnectedCycleTheConnectionOnce) {
    const auto profile = storedProfile(QStringLiteral("p1"));
    ASSERT_TRUE(connectProfile(profile));
    const auto before = calls().size();
    // The updates below must be changes to options that are already loaded, so the test waits
    // until the notifier has its data.
    ASSERT_TRUE(processEventsUntil(
        [&] { return holders.read(configOptionNotifierProvider).isData(); }, 5000));

    // Two changes in quick succession should end in one cycle of four calls; a cycle for each
    // would record eight.
    runTask(holders.notifier(ConfigOptions::mixedPort).update(12401));
    runTask(holders.notifier(ConfigOptions::mixedPort).update(12402));
    ASSERT_TRUE(processEventsUntil([&] { return calls(before).size() >= 4; }, 15000));
    ASSERT_TRUE(waitFor(ConnectionStatus::connected()));
    // The condition is never true, so this simply runs the event loop for the full 500 ms. A
    // surplus second cycle gets time to show up in the calls before they are compared, and the
    // false result is of no interest.
    processEventsUntil([] { return false; }, 500);
    const auto cycle = calls(before);
    ASSERT_EQ(names(cycle), (std::vector<std::string>{"Stop", "ChangeTavrinSettings",
                                                      "ChangeTavrinSettings", "Start"}));
    // The reconnect carries the latest options.
    EXPECT_NE(cycle[1]["request"].dump().find("12402"), std::string::npos);
}

TEST_F(ConnectionOverCoreTest, SwitchingTheActiveProfileWhileConnectedRestartsInPlace) {
    const auto first = storedProfile(QStringLiteral("p1"));
    const auto second = storedProfile(QStringLiteral("p2"));
    ASSERT_TRUE(connectProfile(first));
    const auto before = calls().size();
    // Adding a second profile is the whole switch; the connection is not toggled.
    profiles->add(second);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            // Looks at the latest call alone, so settings sent ahead of the restart do not disturb
            // the check. The emptiness test protects back().
            const auto recorded = calls(before);
            return !recorded.empty() && recorded.back()["call"] == "Restart";
        },
        15000));
    const auto restart = calls(before).back()["request"];
    EXPECT_EQ(restart["delayStart"], true);
    EXPECT_EQ(restart["configPath"].get<std::string>(),
              (workingDir_ + QStringLiteral("/configs/p2.json")).toStdString());
}

// The default mode, system proxy: GNOME's proxy setting (on the keyfile back
// end under this process's private config folder) points at the mixed port
// while connected, and is put back at disconnect and at the quit's abort.
TEST_F(ConnectionOverCoreTest, TheSystemProxyModeSetsTheDesktopProxyWhileConnected) {
    using testing::DesktopProxyValues;
    DesktopProxyValues::reset();
    // Starting from 'auto' lets the test tell a restored setting from one that was merely switched
    // off at disconnect.
    DesktopProxyValues::set("org.gnome.system.proxy", "mode", "'auto'");
    const QString before = DesktopProxyValues::summary();
    ASSERT_EQ(before, "auto http :8080 https :0 socks :0");
    // The local proxy's port of this test process (the test main's).
    const int port = qEnvironmentVariableIntValue("VELQOR_CORE_TEST_MIXED_PORT");
    // The lookup gives 0 for a variable that is missing or not a number, so this catches a port
    // that was not set up.
    ASSERT_GT(port, 0);
    // Set by the core just after it reports the start.
    const auto pointed = [&] {
        return DesktopProxyValues::summary() == DesktopProxyValues::pointingAt(port);
    };
    ASSERT_TRUE(connectProfile(storedProfile(QStringLiteral("p1"))));
    EXPECT_TRUE(processEventsUntil(pointed, 10000)) << DesktopProxyValues::summary().toStdString();

    runTask(connection().toggleConnection());
    ASSERT_TRUE(waitFor(ConnectionStatus::disconnected()));
    // Read once without polling, unlike after the connect: the old setting must be back by the
    // time the disconnected state is seen.
    EXPECT_EQ(DesktopProxyValues::summary(), before);

    // The second round starts the same way but ends through abortConnection, so both ways out are
    // held to the same restored value.
    runTask(connection().toggleConnection());
    ASSERT_TRUE(waitFor(ConnectionStatus::connected()));
    EXPECT_TRUE(processEventsUntil(pointed, 10000)) << DesktopProxyValues::summary().toStdString();
    runTask(connection().abortConnection());
    ASSERT_TRUE(waitFor(ConnectionStatus::disconnected()));
    EXPECT_EQ(DesktopProxyValues::summary(), before);
}

// The core brings a dead engine back once; a second death within its
// spacing ends the connection with the failure.
TEST_F(ConnectionOverCoreTest, AnEngineKilledTwiceLeavesTheConnectionInTheErrorState) {
    // The core on v2ray, with one outbound whose server is not there: v2ray
    // runs all the same.
    qputenv("VELQOR_CORE_TEST_ENGINE", "v2ray");
    // The engine variable is set above, before the service is first read in this test.
    auto service = holders.read(tavrinCoreServiceProvider);
    const auto paths = holders.read(profilePathResolverProvider);
    QDir().mkpath(paths.directory());
    const QString work = paths.directory() + QStringLiteral("/p1.tmp.json");
    QFile file(work);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("vless://5f0c3a8e-2b6d-4c1e-9a7f-3d2e1b0c9a8d@127.0.0.1:%1#A\n")
                   .arg(testing::freePort())
                   .toUtf8());
    // QFile buffers its writes, so the file is closed before the core is asked to read it.
    file.close();
    ASSERT_TRUE(runTask(service->validateConfigByPath(paths.file(QStringLiteral("p1")), work)));
    ASSERT_TRUE(connectProfile(testing::localProfile(QStringLiteral("p1"), QStringLiteral("p1"))));
    // One child is required, because its process id is what the restarted engine is compared with.
    const auto children = testing::childProcesses("v2ray");
    ASSERT_EQ(children.size(), 1u);

    // SIGKILL cannot be caught, so the engine dies without any shutdown of its own.
    ASSERT_EQ(::kill(children[0], SIGKILL), 0);
    std::vector<pid_t> again;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            again = testing::childProcesses("v2ray");
            // The count alone could be met by the old process if it were still listed, so the id
            // must differ as well. If the first was 500, a list of just 500 keeps waiting and a
            // list of just 512 ends it.
            return again.size() == 1 && again[0] != children[0];
        },
        15000))
        << appLog().toStdString();
    EXPECT_TRUE(waitFor(ConnectionStatus::connected())) << "still connected after one death";
    ASSERT_EQ(::kill(again[0], SIGKILL), 0);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            // The failure arrives as data: a status that carries the reason. A refused start, by
            // contrast, puts the notifier itself in the error state. The checks run in this order
            // because value() and then the status inside it must exist before they are used.
            const auto state = holders.read(connectionNotifierProvider);
            return state.isData() && state.value().has_value() &&
                   state.value()->connectionFailure().has_value();
        },
        15000))
        << appLog().toStdString();
    EXPECT_TRUE(appLog().contains("CONNECTION FAILURE")) << appLog().toStdString();
    // After the failure no engine may be left running, neither the killed one nor another
    // replacement.
    EXPECT_TRUE(testing::childProcesses("v2ray").empty());
    QFile box(workingDir_ + QStringLiteral("/box.log"));
    ASSERT_TRUE(box.open(QIODevice::ReadOnly));
    EXPECT_TRUE(box.readAll().contains("v2ray exited"));
}

}  // namespace
}  // namespace velqor
