#pragma once

#include "platform/links/PeerCredentials.h"

namespace velqor::platform {

// Peer credentials from the kernel (SO_PEERCRED on a Unix domain socket).
class SocketPeerCredentials : public PeerCredentials {
  public:
    std::optional<quint32> peerUserId(qintptr socketDescriptor) const override;
    quint32 ownUserId() const override;
};

}  // namespace velqor::platform
