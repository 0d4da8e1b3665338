#pragma once

#include <string_view>

#include "front/HttpBodyFraming.h"

namespace velqor::proxycore {

// The head of a destination's answer to a request the front sent on: its
// status, where its body ends and whether the stream may carry another
// request.
struct HttpProxyResponse {
    bool valid = false;
    int status = 0;
    HttpBodyFraming body;
    bool closes = false;    // it says the stream ends after it
    bool reusable = false;  // the destination keeps the stream open after it

    // An interim answer (1xx other than 101): the real one follows.
    bool interim() const { return status >= 100 && status < 200 && status != 101; }

    // The largest head taken from a destination.
    static constexpr std::size_t maxHead = 64 * 1024;

    // `head`: up to and with its blank line; `headOnly`: it answers a HEAD.
    static HttpProxyResponse parse(std::string_view head, bool headOnly);
};

}  // namespace velqor::proxycore
