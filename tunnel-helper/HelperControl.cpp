/*
 * Asks the kernel for the peer's user id, so the answer does not depend on anything the peer
 * sends.
 */
#include "HelperControl.h"

#include <sys/socket.h>

namespace velqor::helper {

std::optional<uid_t> HelperControl::peerUid(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    // A negative descriptor means no open socket.
    if (socketDescriptor < 0 || ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET,
                                             SO_PEERCRED, &credentials, &length) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}

}  // namespace velqor::helper
