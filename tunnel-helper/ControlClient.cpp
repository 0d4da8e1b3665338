/*
 * Runs one blocking exchange with the helper: connect, check who owns the other end, write one
 * line, read one line and map it to an exit status. The waitFor calls drive the socket, so no
 * event loop is needed. Reasons for a failure go to stderr.
 */
#include "ControlClient.h"

#include <unistd.h>

#include <QLocalSocket>
#include <cstdio>

#include "HelperControl.h"

namespace velqor::helper {

namespace {
constexpr int kConnectMs = 2000;
// Limits each wait for more data, not the whole exchange.
constexpr int kReplyMs = 20000;
}  // namespace

int ControlClient::send(const HelperCommand& command) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(HelperControl::socketName());
    if (!socket.waitForConnected(kConnectMs)) {
        std::fprintf(stderr, "velqor-helper: no helper is running\n");
        return 3;
    }
    // Whoever holds the control name must be root or ourselves.
    const auto server = HelperControl::peerUid(socket.socketDescriptor());
    // Abstract socket names carry no file permissions, so the owner is checked before anything is
    // written.
    if (!server || (*server != 0 && *server != ::getuid())) {
        std::fprintf(stderr, "velqor-helper: the control socket belongs to another user (%s)\n",
                     server ? qPrintable(QStringLiteral("uid %1").arg(*server)) : "unknown");
        return 1;
    }
    socket.write(command.requestLine().toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kConnectMs)) {
        std::fprintf(stderr, "velqor-helper: could not send the command\n");
        return 1;
    }
    // A reply may arrive in pieces, so reading waits for the line break. A helper that hangs up
    // before sending one also ends here as "did not answer".
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kReplyMs)) {
            std::fprintf(stderr, "velqor-helper: the helper did not answer\n");
            return 1;
        }
    }
    const QString reply = QString::fromUtf8(socket.readLine()).trimmed();
    if (reply == QLatin1String("ok")) {
        return 0;
    }
    // "failed <why>" or "refused": the why alone, for the caller's log.
    const QString why = reply.startsWith(QLatin1String("failed "))
                            ? reply.mid(7)
                            : QStringLiteral("the helper refused the command (%1)").arg(reply);
    std::fprintf(stderr, "velqor-helper: %s\n", qPrintable(why));
    return 1;
}

}  // namespace velqor::helper
