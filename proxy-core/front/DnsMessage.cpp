#include "front/DnsMessage.h"

namespace velqor::proxycore {

namespace {

std::uint16_t word(const std::string& message, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(message[at]) << 8) |
                                      static_cast<std::uint8_t>(message[at + 1]));
}

// The end of the first question (name, type, class), or 0 when it does not
// fit the message or uses compression (a query never needs it).
std::size_t firstQuestionEnd(const std::string& message) {
    std::size_t at = DnsMessage::headerSize;
    for (int labels = 0; labels < 128 && at < message.size(); ++labels) {
        const auto length = static_cast<std::uint8_t>(message[at]);
        if (length == 0) {
            at += 1 + 4;
            return at <= message.size() ? at : 0;
        }
        if (length > 63) {
            return 0;
        }
        at += 1 + length;
    }
    return 0;
}

}  // namespace

std::optional<std::uint16_t> DnsMessage::id(const std::string& message) {
    if (message.size() < headerSize) {
        return std::nullopt;
    }
    return word(message, 0);
}

bool DnsMessage::isQuery(const std::string& message) {
    return message.size() >= headerSize && message.size() <= maxSize &&
           (static_cast<std::uint8_t>(message[2]) & 0x80) == 0 && word(message, 4) >= 1;
}

std::string DnsMessage::serverFailure(const std::string& query) {
    if (query.size() < headerSize) {
        return {};
    }
    const std::size_t questionEnd = firstQuestionEnd(query);
    std::string reply = query.substr(0, questionEnd ? questionEnd : headerSize);
    // QR set, opcode and RD kept; RA set; RCODE 2.
    reply[2] = static_cast<char>(0x80 | (static_cast<std::uint8_t>(query[2]) & 0x79));
    reply[3] = static_cast<char>(0x80 | 0x02);
    reply[4] = 0;
    reply[5] = questionEnd ? 1 : 0;
    for (std::size_t i = 6; i < headerSize; ++i) {
        reply[i] = 0;
    }
    return reply;
}

}  // namespace velqor::proxycore
