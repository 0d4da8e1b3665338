/*
 * Runs the deep link service on a real Unix socket in a temporary folder and talks to it as a
 * second start of the program would. A line passes from the client through the peer check and the
 * line reader to two callbacks: one raises the window, the other receives the link. Client and
 * service share the test's thread, so nothing is handled until the event loop runs, and tests wait
 * for a result or drain the queue before checking. The last test covers where the socket is
 * placed.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <cstring>

#include "platform/links/HandOffClient.h"
#include "platform/links/HandOffSocketPath.h"
#include "platform/links/LocalDeepLinkService.h"
#include "platform/links/SocketPeerCredentials.h"
#include "support/EventLoop.h"

namespace velqor::platform {
namespace {

using testing::drainEvents;
using testing::processEventsUntil;

// The kernel's answer for our own user, or another user's id in its place.
class ForeignPeerCredentials : public PeerCredentials {
  public:
    // An empty optional stands for a peer whose identity could not be found out.
    explicit ForeignPeerCredentials(std::optional<quint32> peer) : peer_(peer) {}
    std::optional<quint32> peerUserId(qintptr) const override { return peer_; }
    // A fixed id keeps the test independent of the user running it: peer 0 differs from 1000 even
    // when the tests run as root.
    quint32 ownUserId() const override { return 1000; }

  private:
    std::optional<quint32> peer_;
};

// The folder is declared before the path because the path's initialiser uses it. The callbacks set
// in start() write to these members through this, so a service must not outlive the fixture; the
// tests hold it in a local variable.
class LocalDeepLinkServiceTest : public ::testing::Test {
  protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("velqor.sock"));
    QStringList links;
    int raised = 0;

    std::unique_ptr<LocalDeepLinkService> start(
        std::shared_ptr<PeerCredentials> credentials = std::make_shared<SocketPeerCredentials>()) {
        // The short limit of 100 ms lets the case of a silent client end quickly.
        auto service = std::make_unique<LocalDeepLinkService>(std::move(credentials),
                                                              std::chrono::milliseconds(100));
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(service->listen(path)) << service->errorString().toStdString();
        service->setLinkHandler([this](const QString& link) { links << link; });
        service->setRaiseHandler([this] { ++raised; });
        return service;
    }

    // Writes raw bytes, then waits until the service has closed the
    // connection (or `closeFirst`: closes it from this side).
    void sendRaw(const QByteArray& bytes, bool closeFirst = false) {
        // A bare socket is used instead of HandOffClient so that bytes the client might refuse to
        // send can reach the service.
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.flush();
        if (closeFirst) {
            // There is no wait on this path, so the service may not have seen the connection yet
            // when this returns. The caller needs a later step that runs the loop.
            socket.disconnectFromServer();
            return;
        }
        EXPECT_TRUE(processEventsUntil(
            [&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    }

    // A good link after the case under test: once it arrived, the case had
    // its chance to deliver too.
    void expectOnlyTheFollowingLinkArrives() {
        EXPECT_EQ(HandOffClient::send(path, QStringLiteral("clash://after")),
                  HandOffClient::Result::delivered);
        EXPECT_TRUE(processEventsUntil([&] { return !links.isEmpty(); }));
        // Waiting stops at the first link. Draining lets further deliveries arrive, so an unwanted
        // one would appear in the list.
        drainEvents();
        EXPECT_EQ(links, QStringList{QStringLiteral("clash://after")});
        EXPECT_EQ(raised, 1) << "only the good line asks for the window";
    }
};

TEST_F(LocalDeepLinkServiceTest, ALinkFromAnotherStartRaisesTheWindowAndReachesTheHandler) {
    auto service = start();
    const QString link =
        QStringLiteral("sing-box://import?url=http%3A%2F%2F127.0.0.1%3A1%2Fsub2&name=x");
    int raisedBeforeTheLink = -1;
    // Replaces the handler from start() to note how often the window had been raised when the link
    // came in. The start value -1 differs from both possible good counts, so a handler that never
    // ran is noticed.
    service->setLinkHandler([&](const QString& received) {
        raisedBeforeTheLink = raised;
        links << received;
    });
    // "delivered" does not mean that the handler has run; that takes the event loop below.
    EXPECT_EQ(HandOffClient::send(path, link), HandOffClient::Result::delivered);
    EXPECT_TRUE(processEventsUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(links, QStringList{link});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(raisedBeforeTheLink, 1) << "the window comes forward before the link is handled";
}

TEST_F(LocalDeepLinkServiceTest, ALinkOnThisStartsCommandLineDoesNotAskForTheWindow) {
    auto service = start();
    service->addLink(QStringLiteral("clash://own"));
    EXPECT_TRUE(processEventsUntil([&] { return !links.isEmpty(); }));
    EXPECT_EQ(raised, 0);
}

TEST_F(LocalDeepLinkServiceTest, AnEmptyLineAsksForTheWindow) {
    auto service = start();
    // A null text is encoded as a lone newline, which asks for the window and carries no link.
    EXPECT_EQ(HandOffClient::send(path, QString()), HandOffClient::Result::delivered);
    EXPECT_TRUE(processEventsUntil([&] { return raised == 1; }));
    EXPECT_TRUE(links.isEmpty());
}

TEST_F(LocalDeepLinkServiceTest, MalformedOrUnfinishedLinesChangeNothing) {
    auto service = start();
    // In order: a line over the size limit, invalid UTF-8, a connection closed before its newline,
    // and one that sends nothing until the time limit ends it.
    sendRaw(QByteArray(9 * 1024, 'a'));
    sendRaw("sing-box://\xff\xfe\n");
    sendRaw("sing-box://early-close", /*closeFirst=*/true);
    sendRaw(QByteArray());  // nothing within the read limit
    expectOnlyTheFollowingLinkArrives();
}

