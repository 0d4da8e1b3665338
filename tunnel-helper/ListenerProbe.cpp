/*
 * Tests a loopback port by opening a non-blocking TCP connection, waiting a bounded time for its
 * outcome and closing it again.
 */
#include "ListenerProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velqor::helper {

QString ListenerProbe::check(int port, int limitMs) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int error = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        // EINPROGRESS means the handshake is still under way; another errno is already the final
        // answer and skips the wait.
        if (error == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            const int ready = ::poll(&wait, 1, limitMs);
            socklen_t length = sizeof error;
            // The socket also turns ready when the connection fails, so SO_ERROR decides: it
            // replaces EINPROGRESS with 0 on success or, for instance, ECONNREFUSED.
            if (ready == 1) {
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            } else {
                error = ETIMEDOUT;
            }
        }
    }
    ::close(fd);
    if (error != 0) {
        return QStringLiteral("nothing answers on 127.0.0.1:%1 (%2)")
            .arg(port)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    return {};
}

}  // namespace velqor::helper
