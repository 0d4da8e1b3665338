/*
 * Ends live connections by tray menu, signal and sign-out and compares what had been recorded at
 * the decisive moment, not afterwards. The fake window runs a hook just before it is destroyed,
 * and the hook copies the call files and the tray's counter. The tunnel tests that close the
 * window go through connectInTunnelMode, watchTheEnd, the trigger and expectAnOrderlyEnd, in that
 * order. The core and the helper write to files named by environment variables, so these must be
 * set before either of them starts. Holders, fakes and the profile stream are fixture members
 * shared by all steps.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptionRepositoryProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/notifier/ConfigOptionNotifierProvider.h"
#include "features/system_tray/notifier/SystemTrayNotifierProvider.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "integration/CoreProfileConfig.h"
#include "integration/CoreRecord.h"
#include "platform/elevation/ElevatedLauncherFactory.h"
#include "platform/network/LoopbackPorts.h"
#include "platform/process/PosixTerminationSignals.h"
#include "support/ChildProcesses.h"
#include "support/ConnectionOverCore.h"
#include "support/EventLoop.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakeDisplayGeometry.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeSystemAppearance.h"
#include "support/FakeTrayManager.h"
#include "support/FakeWindowManager.h"
#include "support/PrivateNetwork.h"
#include "support/ProfileValues.h"
#include "support/RunTask.h"
#include "support/ScriptFile.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// "Quit" from the tray menu and SIGTERM over the core library (on
// this run's core port) and the tunnel helper (a real child process
// on this run's helper port, launched by the connection in tunnel mode): the
// core stops and the helper exits before the window is destroyed; a sign-out
// stops the core before the state turns to signed out. One process per test.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// Reads the calls recorded so far by the core and the helper at the moment
// the window is destroyed.
class WindowManagerSeeingTheEnd : public testing::FakeWindowManager {
  public:
    // May stay empty, in which case destroy simply goes on to the base class.
    std::function<void()> beforeDestroy;
    // The hook runs before the base class, so whoever sees the window destroyed finds the snapshot
    // already filled in.
    void destroy() override {
        if (beforeDestroy) {
            beforeDestroy();
        }
        FakeWindowManager::destroy();
    }
};

class QuitOverCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::rulesStayInThisTest()) {
            // A skip in SetUp leaves out the test body but not TearDown, so TearDown has to cope
            // with a half-built fixture.
            GTEST_SKIP() << "the helper raises the tunnel only as root in a network namespace of "
                            "its own (through ctest)";
        }
        // The scripted engine opens no mixed port, and the helper raises the
        // tunnel only towards a port that answers.
        ASSERT_TRUE(mixedPort.listen(QHostAddress::LocalHost, 12334));
        ASSERT_TRUE(records.isValid());
        coreRecord = records.filePath(QStringLiteral("core-calls.jsonl"));
        helperRecord = records.filePath(QStringLiteral("helper-calls"));
        qputenv(testing::kCoreRecordVariable, coreRecord.toUtf8());
        // Inherited by the helper the connection launches.
        qputenv("VELQOR_HELPER_RECORD", helperRecord.toUtf8());
        // An older helper on the port would answer in place of the one the connection is to
        // launch, and its commands would not be in this record.
        ASSERT_FALSE(helperAnswers()) << "something already listens on this run's helper port";

        // The fakes are published before any holder is read, so that the window and tray holders
        // find them when they are built.
        platform.registry.publish<platform::TrayManager>(tray);
        platform.registry.publish<platform::WindowManager>(window);
        platform.registry.publish<platform::DisplayGeometry>(displays);
        platform.registry.publish<platform::SystemAppearance>(appearance);
        runTask(holders.future(appDirectoriesProvider));
        // Directories, preferences and options load asynchronously and are awaited here, which
        // lets the tests read dependent holders directly.
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        ASSERT_TRUE(runTask(holders.future(configOptionRepositoryProvider)));
    }

    void TearDown() override {
        // Drops the subscriptions first, so the holders kept alive by them are let go before the
        // helper is asked to exit.
        keep.clear();
        // A helper left by a failed test goes now rather than with the process.
        if (helperAnswers()) {
            runTask(holders.read(macosTunHelperServiceProvider)->shutdown(), 15000);
        }
        qunsetenv(testing::kCoreRecordVariable);
        qunsetenv("VELQOR_HELPER_RECORD");
        // Puts back the engine that the last test switches, so the choice does not carry over
        // within one process.
        qputenv("VELQOR_CORE_TEST_ENGINE", "scripted");
    }

    // Probes the port with a real connection attempt, so it tells whether something listens, not
    // who.
    static bool helperAnswers() {
        return runTask(MacosTunHelperService::isPortOpen(LoopbackPorts::helper()));
    }

    // Called while the member holders is being initialized, so it may use only members declared
    // above that one, here platform and profiles.
    std::vector<Override> overrides() {
        return {
            platform.override(),
            activeProfileProvider.overrideWith(
                [profiles = profiles](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
                    // The lambda holds a copy of the pointer, so a profile added later by a test
                    // goes to the same subject. Being a replay subject, it also gives earlier
                    // values to holders that subscribe afterwards.
                    return profiles;
                }),
            // VELQOR_ELEVATION=none (set by the test main): the helper beside
            // this executable, started without elevation.
            macosTunHelperServiceProvider.overrideWithValue(std::make_shared<MacosTunHelperService>(
                platform::ElevatedLauncherFactory::create())),
            dialogNotifierProvider.overrideWith(
                [] { return std::make_unique<testing::FakeDialogNotifier>(); }),
        };
    }

    // A profile of two share links, checked and stored by the core.
    ProfileEntity storedProfile(const QString& id) {
        // The helper returns an error text, so an empty string stands for success.
        EXPECT_EQ(testing::storeTwoLinkConfig(holders, id), QString());
        return testing::localProfile(id, id);
    }

    bool waitFor(const ConnectionStatus& status) {
        // Loading and error states never match, even if an old value is still there. Returns false
        // once 20 seconds have passed.
        return processEventsUntil(
            [&] {
                const auto state = holders.read(connectionNotifierProvider);
                return state.isData() && state.value() == status;
            },
            20000);
    }

    // The start, stop and restart calls the core recorded.
    std::vector<std::string> coreCalls() const {
        auto names =
            testing::ConnectionOverCore::names(testing::ConnectionOverCore::callsIn(coreRecord));
        // Settings calls are left out, so the tests compare the order of starts and stops and do
        // not depend on how often options are sent.
        std::erase(names, "ChangeTavrinSettings");
        return names;
    }
    // The helper's record without its launch line.
    QStringList helperCommands() const {
        QStringList lines = testing::readLines(helperRecord);
        // What remains are the commands the helper carried out and its exit line, so last() can be
        // compared with the exit.
        lines.removeIf([](const QString& line) { return line.startsWith("tunnel run"); });
        return lines;
    }

    QTemporaryDir records;
    QString coreRecord;
    QString helperRecord;
    testing::FakePlatformRegistry platform;
    std::shared_ptr<testing::FakeTrayManager> tray = std::make_shared<testing::FakeTrayManager>();
    std::shared_ptr<WindowManagerSeeingTheEnd> window =
        std::make_shared<WindowManagerSeeingTheEnd>();
    std::shared_ptr<testing::FakeDisplayGeometry> displays =
        std::make_shared<testing::FakeDisplayGeometry>();
    std::shared_ptr<testing::FakeSystemAppearance> appearance =
        std::make_shared<testing::FakeSystemAppearance>();
    std::shared_ptr<ReplaySubject<std::optional<ProfileEntity>>> profiles =
        ReplaySubject<std::optional<ProfileEntity>>::create();
    // Must stay below platform and profiles, which overrides() reads. The subscriptions in keep
    // are declared after it and so are destroyed first.
    ProviderContainer holders{overrides()};
    std::vector<Subscription> keep;

    void connectInTunnelMode();
    void watchTheEnd();
    void expectAnOrderlyEnd();
    std::vector<std::string> coreAtDestroy;
    QStringList helperAtDestroy;
    // No real count is -1, so a hook that never ran cannot pass for a tray that was never removed.
    int trayDestroysAtDestroy = -1;
    QTcpServer mixedPort;
};

// Connects in tunnel mode: the core started, the helper raised the tunnel.
void QuitOverCoreTest::connectInTunnelMode() {
    // The mode is stored before the connection holder is built and toggled, because it decides
    // whether a helper is launched at all.
    runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::tun));
    const auto profile = storedProfile(QStringLiteral("p1"));
    profiles->add(profile);
    keep.push_back(holders.subscribe(connectionNotifierProvider));
    keep.push_back(holders.subscribe(configOptionNotifierProvider));
    // The toggle acts on the current state, so the holder has to have settled on disconnected for
    // it to mean connect.
    ASSERT_TRUE(waitFor(ConnectionStatus::disconnected()));
    runTask(holders.notifier(connectionNotifierProvider).toggleConnection(), 20000);
    ASSERT_TRUE(waitFor(ConnectionStatus::connected()));
    // The helper's line may reach its file later than the connected state reaches the holder, so
    // it is awaited on its own; on a timeout the whole record is printed.
    ASSERT_TRUE(processEventsUntil(
        [&] { return helperCommands().join('\n').contains("tunnel activate"); }, 20000))
        << testing::readLines(helperRecord).join('\n').toStdString();
    ASSERT_TRUE(helperAnswers());
    // The baseline for the end: with one Start here, exactly one Stop may follow.
    EXPECT_EQ(coreCalls(), std::vector<std::string>{"Start"});
}

// Builds the window and tray holders and notes what the core, the helper
// and the tray had seen when the window is destroyed.
void QuitOverCoreTest::watchTheEnd() {
    // The window holder is built before the tray holder, and both are kept subscribed so they can
    // take part in the quit.
    runTask(holders.future(windowNotifierProvider));
    keep.push_back(holders.subscribe(windowNotifierProvider));
    keep.push_back(holders.subscribe(systemTrayNotifierProvider));
    ASSERT_TRUE(runTask(holders.future(systemTrayNotifierProvider)));
    ASSERT_FALSE(tray->icon.isEmpty());
    // Copies the values instead of checking them here, so the assertions run in the test itself
    // and not inside the window's destruction.
    window->beforeDestroy = [&] {
        coreAtDestroy = coreCalls();
        helperAtDestroy = helperCommands();
        trayDestroysAtDestroy = tray->destroyCalls;
    };
}

void QuitOverCoreTest::expectAnOrderlyEnd() {
    ASSERT_TRUE(window->destroyed);
    EXPECT_EQ(coreAtDestroy, (std::vector<std::string>{"Start", "Stop"}));
    ASSERT_FALSE(helperAtDestroy.isEmpty());
    // The exit line being last means no command followed it, and the count below rules out a
    // second exit.
    EXPECT_EQ(helperAtDestroy.last(), "tunnel exit: ok")
        << helperAtDestroy.join('\n').toStdString();
    EXPECT_EQ(helperAtDestroy.filter("tunnel exit").size(), 1);
    EXPECT_EQ(trayDestroysAtDestroy, 1) << "the tray icon is removed first";
    // No call comes after the removal, so nothing brings the icon back during the quit.
    EXPECT_EQ(tray->calls.last(), "destroy");
    // The port is polled, since the helper process may need a moment to go after writing its last
    // line.
    EXPECT_TRUE(processEventsUntil([] { return !helperAnswers(); }, 5000));
}

TEST_F(QuitOverCoreTest, QuitStopsTheCoreAndTheHelperBeforeTheWindowGoes) {
    // An ASSERT inside a helper function only leaves that function; this wrapper makes the test
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(connectInTunnelMode());
    ASSERT_NO_FATAL_FAILURE(watchTheEnd());
    runTask(holders.notifier(systemTrayNotifierProvider).handleMenuItem(QStringLiteral("quit")),
            20000);
    expectAnOrderlyEnd();
}

// A desktop log-out sends SIGTERM: the same sequence runs, started from the
// event loop.
TEST_F(QuitOverCoreTest, SigtermWhileConnectedStopsTheCoreAndTheHelperBeforeTheWindowGoes) {
    auto terminations = std::make_shared<platform::PosixTerminationSignals>();
    // Without an installed handler the default action of SIGTERM would end the test process
    // itself.
    ASSERT_TRUE(terminations->isInstalled());
    // Published before watchTheEnd builds the window and tray holders, so that they find it in the
    // registry.
    platform.registry.publish<platform::TerminationSignals>(terminations);
    ASSERT_NO_FATAL_FAILURE(connectInTunnelMode());
    ASSERT_NO_FATAL_FAILURE(watchTheEnd());

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    // There is no task to wait for after a signal, so the loop is run until the window has gone.
    ASSERT_TRUE(processEventsUntil([&] { return window->destroyed; }, 20000));
    expectAnOrderlyEnd();
}

// Logout while connected: the core has stopped by the time the sign-in
// state (and with it the router) turns to signed out.
TEST_F(QuitOverCoreTest, SigningOutWhileConnectedStopsTheCoreBeforeTheSignInPage) {
    // The token has to be in the store before the sign-in holder is first read, because that read
    // decides whether the user is signed in.
    platform.secure->values.insert(QStringLiteral("jwt_token"), QStringLiteral("a-token"));
    ASSERT_TRUE(runTask(holders.future(authNotifierProvider)).signedIn);
    ASSERT_NO_FATAL_FAILURE(connectInTunnelMode());

    std::optional<std::vector<std::string>> coreAtSignOut;
    std::optional<ConnectionStatus> statusAtSignOut;
    keep.push_back(holders.listen(authNotifierProvider, [&](const auto&, const auto& next) {
        // Takes the snapshot at the first signed-out state only; later ones cannot overwrite it,
        // and states without a value are passed over.
        if (next.value() && !next.value()->signedIn && !coreAtSignOut) {
            coreAtSignOut = coreCalls();
            statusAtSignOut = holders.read(connectionNotifierProvider).value();
        }
    }));
    runTask(holders.notifier(authNotifierProvider).signOut(), 20000);

    ASSERT_TRUE(coreAtSignOut.has_value());
    EXPECT_EQ(*coreAtSignOut, (std::vector<std::string>{"Start", "Stop"}));
    // An empty optional would not equal the status, so this also fails if no status was available
    // at that moment.
    EXPECT_EQ(statusAtSignOut, ConnectionStatus::disconnected());
    EXPECT_TRUE(platform.secure->values.isEmpty());
    // Signing out lowers the tunnel with a deactivate command, whereas quitting makes the helper
    // exit. The line may arrive after the sign-out has finished, hence the wait.
    EXPECT_TRUE(processEventsUntil(
        [&] { return helperCommands().join('\n').contains("tunnel deactivate"); }, 5000))
        << helperCommands().join('\n').toStdString();
}

TEST_F(QuitOverCoreTest, QuittingWhileConnectedLeavesNoV2rayProcess) {
    // Chosen before the core is used, so that connecting starts a real v2ray child process.
    qputenv("VELQOR_CORE_TEST_ENGINE", "v2ray");
    // Proxy mode needs no tunnel, so this test is about the engine's child process and not about
    // the helper.
    runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::proxy));
    auto service = holders.read(tavrinCoreServiceProvider);
    const auto paths = holders.read(profilePathResolverProvider);
    QDir().mkpath(paths.directory());
    const QString work = paths.directory() + QStringLiteral("/p1.tmp.json");
    QFile file(work);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("trojan://secret@127.0.0.1:9?security=none#T\n");
    file.close();
    // The file is stored under the resolver's path for the id p1, the same id the active profile
    // gets below, so the connection can find it.
    ASSERT_TRUE(runTask(service->validateConfigByPath(paths.file(QStringLiteral("p1")), work)));
    profiles->add(testing::localProfile(QStringLiteral("p1"), QStringLiteral("p1")));
    keep.push_back(holders.subscribe(connectionNotifierProvider));
    keep.push_back(holders.subscribe(configOptionNotifierProvider));
    ASSERT_TRUE(waitFor(ConnectionStatus::disconnected()));
    runTask(holders.notifier(connectionNotifierProvider).toggleConnection(), 20000);
    ASSERT_TRUE(waitFor(ConnectionStatus::connected()));
    // Establishes that there is a child to clean up; without it the count of 0 at the end would
    // prove nothing.
    ASSERT_EQ(testing::childProcesses("v2ray").size(), 1u);

    runTask(holders.future(windowNotifierProvider));
    keep.push_back(holders.subscribe(systemTrayNotifierProvider));
    ASSERT_TRUE(runTask(holders.future(systemTrayNotifierProvider)));
    // Starts at a number the final check rejects, so the test fails if the hook is never run.
    std::size_t childrenAtDestroy = 99;
    // Counts the children at the moment of destruction; a count after the quit could miss one that
    // ended too late.
    window->beforeDestroy = [&] { childrenAtDestroy = testing::childProcesses("v2ray").size(); };
    runTask(holders.notifier(systemTrayNotifierProvider).handleMenuItem(QStringLiteral("quit")),
            20000);
    ASSERT_TRUE(window->destroyed);
    EXPECT_EQ(childrenAtDestroy, 0u);
}

}  // namespace
}  // namespace velqor
