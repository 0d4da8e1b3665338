/*
 * Drives the tray menu's quit action through the connection, window and tray notifiers while the
 * tray, window and displays are fakes, and checks what had already stopped at the moment the
 * window is destroyed. The fixture directs the core and helper records to files in a temporary
 * directory and resolves the providers the tests start from. A test then connects, notes the state
 * before quitting, sets a hook on the fake window and picks "quit". The hook takes snapshots, and
 * the assertions read them after the quit task has finished.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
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
#include "integration/StandInCoreRecord.h"
#include "integration/StandInProfileConfig.h"
#include "platform/elevation/ElevatedLauncherFactory.h"
#include "platform/network/LoopbackPorts.h"
#include "support/ChildProcesses.h"
#include "support/EventLoop.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakeDisplayGeometry.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeSystemAppearance.h"
#include "support/FakeTrayManager.h"
#include "support/FakeWindowManager.h"
#include "support/ProfileValues.h"
#include "support/RunTask.h"
#include "support/ScriptFile.h"
#include "support/StandInConnection.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// "Quit" from the tray menu over the stand-in core library (on this run's
// core port) and the stand-in tunnel helper (a real child process on this
// run's helper port, launched by the connection in tunnel mode): the core
// stops and the helper exits before the window is destroyed; one process
// per test.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// Reads the calls recorded so far by the core and the helper at the moment
// the window is destroyed.
class WindowManagerSeeingTheEnd : public testing::FakeWindowManager {
  public:
    // Stays empty until a test sets it, so a destroy before that goes straight to the fake. The
    // tests' hooks capture locals by reference, so the window has to be destroyed before the test
    // body returns.
    std::function<void()> beforeDestroy;
    void destroy() override {
        if (beforeDestroy) {
            beforeDestroy();
        }
        FakeWindowManager::destroy();
    }
};

class QuitStandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here or below skips the test body, but TearDown still runs, so it must
        // cope with a setup that stopped halfway.
        ASSERT_TRUE(records.isValid());
        coreRecord = records.filePath(QStringLiteral("core-calls.jsonl"));
        helperRecord = records.filePath(QStringLiteral("helper-calls"));
        qputenv(testing::kStandInCoreRecordVariable, coreRecord.toUtf8());
        // Inherited by the helper the connection launches.
        qputenv("VELQOR_HELPER_RECORD", helperRecord.toUtf8());
        // An open port shows only that something listens. Ruling out an earlier listener here is
        // what lets a later answer stand for the helper this test launched.
        ASSERT_FALSE(helperAnswers()) << "something already listens on this run's helper port";

        // Published before any provider is read, so a lookup in the registry finds the fake. The
        // tests keep shared pointers to the same objects and inspect them afterwards.
        platform.registry.publish<platform::TrayManager>(tray);
        platform.registry.publish<platform::WindowManager>(window);
        platform.registry.publish<platform::DisplayGeometry>(displays);
        platform.registry.publish<platform::SystemAppearance>(appearance);
        runTask(holders.future(appDirectoriesProvider));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        ASSERT_TRUE(runTask(holders.future(configOptionRepositoryProvider)));
    }

    void TearDown() override {
        keep.clear();
        // A helper left by a failed test goes now rather than with the process.
        if (helperAnswers()) {
            runTask(holders.read(macosTunHelperServiceProvider)->shutdown(), 15000);
        }
        qunsetenv(testing::kStandInCoreRecordVariable);
        qunsetenv("VELQOR_HELPER_RECORD");
        // Undoes the v2ray choice of the second test. The variable is set rather than removed, so
        // it reads "scripted" after either test.
        qputenv("VELQOR_STANDIN_CORE_ENGINE", "scripted");
    }

    static bool helperAnswers() {
        return runTask(MacosTunHelperService::isPortOpen(LoopbackPorts::helper()));
    }

    std::vector<Override> overrides() {
        return {
            platform.override(),
            activeProfileProvider.overrideWith(
                [profiles = profiles](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
                    // The tests add their profile before they subscribe to the connection, so they
                    // count on the subject handing earlier values to later listeners.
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
        // An empty string means the config was stored. The check is non-fatal because gtest's
        // ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(testing::storeTwoLinkConfig(holders, id), QString());
        return testing::localProfile(id, id);
    }

    bool waitFor(const ConnectionStatus& status) {
        return processEventsUntil(
            [&] {
                // Read afresh on each check. A loading or failed state counts as "not yet", so an
                // error does not end the wait early; it shows up as false when the time runs out.
                const auto state = holders.read(connectionNotifierProvider);
                return state.isData() && state.value() == status;
            },
            20000);
    }

    // The start, stop and restart calls the core recorded.
    std::vector<std::string> coreCalls() const {
        auto names =
            testing::StandInConnection::names(testing::StandInConnection::callsIn(coreRecord));
        // Settings changes are dropped so that the tests can compare exact lists:
        // ChangeTavrinSettings, Start, Stop becomes Start, Stop.
        std::erase(names, "ChangeTavrinSettings");
        return names;
    }
    // The helper's record without its launch line.
    QStringList helperCommands() const {
        QStringList lines = testing::readLines(helperRecord);
        lines.removeIf([](const QString& line) { return line.startsWith("tunnel run"); });
        return lines;
    }

    // Declared first and so destroyed last: the record files outlive the container and whatever it
    // holds.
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
    // Members are initialised in declaration order, and overrides() uses platform and profiles, so
    // both must stay above this line. The subscriptions in keep are declared below it and so are
    // released before the container.
    ProviderContainer holders{overrides()};
    std::vector<Subscription> keep;
};

TEST_F(QuitStandInTest, QuitStopsTheCoreAndTheHelperBeforeTheWindowGoes) {
    runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::tun));
    const auto profile = storedProfile(QStringLiteral("p1"));
    profiles->add(profile);
    keep.push_back(holders.subscribe(connectionNotifierProvider));
    keep.push_back(holders.subscribe(configOptionNotifierProvider));
    // Toggling depends on the current state, so the test first waits for a known one.
    ASSERT_TRUE(waitFor(ConnectionStatus::disconnected()));
    runTask(holders.notifier(connectionNotifierProvider).toggleConnection(), 20000);
    ASSERT_TRUE(waitFor(ConnectionStatus::connected()));
    // The record is written by another process and can lag behind the connected status, so it is
    // polled rather than read once.
    ASSERT_TRUE(processEventsUntil(
        [&] { return helperCommands().join('\n').contains("tunnel activate"); }, 20000))
        << testing::readLines(helperRecord).join('\n').toStdString();
    ASSERT_TRUE(helperAnswers());
    EXPECT_EQ(coreCalls(), std::vector<std::string>{"Start"});

    runTask(holders.future(windowNotifierProvider));
    keep.push_back(holders.subscribe(systemTrayNotifierProvider));
    ASSERT_TRUE(runTask(holders.future(systemTrayNotifierProvider)));
    ASSERT_FALSE(tray->icon.isEmpty());

    std::vector<std::string> coreAtDestroy;
    QStringList helperAtDestroy;
    // No count can be -1, so a hook that never ran cannot pass for a correct result.
    int trayDestroysAtDestroy = -1;
    window->beforeDestroy = [&] {
        coreAtDestroy = coreCalls();
        helperAtDestroy = helperCommands();
        trayDestroysAtDestroy = tray->destroyCalls;
    };
    runTask(holders.notifier(systemTrayNotifierProvider).handleMenuItem(QStringLiteral("quit")),
            20000);

    ASSERT_TRUE(window->destroyed);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(coreAtDestroy, (std::vector<std::string>{"Start", "Stop"}));
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(helperAtDestroy.isEmpty());
    EXPECT_EQ(helperAtDestroy.last(), "tunnel exit: ok")
        << helperAtDestroy.join('\n').toStdString();
    // The filter matches any outcome after "tunnel exit", so a failed attempt followed by a good
    // one would give 2.
    EXPECT_EQ(helperAtDestroy.filter("tunnel exit").size(), 1);
    EXPECT_EQ(trayDestroysAtDestroy, 1) << "the tray icon is removed first";
    EXPECT_EQ(tray->calls.last(), "destroy");
    // The exit line does not prove that the process has gone, so the port is polled until nothing
    // answers.
    EXPECT_TRUE(processEventsUntil([] { return !helperAnswers(); }, 5000));
}

TEST_F(QuitStandInTest, QuittingWhileConnectedLeavesNoV2rayProcess) {
    qputenv("VELQOR_STANDIN_CORE_ENGINE", "v2ray");
    runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::proxy));
    auto service = holders.read(tavrinCoreServiceProvider);
    const auto paths = holders.read(profilePathResolverProvider);
    // Opening a file for writing does not create its folder.
    QDir().mkpath(paths.directory());
    const QString work = paths.directory() + QStringLiteral("/p1.tmp.json");
    QFile file(work);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("trojan://secret@127.0.0.1:9?security=none#T\n");
    // Closing flushes the buffered link to disk before the core is asked to read the file.
    file.close();
    ASSERT_TRUE(runTask(service->validateConfigByPath(paths.file(QStringLiteral("p1")), work)));
    profiles->add(testing::localProfile(QStringLiteral("p1"), QStringLiteral("p1")));
    keep.push_back(holders.subscribe(connectionNotifierProvider));
    keep.push_back(holders.subscribe(configOptionNotifierProvider));
    ASSERT_TRUE(waitFor(ConnectionStatus::disconnected()));
    runTask(holders.notifier(connectionNotifierProvider).toggleConnection(), 20000);
    ASSERT_TRUE(waitFor(ConnectionStatus::connected()));
    // Exactly one child before quitting is what gives the later zero its meaning.
    ASSERT_EQ(testing::childProcesses("v2ray").size(), 1u);

    runTask(holders.future(windowNotifierProvider));
    keep.push_back(holders.subscribe(systemTrayNotifierProvider));
    ASSERT_TRUE(runTask(holders.future(systemTrayNotifierProvider)));
    // Starts at a value the final check rejects, in case the hook never runs.
    std::size_t childrenAtDestroy = 99;
    // Counted inside the hook, so a process that ends only after the window has gone still counts
    // as left behind.
    window->beforeDestroy = [&] { childrenAtDestroy = testing::childProcesses("v2ray").size(); };
    runTask(holders.notifier(systemTrayNotifierProvider).handleMenuItem(QStringLiteral("quit")),
            20000);
    ASSERT_TRUE(window->destroyed);
    EXPECT_EQ(childrenAtDestroy, 0u);
}

}  // namespace
}  // namespace velqor
