#include "front/TrojanRequest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The trojan protocol as the front and the latency probe write it.

namespace velqor::proxycore {
namespace {

TEST(TrojanRequestTest, KeysAreTheHexSha224OfThePassword) {
    EXPECT_EQ(TrojanRequest::keyOf(""), "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f");
    EXPECT_EQ(TrojanRequest::keyOf("abc"),
              "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7");
    std::set<std::string> passwords;
    for (int i = 0; i < 100; ++i) {
        const auto password = TrojanRequest::newPassword();
        EXPECT_EQ(password.size(), 32u);
        EXPECT_EQ(password.find_first_not_of("0123456789abcdef"), std::string::npos);
        passwords.insert(password);
    }
    EXPECT_EQ(passwords.size(), 100u) << "passwords repeat";
}

TEST(TrojanRequestTest, HeadsAndDatagramsAreFramedAsTheEngineReadsThem) {
    const std::string key(56, 'k');
    const auto name = *ProxyAddress::fromHost("example.test", 443);
    EXPECT_EQ(TrojanRequest::header(key, TrojanRequest::Command::connect, name),
              key +
                  "\r\n\x01\x03\x0c"
                  "example.test\x01\xbb\r\n");
    const auto v4 = *ProxyAddress::fromHost("192.0.2.1", 53);
    EXPECT_EQ(TrojanRequest::header(key, TrojanRequest::Command::associate, v4),
              key + std::string("\r\n\x03\x01\xc0\x00\x02\x01\x00\x35\r\n", 12));
    const auto v6 = *ProxyAddress::fromHost("2001:db8::1", 80);
    EXPECT_EQ(v6.type, ProxyAddress::Type::ipv6);
    EXPECT_EQ(v6.host.size(), 16u);

    std::string frames;
    TrojanRequest::appendDatagram(frames, v4, "query");
    TrojanRequest::appendDatagram(frames, v6, "");
    EXPECT_EQ(frames.substr(0, 14), std::string("\x01\xc0\x00\x02\x01\x00\x35\x00\x05\r\nque", 14));
    // Read back one by one, from every cut of the stream.
    for (std::size_t cut = 0; cut <= frames.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::string_view bytes(frames.data(), cut);
        ProxyAddress from;
        std::string_view payload;
        std::size_t used = 0;
        const auto read = TrojanRequest::readDatagram(bytes, from, payload, used);
        if (cut < 16) {
            EXPECT_EQ(read, TrojanRequest::Read::needMore);
            continue;
        }
        ASSERT_EQ(read, TrojanRequest::Read::complete);
        EXPECT_EQ(payload, "query");
        EXPECT_EQ(from.port, 53);
        EXPECT_EQ(used, 16u);
    }
    ProxyAddress from;
    std::string_view payload;
    std::size_t used = 0;
    EXPECT_EQ(TrojanRequest::readDatagram("\x09zzzz", from, payload, used),
              TrojanRequest::Read::malformed);
    EXPECT_EQ(TrojanRequest::readDatagram(std::string("\x01\x7f\x00\x00\x01\x00\x35\x00\x01xy", 11),
                                          from, payload, used),
              TrojanRequest::Read::malformed);
}

}  // namespace
}  // namespace velqor::proxycore
