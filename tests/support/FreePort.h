#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace velqor::testing {

// A loopback port nobody listens on right now, for a server that another
// program (or a library) binds itself. A test's own server listens on port 0
// and keeps its port instead: a port let go can be taken by anyone.
inline quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace velqor::testing
