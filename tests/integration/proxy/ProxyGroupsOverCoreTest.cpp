/*
 * Checks that a proxy choice made in the app travels to a running core and returns on the streams
 * the proxy holders listen to, and that a latency test fills in delays. The fixture sets up one
 * service; the test then starts the core on it and passes that same service to a container, so
 * holders and fixture talk to one core. Progress arrives through the event loop, so results are
 * waited for with a time limit. The container is local to the test and goes before TearDown stops
 * the service.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/directories/AppDirectories.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/connection/notifier/ServiceRunningProvider.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "features/proxy/notifier/ProxiesOverviewNotifierProvider.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"
#include "tavrincore/CoreInterfaceDesktop.h"
#include "tavrincore/TavrinCoreProcess.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// The proxy holders over the core service and the core library on
// this run's core port (the test main gives each test process a free one).

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// Connected, as far as the proxy holders are concerned.
class Connected : public ServiceRunningNotifier {
  protected:
    // The value is set during the build, so a reader of the override finds true at once and no
    // connection has to be made.
    void performBuild() override { setData(true); }
};

class ProxyGroupsOverCoreTest : public ::testing::Test {
  protected:
    // Leaves the service set up but not started: the core needs a stored profile first, which
    // startCore provides.
    void SetUp() override {
        const auto directories = AppDirectories::load();
        ASSERT_TRUE(directories.has_value());
        directories_ = *directories;

        TavrinCoreService::Dependencies dependencies;
        // Reads the fixture's copy at each call, which is why directories_ is declared before
        // service and so destroyed after it.
        dependencies.directories = [this]() -> tl::expected<Directories, AnyError> {
            return directories_;
        };
        dependencies.debugMode = [] { return false; };
        dependencies.logLevel = [] { return QStringLiteral("warn"); };
        dependencies.showErrorToast = [](const QString&) {};
        dependencies.raiseRestartSignal = [] {};
        service = std::make_shared<TavrinCoreService>(
            std::make_shared<CoreInterfaceDesktop>(TavrinCoreProcess::shared()),
            std::move(dependencies));
        ASSERT_TRUE(runTask(service->setup()).has_value());
    }

    void TearDown() override {
        // An ASSERT in SetUp can return before the service exists, and TearDown still runs then.
        if (service) {
            runTask(service->stop());
        }
    }

    // Starts the core with a profile of two share links.
    void startCore() {
        const QString configs = directories_.workingDir + QStringLiteral("/configs");
        QDir().mkpath(configs);
        const QString work = configs + QStringLiteral("/p.tmp.json");
        QFile file(work);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("trojan://pw@a.example:443#A\nvless://id@b.example:8443#B\n");
        // Closing flushes the links to disk before the core is asked to read them by path.
        file.close();
        const QString profile = configs + QStringLiteral("/p.json");
        // The stored path comes first and the path of the raw links second; start is then given
        // the stored one.
        const auto checked = runTask(service->validateConfigByPath(profile, work));
        ASSERT_TRUE(checked.has_value()) << checked.error().toStdString();
        const auto started = runTask(service->start(profile, true));
        ASSERT_TRUE(started.has_value());
    }

    Directories directories_;
    std::shared_ptr<TavrinCoreService> service;
    testing::FakePlatformRegistry platform;
};

TEST_F(ProxyGroupsOverCoreTest, AChosenOutboundComesBackFromTheCoreAsTheSelection) {
    startCore();
    ProviderContainer container(
        {platform.override(), tavrinCoreServiceProvider.overrideWithValue(service),
         serviceRunningProvider.overrideWith([] { return std::make_unique<Connected>(); })});
    // The store loads asynchronously, so it is finished before the holders below are built.
    ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
    // Both handles stay in scope to the end of the test, which keeps the two holders subscribed
    // while the core publishes.
    auto page = container.subscribe(proxiesOverviewNotifierProvider);
    auto home = container.subscribe(activeProxyNotifierProvider);
    auto& overview = container.notifier(proxiesOverviewNotifierProvider);

    // Reads the state afresh at each call. Loading, an error and data holding a null group all
    // come out as nullptr, so the waits have one case to test.
    const auto shownGroup = [&]() -> ProxiesOverviewNotifier::Group {
        const auto state = container.read(proxiesOverviewNotifierProvider);
        return state.isData() && *state.value() ? *state.value() : nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return shownGroup() != nullptr; }, 5000));
    const auto first = shownGroup();
    EXPECT_EQ(first->tag(), "select");
    // The first single outbound the core lists, other than the current choice.
    std::string chosen;
    // Groups are passed over, and so is the current selection: choosing it again would let the
    // wait below succeed without any change.
    for (const auto& item : first->items()) {
        if (!item.isgroup() && item.tag() != first->selected()) {
            chosen = item.tag();
            break;
        }
    }
    ASSERT_FALSE(chosen.empty());

    runTask(overview.changeProxy(QStringLiteral("select"), QString::fromStdString(chosen)));
    // Marked at once; the core then republishes both streams with the choice
    // (the active proxy comes from the core alone).
    EXPECT_EQ(overview.items()->selectedTag(), QString::fromStdString(chosen));
    // Both holders must agree on the choice. The active proxy is tested for null before its tag is
    // read, since it may have no value yet.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto group = shownGroup();
            return group && group->selected() == chosen &&
                   container.read(activeProxyNotifierProvider).value() &&
                   container.read(activeProxyNotifierProvider).value()->tag() == chosen;
        },
        5000));

    // A latency test of the shown group brings delays with the next group.
    runTask(overview.urlTest());
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto group = shownGroup();
            if (!group) {
                return false;
            }
            // One single outbound with a delay above 0 is enough; groups are not counted, and a
            // delay of 0 keeps the wait going.
            for (const auto& item : group->items()) {
                if (!item.isgroup() && item.urltestdelay() > 0) {
                    return true;
                }
            }
            return false;
        },
        5000));
}

}  // namespace
}  // namespace velqor
