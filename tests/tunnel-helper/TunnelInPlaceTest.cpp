#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "HelperRun.h"
#include "NftTable.h"
#include "front/OriginalDestination.h"
#include "support/EventLoop.h"

using velqor::helper::NftTable;
using velqor::proxycore::OriginalDestination;
using velqor::testing::HelperDaemonRun;
using velqor::testing::processEventsUntil;
using velqor::testing::rulesStayInThisTest;
using velqor::testing::runHelper;

namespace {

// Fills `storage` with `host`:`port`; its length.
socklen_t socketAddress(const char* host, int port, sockaddr_storage& storage) {
    storage = {};
    if (std::strchr(host, ':')) {
        auto& a = reinterpret_cast<sockaddr_in6&>(storage);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET6, host, &a.sin6_addr);
        return sizeof a;
    }
    auto& a = reinterpret_cast<sockaddr_in&>(storage);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, host, &a.sin_addr);
    return sizeof a;
}

// A socket of `type` bound to `host`:`port` (0: any port), listening when it
// is a stream.
int boundSocket(const char* host, int port, int type) {
    sockaddr_storage address;
    const socklen_t length = socketAddress(host, port, address);
    const int fd = socket(address.ss_family, type | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (address.ss_family == AF_INET6) {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (type == SOCK_STREAM && listen(fd, 8) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

int portOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

bool readable(int fd, int limitMs) {
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, limitMs) == 1;
}

// Connects to `host`:`port` (without waiting for the answer) and returns the
// connection the listener `server` accepted for it, or -1 within 5 s.
int connectAndAccept(const char* host, int port, int server, int& client) {
    sockaddr_storage address;
    const socklen_t length = socketAddress(host, port, address);
    client = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), length);
    if (!readable(server, 5000)) {
        return -1;
    }
    return accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
}

// Sends one datagram to `host`:`port`; 0 when the kernel took it, else errno.
int sendDatagram(const char* host, int port) {
    sockaddr_storage address;
    const socklen_t length = socketAddress(host, port, address);
    const int fd = socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const ssize_t sent = sendto(fd, "dns?", 4, 0, reinterpret_cast<sockaddr*>(&address), length);
    const int error = sent == 4 ? 0 : errno;
    close(fd);
    return error;
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

class TunnelInPlace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!rulesStayInThisTest()) {
            GTEST_SKIP() << "loads firewall rules: runs as root in a network namespace of its "
                            "own (through ctest)";
        }
        // Documentation ranges routed onto the loopback of this namespace:
        // whatever is not redirected goes nowhere.
        run("ip", {"route", "replace", "198.51.100.0/24", "dev", "lo"});
        run("ip", {"-6", "route", "replace", "2001:db8::/32", "dev", "lo"});
        watched.start("sleep", {"60"});
        ASSERT_TRUE(watched.waitForStarted());
        tcp4 = boundSocket("127.0.0.1", 0, SOCK_STREAM);
        ASSERT_GE(tcp4, 0);
        port = portOf(tcp4);
        tcp6 = boundSocket("::1", port, SOCK_STREAM);
        udp4 = boundSocket("127.0.0.1", port, SOCK_DGRAM);
        ASSERT_GE(tcp6, 0);
        ASSERT_GE(udp4, 0);
    }
    void TearDown() override {
        for (const int fd : {tcp4, tcp6, udp4}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        if (watched.state() != QProcess::NotRunning) {
            const qint64 pid = watched.processId();
            watched.kill();
            watched.waitForFinished();
            // The cgroup a killed helper could not remove.
            for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
                QDir().rmdir(QStringLiteral("%1/velqor-%2").arg(root).arg(pid));
            }
        }
    }

    // Raises the tunnel towards the test's port, then takes away the
    // connection by which the helper saw that the port answers.
    int activate(bool strict) {
        const int exitCode =
            runHelper({"tunnel", "activate", "--port", QString::number(port), "--stack", "system",
                       strict ? "--strict-route=true" : "--strict-route=false"})
                .exitCode;
        while (readable(tcp4, 0)) {
            close(accept4(tcp4, nullptr, nullptr, SOCK_CLOEXEC));
        }
        return exitCode;
    }

    QProcess watched;
    QTemporaryDir dir;
    int tcp4 = -1;
    int tcp6 = -1;
    int udp4 = -1;
    int port = 0;
    NftTable nft;
};

