/*
 * Makes the credentials of the trojan protocol and writes and reads its frames. A password from
 * newPassword goes through keyOf, whose digits header puts in front of the request; appendDatagram
 * and readDatagram then mirror each other for UDP. Destinations are left to ProxyAddress, and no
 * state is shared, so the caller owns the buffers and drops `used` bytes after each complete
 * datagram.
 */
#include "front/TrojanRequest.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace velqor::proxycore {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string hexOf(const unsigned char* bytes, std::size_t count) {
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: 0x3F becomes "3f".
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

std::string TrojanRequest::newPassword() {
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // May give fewer bytes than asked, or be interrupted by a signal; the loop asks again for
        // just what is still lacking.
        const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::abort();  // no kernel randomness: nothing safe to hand out
        }
        filled += static_cast<std::size_t>(n);
    }
    return hexOf(bytes, sizeof bytes);
}

std::string TrojanRequest::keyOf(const std::string& password) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-224 gives 28 bytes, so the key has 56 digits.
    if (EVP_Digest(password.data(), password.size(), digest, &length, EVP_sha224(), nullptr) != 1) {
        std::abort();
    }
    return hexOf(digest, length);
}

std::string TrojanRequest::header(const std::string& key, Command command,
                                  const ProxyAddress& destination) {
    std::string head;
    // In order: key, CRLF, command, address type, name length, host, port, CRLF. An IP address has
    // no length byte, so one byte stays spare then.
    head.reserve(key.size() + 2 + 1 + 1 + 1 + destination.host.size() + 2 + 2);
    head += key;
    head += "\r\n";
    head += static_cast<char>(command);
    destination.appendTo(head);
    head += "\r\n";
    return head;
}

void TrojanRequest::appendDatagram(std::string& out, const ProxyAddress& destination,
                                   std::string_view payload) {
    destination.appendTo(out);
    // High byte first: 300 bytes go out as 0x01 0x2C. The caller must keep to maxDatagram, since
    // only the low 16 bits of the size are written.
    out += static_cast<char>((payload.size() >> 8) & 0xFF);
    out += static_cast<char>(payload.size() & 0xFF);
    out += "\r\n";
    out += payload;
}

TrojanRequest::Read TrojanRequest::readDatagram(std::string_view bytes, ProxyAddress& from,
                                                std::string_view& payload, std::size_t& used) {
    std::size_t addressLength = 0;
    switch (ProxyAddress::read(bytes, from, addressLength)) {
        case ProxyAddress::Read::needMore:
            return Read::needMore;
        case ProxyAddress::Read::badType:
        case ProxyAddress::Read::badName:
            return Read::malformed;
        case ProxyAddress::Read::complete:
            break;
    }
    // The 4 is the two length bytes and the CRLF. `from` is already filled here, but counts only
    // on `complete`.
    if (bytes.size() < addressLength + 4) {
        return Read::needMore;
    }
    const std::size_t length = (static_cast<std::uint8_t>(bytes[addressLength]) << 8) |
                               static_cast<std::uint8_t>(bytes[addressLength + 1]);
    // Checked before the payload is waited for, so a broken frame is reported without up to 65535
    // more bytes having to come.
    if (bytes[addressLength + 2] != '\r' || bytes[addressLength + 3] != '\n') {
        return Read::malformed;
    }
    const std::size_t start = addressLength + 4;
    if (bytes.size() < start + length) {
        return Read::needMore;
    }
    // A view into `bytes`, not a copy: it must be used before the caller drops or changes that
    // buffer.
    payload = bytes.substr(start, length);
    used = start + length;
    return Read::complete;
}

}  // namespace velqor::proxycore
