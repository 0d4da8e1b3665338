/*
 * Asks the kernel where an accepted socket was heading before netfilter redirected it.
 * ofRedirected takes the socket's own address, has read fetch netfilter's record, and lets
 * redirected compare the two. Nothing is kept between calls.
 */
#include "front/OriginalDestination.h"

#include <linux/netfilter_ipv4.h>
#include <linux/netfilter_ipv6/ip6_tables.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace velqor::proxycore {

std::optional<SocketAddress> OriginalDestination::read(int fd) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return std::nullopt;
    }
    sockaddr_storage original{};
    // getsockname has written the size of the local address into `length`, so it goes back to the
    // whole buffer before the next call, and again before the IPv6 one.
    length = sizeof original;
    // An IPv6 socket may carry IPv4 (mapped addresses): the IPv4 reading
    // first, then the IPv6 one.
    if (getsockopt(fd, SOL_IP, SO_ORIGINAL_DST, &original, &length) == 0) {
        return SocketAddress::from(original);
    }
    if (local.ss_family == AF_INET6) {
        length = sizeof original;
        if (getsockopt(fd, SOL_IPV6, IP6T_SO_ORIGINAL_DST, &original, &length) == 0) {
            return SocketAddress::from(original);
        }
    }
    return std::nullopt;
}

bool OriginalDestination::redirected(const std::optional<SocketAddress>& original,
                                     const std::optional<SocketAddress>& local) {
    return original && local && *original != *local;
}

std::optional<SocketAddress> OriginalDestination::ofRedirected(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return std::nullopt;
    }
    const auto local = SocketAddress::from(address);
    const auto original = read(fd);
    if (!redirected(original, local)) {
        return std::nullopt;
    }
    return original;
}

}  // namespace velqor::proxycore
