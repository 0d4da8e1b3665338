/*
 * Parses the server's side of a SOCKS5 negotiation: first the greeting, then the request.
 * methodChosen_ is the only state between calls, so the caller must drop `used` bytes after each
 * step and pass the rest again. After `connect` or `associate` the caller sends the final reply
 * itself, made with answer.
 */
#include "front/Socks5Handshake.h"

#include <cstring>

namespace velqor::proxycore {

namespace {

constexpr char kVersion = 0x05;
constexpr std::uint8_t kNoAuthentication = 0x00;
constexpr char kNoAcceptableMethod = static_cast<char>(0xFF);
constexpr std::uint8_t kConnect = 0x01;
constexpr std::uint8_t kAssociate = 0x03;

}  // namespace

std::string Socks5Handshake::answer(std::uint8_t code, const sockaddr_in* bound) {
    // Ten bytes in all: version, code, a reserved zero, address type 1 (IPv4), four address bytes
    // and two of port.
    std::string reply{kVersion, static_cast<char>(code), 0x00, 0x01};
    if (bound != nullptr) {
        // sockaddr_in holds both fields in network order already, as the reply wants them, so
        // nothing is swapped.
        reply.append(reinterpret_cast<const char*>(&bound->sin_addr.s_addr), 4);
        reply.append(reinterpret_cast<const char*>(&bound->sin_port), 2);
    } else {
        reply.append(6, '\0');
    }
    return reply;
}

Socks5Handshake::Outcome Socks5Handshake::feed(std::string_view input) {
    Outcome outcome;
    if (!methodChosen_) {
        if (input.size() < 2) {
            return outcome;
        }
        const auto count = static_cast<std::uint8_t>(input[1]);
        if (input[0] != kVersion || count == 0) {
            outcome.step = Step::refuse;
            outcome.reply = {kVersion, kNoAcceptableMethod};
            return outcome;
        }
        // The list of methods may arrive in pieces: a count of 2 needs 4 bytes in all.
        if (input.size() < 2U + count) {
            return outcome;
        }
        const auto methods = input.substr(2, count);
        if (methods.find(static_cast<char>(kNoAuthentication)) == std::string_view::npos) {
            outcome.step = Step::refuse;
            outcome.reply = {kVersion, kNoAcceptableMethod};
            return outcome;
        }
        methodChosen_ = true;
        outcome.step = Step::reply;
        outcome.reply = {kVersion, static_cast<char>(kNoAuthentication)};
        // Bytes past the greeting are not counted: a client may send its request along with it,
        // and the next feed must get that.
        outcome.used = 2U + count;
        return outcome;
    }

    if (input.empty()) {
        return outcome;
    }
    if (input[0] != kVersion) {
        outcome.step = Step::refuse;
        outcome.reply = answer(generalFailure);
        return outcome;
    }
    if (input.size() < 2) {
        return outcome;
    }
    const auto command = static_cast<std::uint8_t>(input[1]);
    // Judged before the address is read, so an unsupported command is refused after two bytes.
    if (command != kConnect && command != kAssociate) {
        outcome.step = Step::refuse;
        outcome.reply = answer(commandNotSupported);
        return outcome;
    }
    if (input.size() < 4) {
        return outcome;
    }
    std::size_t used = 0;
    // Version, command and the reserved byte are skipped; the size check above puts the address
    // type at index 3.
    switch (ProxyAddress::read(input.substr(3), outcome.destination, used)) {
        case ProxyAddress::Read::needMore:
            return outcome;
        case ProxyAddress::Read::badType:
            outcome.step = Step::refuse;
            outcome.reply = answer(addressTypeNotSupported);
            return outcome;
        case ProxyAddress::Read::badName:
            outcome.step = Step::refuse;
            outcome.reply = answer(generalFailure);
            return outcome;
        case ProxyAddress::Read::complete:
            break;
    }
    outcome.step = command == kConnect ? Step::connect : Step::associate;
    // A CONNECT to an IPv4 address takes 3 + 7 = 10 bytes. Whatever follows is left to the caller,
    // as it may already belong to the stream.
    outcome.used = 3 + used;
    return outcome;
}

}  // namespace velqor::proxycore
