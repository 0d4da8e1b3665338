#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtGlobal>

namespace velqor::testing {

// A loopback port that is bound but never listens, for as long as this
// object lives: a connection to it is refused at once, and no other program
// can take the port meanwhile (unlike a port found free and let go).
class RefusingPort {
  public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be bound.
    quint16 port() const { return port_; }

    // From now on the port answers: connections complete (into the listen
    // backlog; nobody accepts them). For a service that comes up later on a
    // port held all along.
    bool listen() { return fd_ >= 0 && ::listen(fd_, 16) == 0; }

  private:
    int fd_ = -1;
    quint16 port_ = 0;
};

}  // namespace velqor::testing
