#pragma once

#include <sys/types.h>
#include <QString>

#include <optional>

namespace velqor::helper {

// Where the running helper can be reached, and who is on the other end.
class HelperControl {
  public:
    // TCP port on 127.0.0.1 that answers while the helper runs.
    static constexpr quint16 kLivenessPort = 18020;

    // Control socket name, in the abstract Unix-socket namespace.
    static QString socketName() { return QStringLiteral("velqor-helper.control"); }

    // The user id of the process at the other end of a connected Unix socket.
    static std::optional<uid_t> peerUid(qintptr socketDescriptor);
};

}  // namespace velqor::helper
