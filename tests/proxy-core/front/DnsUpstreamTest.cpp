/*
 * Checks two pure pieces of the DNS path: reading a configured server address into a host and
 * port, and turning a query into a server failure. The first is a table of accepted and refused
 * spellings; the second compares exact bytes, including queries cut short.
 */
#include <gtest/gtest.h>

#include "front/DnsMessage.h"
#include "front/DnsUpstream.h"

using velqor::proxycore::DnsMessage;
using velqor::proxycore::DnsUpstream;

TEST(DnsUpstream, ReadsTheRemoteDnsAddressesItCanAskThroughAStream) {
    struct Case {
        const char* address;
        const char* host;  // null: refused
        int port;
    } cases[] = {
        {"tcp://8.8.8.8", "8.8.8.8", 53},
        {"tcp://192.0.2.53:5353", "192.0.2.53", 5353},
        {"udp://192.0.2.53", "192.0.2.53", 53},
        {"192.0.2.53", "192.0.2.53", 53},
        {"192.0.2.53:54", "192.0.2.53", 54},
        {"tcp://[2001:db8::53]", "2001:db8::53", 53},
        {"[2001:db8::53]:5353", "2001:db8::53", 5353},
        {"2001:db8::53", "2001:db8::53", 53},
        {"tcp://dns.example", "dns.example", 53},
        {"https://1.1.1.1/dns-query", nullptr, 0},
        {"tls://1.1.1.1", nullptr, 0},
        {"quic://dns.example", nullptr, 0},
        {"local", nullptr, 0},
        {"", nullptr, 0},
        {"tcp://", nullptr, 0},
        {"tcp://192.0.2.53:0", nullptr, 0},
        {"tcp://192.0.2.53:65536", nullptr, 0},
        {"tcp://192.0.2.53:", nullptr, 0},
        {"tcp://192.0.2.53:5x", nullptr, 0},
        {"tcp://[2001:db8::53", nullptr, 0},
        {"tcp://a b", nullptr, 0},
        {"tcp://192.0.2.53/x", nullptr, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto upstream = DnsUpstream::parse(c.address, &error);
        if (!c.host) {
            EXPECT_FALSE(upstream) << c.address;
            // The message must quote the refused address, so a user can tell which setting it
            // means. For the empty address this holds for any message.
            EXPECT_NE(error.find(c.address), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(upstream) << c.address << ": " << error;
        EXPECT_EQ(upstream->host, c.host) << c.address;
        EXPECT_EQ(upstream->port, c.port) << c.address;
    }
}

// Flags 01 00 become 81 82: response, recursion desired kept, recursion available, and code 2 for
// server failure. Cut to 20 bytes, the query ends inside its name, so the reply drops the question
// and sets its count to 0. Under 12 bytes there is no full header to answer. The literal is split
// after \x07 because the e of example would be read as another hex digit.
TEST(DnsMessage, AnswersAQueryWithAServerFailureThatKeepsItsQuestion) {
    // id 0x1234, RD, one question: example.test A IN.
    const std::string query(
        "\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
        "\x07"
        "example\x04"
        "test\x00\x00\x01\x00\x01",
        12 + 14 + 4);
    ASSERT_TRUE(DnsMessage::isQuery(query));
    const std::string failure = DnsMessage::serverFailure(query);
    EXPECT_EQ(failure, std::string("\x12\x34\x81\x82\x00\x01\x00\x00\x00\x00\x00\x00", 12) +
                           query.substr(12));
    EXPECT_FALSE(DnsMessage::isQuery(failure));
    // A question that does not fit: the header alone.
    EXPECT_EQ(DnsMessage::serverFailure(query.substr(0, 20)),
              std::string("\x12\x34\x81\x82\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    EXPECT_EQ(DnsMessage::serverFailure("short"), "");
    EXPECT_FALSE(DnsMessage::isQuery(query.substr(0, 11)));
}
