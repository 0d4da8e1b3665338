#pragma once

#include <optional>

#include "front/SocketAddress.h"

namespace velqor::proxycore {

// Where a connection accepted on the core's port was really going. The
// tunnel helper's rules redirect the machine's connections to that port;
// netfilter remembers each one's original destination, which the kernel
// gives back through SO_ORIGINAL_DST (IPv4) and IP6T_SO_ORIGINAL_DST (IPv6).
// Read it as soon as the connection is accepted, before anything is read
// from it: the server of a redirected connection may be one that speaks
// first (SSH, SMTP), so waiting for the client's first byte would wait for
// ever.
class OriginalDestination {
  public:
    // The original destination of the accepted connection `fd`, when it was
    // redirected; nothing for a connection made to the port itself (a SOCKS5
    // or HTTP proxy client) or when netfilter knows nothing of it.
    static std::optional<SocketAddress> ofRedirected(int fd);

    // The decision on the two addresses: redirected when netfilter's
    // original destination differs from the address the connection arrived
    // at.
    static bool redirected(const std::optional<SocketAddress>& original,
                           const std::optional<SocketAddress>& local);

    // The raw reading; nothing when the kernel has none.
    static std::optional<SocketAddress> read(int fd);
};

}  // namespace velqor::proxycore
