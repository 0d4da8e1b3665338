/*
 * Asks the kernel for the user at the other end of a connected socket. A negative descriptor, a
 * failed call or an answer of unexpected size gives none.
 */
#include "platform/links/SocketPeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace velqor::platform {

std::optional<quint32> SocketPeerCredentials::peerUserId(qintptr socketDescriptor) const {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (socketDescriptor < 0 ||
        ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return static_cast<quint32>(credentials.uid);
}

quint32 SocketPeerCredentials::ownUserId() const {
    // The effective user id, the same kind that SO_PEERCRED reports, so the two compare directly.
    return static_cast<quint32>(::geteuid());
}

}  // namespace velqor::platform
