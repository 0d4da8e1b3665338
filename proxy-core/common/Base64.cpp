/*
 * Turns bytes into Base64 text and back, six bits at a time. Encoding writes the standard alphabet
 * with padding; decoding accepts both alphabets through valueOf and answers bad text with an empty
 * optional. No state is kept between calls.
 */
#include "common/Base64.h"

#include <array>
#include <cctype>

namespace velqor::proxycore {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}
}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Adding to i, not subtracting from the size, keeps inputs under two bytes from wrapping
    // round.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts stop bytes from 0x80 up being sign-extended over their neighbours. "Man"
        // splits into 19, 22, 5 and 46, which gives "TWFu".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    std::size_t symbols = 0;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = valueOf(c);
        if (v < 0 || padding) {
            return std::nullopt;
        }
        ++symbols;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        // "TQ" is 19 then 16, so buffer is 1232 with 12 bits; 1232 >> 4 is 77, "M", and the last
        // four bits are dropped. Bits already written stay in buffer until they shift out, hence
        // the mask.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // One symbol beyond a multiple of four carries six bits, too few for a byte. Blank text is
    // refused too, so the encoding of no bytes does not decode.
    if (symbols == 0 || symbols % 4 == 1) {
        return std::nullopt;
    }
    return out;
}

}  // namespace velqor::proxycore
