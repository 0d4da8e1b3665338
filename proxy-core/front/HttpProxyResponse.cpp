/*
 * Reads the head of a destination's answer into a status, a body framing and two stream flags,
 * checking the status line by position and leaving the fields to `HttpHead`; a head that fails a
 * check comes back with `valid` false.
 */
#include "front/HttpProxyResponse.h"

#include "front/HttpHead.h"

namespace velqor::proxycore {

HttpProxyResponse HttpProxyResponse::parse(std::string_view text, bool headOnly) {
    HttpProxyResponse response;
    const auto head = HttpHead::parse(text);
    if (!head) {
        return response;
    }
    // HTTP/1.x SP 3DIGIT [SP reason]
    const auto line = head->startLine;
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ' ||
        (line.size() > 12 && line[12] != ' ')) {
        return response;
    }
    const auto code = line.substr(9, 3);
    if (code.find_first_not_of("0123456789") != std::string_view::npos) {
        return response;
    }
    response.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    if (response.status < 100) {
        return response;
    }
    const bool http11 = line[7] == '1';
    // These answers have no body whatever their fields say: a HEAD answer with Content-Length 500
    // is followed by none of those bytes.
    if (response.status < 200 || response.status == 204 || response.status == 304 || headOnly) {
        response.body = HttpBodyFraming::none();
    } else {
        const auto body = head->bodyFraming(true);
        if (!body) {
            return response;
        }
        response.body = *body;
    }
    response.closes =
        http11 ? head->lists("Connection", "close") : !head->lists("Connection", "keep-alive");
    response.reusable =
        !response.closes && response.body.kind() != HttpBodyFraming::Kind::untilClose;
    // Set last: an earlier return can leave a status behind, as 099 leaves 99, so `valid` has to
    // be read first.
    response.valid = true;
    return response;
}

}  // namespace velqor::proxycore
