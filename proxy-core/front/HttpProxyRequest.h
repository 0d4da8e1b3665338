#pragma once

#include <string>
#include <string_view>

#include "front/HttpBodyFraming.h"
#include "front/ProxyAddress.h"

namespace velqor::proxycore {

// One request to the mixed port as an HTTP proxy, read from its head:
// CONNECT host:port (a tunnel the front answers itself), or an absolute
// http:// request that goes on to its host in origin form, with the
// proxy's own fields taken out. Anything else is refused with a status.
struct HttpProxyRequest {
    // 0 when the request can go on; else the status to answer it with.
    int refusal = 0;
    bool tunnel = false;  // CONNECT
    ProxyAddress destination;
    // host:port in lower case: requests to the same one may share a stream.
    std::string authority;
    // The head as the destination gets it (not for a tunnel).
    std::string forward;
    HttpBodyFraming body;
    bool keepAlive = false;  // the client may send another request after this one
    bool headOnly = false;   // HEAD: the answer has no body
    bool upgrade = false;    // asks to switch protocols

    // The largest head taken; a longer one is refused with 431.
    static constexpr std::size_t maxHead = 64 * 1024;

    // `head`: up to and with its blank line.
    static HttpProxyRequest parse(std::string_view head);

    // The answer to a refused request: status line, no body, closing.
    static std::string refusalText(int status);
};

}  // namespace velqor::proxycore