TEST_F(LocalDeepLinkServiceTest, RefusesAnotherUsersConnection) {
    // Covers a known foreign user and an unknown one. The service is destroyed at the end of each
    // pass, so the next one can listen on the same path.
    for (const auto peer : {std::optional<quint32>(0), std::optional<quint32>()}) {
        links.clear();
        auto service = start(std::make_shared<ForeignPeerCredentials>(peer));
        // The line itself is well formed, so the sender's identity is the one reason to drop it.
        sendRaw("clash://foreign\n");
        drainEvents();
        EXPECT_TRUE(links.isEmpty());
        EXPECT_EQ(raised, 0);
    }
}

TEST_F(LocalDeepLinkServiceTest, TheSocketIsTheUsersAlone) {
    auto service = start();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    // The mask 077 picks the group and other permission bits, all of which must be off.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(LocalDeepLinkServiceTest, ReplacesASocketLeftByACrashedInstance) {
    // Bound and never unlinked, as a crash leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The structure was zeroed above, so the copied path stays terminated. It has to be shorter
    // than sun_path, which holds 108 bytes on Linux.
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // The socket file exists but nobody listens on it. The client must report this as no running
    // instance, because that is how a start learns that it is the first.
    EXPECT_EQ(HandOffClient::send(path, QStringLiteral("clash://x")),
              HandOffClient::Result::noInstance);

    auto service = start();
    EXPECT_EQ(HandOffClient::send(path, QStringLiteral("clash://x")),
              HandOffClient::Result::delivered);
    EXPECT_TRUE(processEventsUntil([&] { return !links.isEmpty(); }));
}

TEST_F(LocalDeepLinkServiceTest, KeepsLinksUntilSomeoneListensThenHandsThemOverFromTheLoop) {
    // This service never listens; links given to it directly do not need the socket.
    LocalDeepLinkService service(std::make_shared<SocketPeerCredentials>());
    service.addLink(QStringLiteral("v2ray://first"));
    service.addLink(QStringLiteral("v2ray://second"));
    service.setLinkHandler([this](const QString& link) { links << link; });
    // Setting the handler must not call it on the spot. The two waiting links follow from the
    // event loop, in the order they were added.
    EXPECT_TRUE(links.isEmpty());
    drainEvents();
    EXPECT_EQ(links,
              (QStringList{QStringLiteral("v2ray://first"), QStringLiteral("v2ray://second")}));
}

TEST(HandOffSocketPath, PrefersTheRuntimeFolderElseAPrivateTempFolder) {
    const auto resolved = HandOffSocketPath::resolve();
    ASSERT_TRUE(resolved);
    // This holds only where XDG_RUNTIME_DIR is set to a usable folder.
    EXPECT_EQ(*resolved, QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("velqor.sock"));

    QTemporaryDir temp;
    const auto folder = HandOffSocketPath::privateTempFolder(temp.path(), ::geteuid());
    ASSERT_TRUE(folder);
    // lstat examines the entry itself and does not follow a link; 0777 drops the file type bits.
    const auto mode = [](const QString& p) {
        struct stat info {};
        ::lstat(QFile::encodeName(p).constData(), &info);
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode(*folder), 0700u);
    // An existing folder of ours is tightened.
    ::chmod(QFile::encodeName(*folder).constData(), 0755);
    // The same folder must come back, with its mode reduced from 0755 to 0700.
    EXPECT_EQ(HandOffSocketPath::privateTempFolder(temp.path(), ::geteuid()), folder);
    EXPECT_EQ(mode(*folder), 0700u);
    // A link in its place, or a folder of another user, is not used.
    QTemporaryDir other;
    // The id plus one gives a name not used so far, so the link can take the place where that
    // user's folder would be.
    const QString linked = temp.filePath(QStringLiteral("velqor-%1").arg(::geteuid() + 1));
    ASSERT_TRUE(QFile::link(other.path(), linked));
    EXPECT_EQ(HandOffSocketPath::privateTempFolder(temp.path(), ::geteuid() + 1), std::nullopt);
    // Nothing exists under that name here, but a folder made by this process belongs to its own
    // user and not to the id asked for.
    EXPECT_EQ(HandOffSocketPath::privateTempFolder(other.path(), ::geteuid() + 1), std::nullopt);
}

}  // namespace
}  // namespace velqor::platform
