/*
 * Connects to the running instance, writes one encoded line and waits until it has left, all
 * blocking. Whether the receiver accepts the line is not reported back.
 */
#include "platform/links/HandOffClient.h"

#include <QLocalSocket>

#include "platform/links/HandOffLine.h"

namespace velqor::platform {

HandOffClient::Result HandOffClient::send(const QString& socketPath, const QString& text,
                                          std::chrono::milliseconds limit) {
    const int millis = static_cast<int>(limit.count());
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(millis)) {
        return Result::noInstance;
    }
    const QByteArray line = HandOffLine::encode(text).value_or(QByteArrayLiteral("\n"));
    socket.write(line);
    // The limit applies to each wait separately, so a slow receiver can hold the call longer than
    // `limit` in total.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(millis)) {
            socket.abort();
            return Result::failed;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(millis);
    }
    return Result::delivered;
}

}  // namespace velqor::platform