TEST_F(TunnelInPlace, RedirectsTcpAndDnsRefusesUdpAndEndsWithTheApp) {
    HelperDaemonRun daemon(watched.processId(), dir.filePath("record"));
    ASSERT_TRUE(daemon.up());
    ASSERT_EQ(activate(true), 0);
    EXPECT_TRUE(nft.tableExists());

    // The app is kept out of the rules in a cgroup of its own.
    QFile cgroup(QStringLiteral("/proc/%1/cgroup").arg(watched.processId()));
    ASSERT_TRUE(cgroup.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        cgroup.readAll().trimmed().endsWith("/velqor-" + QByteArray::number(watched.processId())));

    // TCP, IPv4 and IPv6, arrives at the core's port with its destination.
    struct Case {
        const char* host;
        int server;
        const char* original;
    } cases[] = {{"198.51.100.7", tcp4, "198.51.100.7:80"},
                 {"2001:db8::7", tcp6, "[2001:db8::7]:80"}};
    for (const auto& c : cases) {
        int client = -1;
        const int accepted = connectAndAccept(c.host, 80, c.server, client);
        ASSERT_GE(accepted, 0) << c.host;
        const auto original = OriginalDestination::ofRedirected(accepted);
        ASSERT_TRUE(original) << c.host;
        EXPECT_EQ(original->text(), c.original);
        close(accepted);
        close(client);
    }

    // DNS over UDP arrives at the core's port; other UDP is refused at once.
    EXPECT_EQ(sendDatagram("198.51.100.53", 53), 0);
    ASSERT_TRUE(readable(udp4, 5000));
    char query[16];
    EXPECT_EQ(recv(udp4, query, sizeof query, 0), 4);
    EXPECT_EQ(sendDatagram("198.51.100.9", 9), EPERM);
    // Without strict routing it goes direct.
    ASSERT_EQ(activate(false), 0);
    EXPECT_EQ(sendDatagram("198.51.100.9", 9), 0);

    // The app ends: the rules go within a second, and the helper with them.
    const qint64 pid = watched.processId();
    QElapsedTimer clock;
    clock.start();
    watched.kill();
    EXPECT_TRUE(processEventsUntil([&] { return !nft.tableExists(); }, 1000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(
        processEventsUntil([&] { return daemon.process.state() == QProcess::NotRunning; }, 5000));
    // Its cgroup is gone too, in either layout.
    for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
        EXPECT_FALSE(QFile::exists(QStringLiteral("%1/velqor-%2").arg(root).arg(pid)));
    }
}

TEST_F(TunnelInPlace, AKilledHelperLeavesNoRules) {
    HelperDaemonRun daemon(watched.processId(), dir.filePath("record"));
    ASSERT_TRUE(daemon.up());
    ASSERT_EQ(activate(true), 0);
    ASSERT_TRUE(nft.tableExists());
    daemon.process.kill();
    EXPECT_TRUE(processEventsUntil([&] { return !nft.tableExists(); }, 2000));
}

TEST_F(TunnelInPlace, ExitRemovesTheRulesAndPutsTheAppBack) {
    HelperDaemonRun daemon(watched.processId(), dir.filePath("record"));
    ASSERT_TRUE(daemon.up());
    ASSERT_EQ(activate(false), 0);
    EXPECT_EQ(runHelper({"tunnel", "deactivate"}).exitCode, 0);
    EXPECT_FALSE(nft.tableExists());
    ASSERT_EQ(activate(true), 0);
    EXPECT_EQ(runHelper({"tunnel", "exit"}).exitCode, 0);
    EXPECT_FALSE(nft.tableExists());
    ASSERT_TRUE(
        processEventsUntil([&] { return daemon.process.state() == QProcess::NotRunning; }, 5000));
    QFile cgroup(QStringLiteral("/proc/%1/cgroup").arg(watched.processId()));
    ASSERT_TRUE(cgroup.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cgroup.readAll().contains("velqor-"));
}

TEST_F(TunnelInPlace, SaysWhyItCannotRaiseTheTunnel) {
    const QStringList asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    struct Case {
        const char* name;
        QStringList prefix;  // how the daemon is started
        QStringList clientPrefix;
        const char* reason;
    } cases[] = {
        // No cgroup2 in the helper's view: the core's traffic could not be
        // kept out, so nothing is loaded.
        {"no cgroup2",
         {"unshare", "--mount", "--propagation", "private", "sh", "-c",
          "umount -l /sys/fs/cgroup/unified 2>/dev/null; umount -l /sys/fs/cgroup; "
          "exec \"$0\" \"$@\""},
         {},
         "cannot keep the core's own traffic out of the tunnel: no cgroup2 hierarchy is mounted"},
        // The app's user runs a helper of its own: it may control it, but
        // the helper can load nothing.
        {"not root", asNobody, asNobody,
         "the helper does not run as root, so it cannot change the firewall"},
    };
    for (const auto& c : cases) {
        HelperDaemonRun daemon(watched.processId(), dir.filePath("record"), c.prefix);
        ASSERT_TRUE(daemon.up()) << c.name;
        const auto refused = runHelper({"tunnel", "activate", "--port", QString::number(port),
                                        "--stack", "gvisor", "--strict-route=true"},
                                       c.clientPrefix);
        EXPECT_EQ(refused.exitCode, 1) << c.name;
        EXPECT_EQ(refused.errorOutput.trimmed().toStdString(),
                  (QString("velqor-helper: ") + c.reason).toStdString())
            << c.name;
        EXPECT_FALSE(nft.tableExists()) << c.name;
        EXPECT_EQ(runHelper({"tunnel", "exit"}, c.clientPrefix).exitCode, 0) << c.name;
        EXPECT_TRUE(processEventsUntil(
            [&] { return daemon.process.state() == QProcess::NotRunning; }, 5000))
            << c.name;
    }
}
