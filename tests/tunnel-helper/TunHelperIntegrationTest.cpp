/*
 * Takes the app's helper service through one life of the helper: launch, activation towards an
 * answering and a silent port, deactivation, a repeated ensure, shutdown, and calls after
 * shutdown. The run leaves a record file, which is compared with a list built for the user and
 * namespace the test runs in. The order of the calls matters, because the list is compared line by
 * line.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>

#include "HelperRun.h"
#include "features/connection/data/MacosTunHelperService.h"
#include "platform/elevation/ElevatedLauncherFactory.h"
#include "support/EventLoop.h"
#include "support/FreePort.h"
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

class ScopedEnv {
  public:
    // The destructor removes the variable rather than restoring an earlier value. The name is kept
    // as a bare pointer, so it must outlive the object, as a string literal does.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
    ~ScopedEnv() { qunsetenv(name_); }

  private:
    const char* name_;
};

}  // namespace

TEST(TunHelperIntegration, LaunchesActivatesDeactivatesAndExitsTheHelper) {
    ASSERT_TRUE(noHelperAnswers()) << "something already listens on this run's helper port";
    QTemporaryDir dir;
    const auto record = dir.filePath("record");
    // A process gets its environment when it starts, so this has to stand before the first
    // ensure().
    ScopedEnv recordTo("VELQOR_HELPER_RECORD", record.toUtf8());
    // The core's port, which the tunnel sends traffic to.
    QTcpServer corePort;
    ASSERT_TRUE(corePort.listen(QHostAddress::LocalHost, 0));
    const int port = corePort.serverPort();
    const int silentPort = velqor::testing::freePort();

    // VELQOR_ELEVATION=none (set by the test main): the same command, not elevated.
    MacosTunHelperService service(ElevatedLauncherFactory::create());
    ASSERT_EQ(runTask(service.ensure(), 15000), MacosTunHelper::helperRunning);
    EXPECT_TRUE(helperAnswers());

    // Raised only by a root helper, and only towards a port that answers.
    const bool root = velqor::testing::rulesStayInThisTest();
    // Root in the machine's own namespace skips this call, since success there would change the
    // real firewall. Other users expect false, root in a private namespace expects true.
    if (::geteuid() != 0 || root) {
        EXPECT_EQ(runTask(service.activate(port, "gvisor", true), 15000), root);
    }
    // Fails for every user, so it runs unconditionally; only the recorded reason differs.
    EXPECT_EQ(runTask(service.activate(silentPort, "mixed", false), 15000), false);
    EXPECT_TRUE(runTask(service.deactivate(), 15000));

    // Already running: no second launch.
    EXPECT_EQ(runTask(service.ensure(), 15000), MacosTunHelper::helperRunning);

    EXPECT_TRUE(runTask(service.shutdown(), 15000));
    EXPECT_FALSE(helperAnswers());
    // Gone: deactivate and shutdown now start nothing.
    EXPECT_TRUE(runTask(service.deactivate(), 15000));
    EXPECT_TRUE(runTask(service.shutdown(), 15000));

    QStringList expected = {"tunnel run -D /var/lib/velqor --watch-pid " +
                            QString::number(QCoreApplication::applicationPid())};
    if (root) {
        expected << "tunnel activate --port " + QString::number(port) +
                        " --stack gvisor --strict-route=true: ok";
    } else if (::geteuid() != 0) {
        expected << "tunnel activate --port " + QString::number(port) +
                        " --stack gvisor --strict-route=true: failed: the helper does not run as "
                        "root, so it cannot change the firewall";
    }
    // The check for root comes before the probe of the port: a helper without root reports the
    // missing right even though this port is silent as well.
    expected << "tunnel activate --port " + QString::number(silentPort) +
                    " --stack mixed --strict-route=false: failed: " +
                    (::geteuid() != 0 ? QString("the helper does not run as root, so it cannot "
                                                "change the firewall")
                                      : "the core's port does not answer: nothing answers on "
                                        "127.0.0.1:" +
                                            QString::number(silentPort) + " (Connection refused)")
             << "tunnel deactivate: ok"
             << "tunnel exit: ok";
    // The second ensure and the last deactivate and shutdown have no line here, so the exact match
    // also shows that they reached no helper.
    EXPECT_EQ(readLines(record), expected);
    // The daemon has left: its control socket no longer answers.
    EXPECT_TRUE(processEventsUntil([] {
        // Exit code 3 means that no helper answered the client.
        return runHelper({"tunnel", "deactivate"}).exitCode == 3;
    }));
}
