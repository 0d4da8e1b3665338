/*
 * Takes MacosTunHelperService through one whole life of a helper process: launch, two activations,
 * deactivation and shutdown, then calls made after it has gone. The runs append to one record
 * file, whose path is passed through the environment. The order of the service calls is therefore
 * the order of the lines compared at the end, and moving a call means moving its line.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "HelperRun.h"
#include "features/connection/data/MacosTunHelperService.h"
#include "platform/elevation/ElevatedLauncherFactory.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"
#include "support/ScriptFile.h"

using velqor::MacosTunHelper;
using velqor::MacosTunHelperService;
using velqor::platform::ElevatedLauncherFactory;
using velqor::testing::helperAnswers;
using velqor::testing::noHelperAnswers;
using velqor::testing::processEventsUntil;
using velqor::testing::readLines;
using velqor::testing::runHelper;
using velqor::testing::runTask;

namespace {

// Sets an environment variable for the length of a scope. The destructor unsets it and restores no
// earlier value, so it suits only names that were not set before.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
    ~ScopedEnv() { qunsetenv(name_); }

  private:
    // The text is not copied: it must outlive this object, as the string literals passed here do.
    const char* name_;
};

}  // namespace

TEST(TunHelperIntegration, LaunchesActivatesDeactivatesAndExitsTheStandIn) {
    ASSERT_TRUE(noHelperAnswers()) << "something already listens on this run's helper port";
    QTemporaryDir dir;
    const auto record = dir.filePath("record");
    ScopedEnv recordTo("VELQOR_HELPER_RECORD", record.toUtf8());

    // VELQOR_ELEVATION=none (set by the test main): the same command, not elevated.
    MacosTunHelperService service(ElevatedLauncherFactory::create());
    ASSERT_EQ(runTask(service.ensure(), 15000), MacosTunHelper::helperRunning);
    EXPECT_TRUE(helperAnswers());

    EXPECT_EQ(runTask(service.activate(12334, "gvisor", true), 15000), true);
    {
        // Set for this block alone, so the second activation is refused and the deactivation after
        // it runs without the variable.
        ScopedEnv failing("VELQOR_HELPER_FAIL_ACTIVATE", "1");
        EXPECT_EQ(runTask(service.activate(2080, "mixed", false), 15000), false);
    }
    EXPECT_TRUE(runTask(service.deactivate(), 15000));

    // Already running: no second launch.
    EXPECT_EQ(runTask(service.ensure(), 15000), MacosTunHelper::helperRunning);

    EXPECT_TRUE(runTask(service.shutdown(), 15000));
    EXPECT_FALSE(helperAnswers());
    // Gone: deactivate and shutdown now start nothing.
    EXPECT_TRUE(runTask(service.deactivate(), 15000));
    EXPECT_TRUE(runTask(service.shutdown(), 15000));

    // Two ensure() calls but one "tunnel run" line show that the second launched nothing. The
    // single deactivate and exit lines show the same for the calls made after the shutdown.
    EXPECT_EQ(readLines(record),
              (QStringList{
                  "tunnel run -D /var/lib/velqor --watch-pid " +
                      QString::number(QCoreApplication::applicationPid()),
                  "tunnel activate --port 12334 --stack gvisor --strict-route=true: ok",
                  "tunnel activate --port 2080 --stack mixed --strict-route=false: failed",
                  "tunnel deactivate: ok",
                  "tunnel exit: ok",
              }));
    // The daemon has left: its control socket no longer answers.
    EXPECT_TRUE(processEventsUntil([] {
        return runHelper({"tunnel", "deactivate"}).exitCode == 3;
    }));
}
