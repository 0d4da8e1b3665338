#pragma once

#include <sys/types.h>
#include <QString>

#include <optional>

#include "platform/network/LoopbackPorts.h"

namespace velqor::helper {

// Where the running helper can be reached, and who is on the other end.
class HelperControl {
  public:
    // TCP port on 127.0.0.1 that answers while the helper runs: 18020 unless
    // a test overrides it (LoopbackPorts).
    static quint16 livenessPort() { return LoopbackPorts::helper(); }

    // Control socket name, in the abstract Unix-socket namespace. A helper on
    // an overridden port has a socket of its own, so that runs side by side
    // never reach each other's helper.
    static QString socketName() {
        const quint16 port = livenessPort();
        return port == LoopbackPorts::defaultHelperPort
                   ? QStringLiteral("velqor-helper.control")
                   : QStringLiteral("velqor-helper.control.%1").arg(port);
    }

    // The user id of the process at the other end of a connected Unix socket.
    static std::optional<uid_t> peerUid(qintptr socketDescriptor);
};

}  // namespace velqor::helper
