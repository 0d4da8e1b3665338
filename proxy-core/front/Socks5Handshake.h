#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "front/ProxyAddress.h"

namespace velqor::proxycore {

// The SOCKS5 side of the mixed port without its sockets: the client's
// bytes go in, what to answer and what to do come out. Offers no
// authentication; CONNECT and UDP ASSOCIATE are served, BIND and unknown
// commands, address types and versions are refused with their reply.
class Socks5Handshake {
  public:
    enum class Step {
        needMore,   // nothing to do until more bytes come
        reply,      // write `reply`, then read on (the method chosen)
        connect,    // open a stream to `destination`, then answer success
        associate,  // relay datagrams; `destination`: where the client says they come from
        refuse,     // write `reply`, then close
    };
    struct Outcome {
        Step step = Step::needMore;
        std::string reply;
        ProxyAddress destination;
        std::size_t used = 0;  // bytes of the input this step took
    };

    // Reply codes.
    static constexpr std::uint8_t succeeded = 0x00;
    static constexpr std::uint8_t generalFailure = 0x01;
    static constexpr std::uint8_t commandNotSupported = 0x07;
    static constexpr std::uint8_t addressTypeNotSupported = 0x08;

    // `input`: every byte of the client not yet used.
    Outcome feed(std::string_view input);

    // The reply to a request with `code`, naming `bound` (none: 0.0.0.0:0).
    static std::string answer(std::uint8_t code, const sockaddr_in* bound = nullptr);

  private:
    bool methodChosen_ = false;
};

}  // namespace velqor::proxycore
