#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace velqor::testing {

// A loopback port nobody listens on right now.
inline quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace velqor::testing
