#pragma once

#include <QtGlobal>
#include <optional>

namespace velqor::platform {

// Who is at the other end of a local socket.
class PeerCredentials {
  public:
    virtual ~PeerCredentials() = default;
    // The user id of the process connected on `socketDescriptor`; none when
    // the system does not tell.
    virtual std::optional<quint32> peerUserId(qintptr socketDescriptor) const = 0;
    // This process's own user id.
    virtual quint32 ownUserId() const = 0;
};

}  // namespace velqor::platform
