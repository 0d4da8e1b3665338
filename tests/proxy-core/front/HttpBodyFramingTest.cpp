/*
 * Feeds body bytes to HttpBodyFraming and checks where it says the body ends, then checks which
 * framing a parsed head chooses. take returns how many bytes belong to the body; done and failed
 * tell whether it has ended or broken the format, and neither means that more is expected. Every
 * body case runs both whole and one byte at a time, and must give the same result.
 */
#include "front/HttpBodyFraming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/HttpHead.h"

// Where a body ends, told from its bytes as they come: whole, and split at
// every byte (a stream may cut anywhere).

namespace velqor::proxycore {
namespace {

struct Taken {
    std::size_t body = 0;
    bool done = false;
    bool failed = false;
};

// The framing is taken by value, so each run starts from the case's untouched state.
Taken takeAll(HttpBodyFraming framing, const std::string& bytes, bool byteByByte) {
    Taken taken;
    std::size_t at = 0;
    while (at < bytes.size() && !framing.done() && !framing.failed()) {
        const std::size_t part = byteByByte ? 1 : bytes.size() - at;
        const std::size_t used = framing.take(bytes.data() + at, part);
        taken.body += used;
        at += used;
        // Fewer bytes used than offered means the body ended or broke inside this part. For
        // "helloGET" with length 5, eight are offered and five used; GET belongs to the next
        // message. Stopping here also avoids offering a refused byte again.
        if (used < part) {
            break;
        }
    }
    taken.done = framing.done();
    taken.failed = framing.failed();
    return taken;
}

TEST(HttpBodyFramingTest, FindsTheEndOfEachKindOfBody) {
    struct Case {
        const char* name;
        HttpBodyFraming framing;
        std::string bytes;  // the body, then what follows it
        std::size_t body;
        bool done;
        bool failed;
    };
    // For chunks the count covers sizes, line ends and trailer, not just data: 10 for the hello
    // chunk, 15 for the ten digits and 5 for the last chunk make 30. On failure it counts the
    // bytes accepted before the bad one: "5g" gives 1, and the run of f's stops at 16 digits, as
    // many as 64 bits can hold.
    const std::vector<Case> cases = {
        {"none", HttpBodyFraming::none(), "GET / HTTP/1.1", 0, true, false},
        {"length", HttpBodyFraming::ofLength(5), "helloGET", 5, true, false},
        {"length not reached", HttpBodyFraming::ofLength(9), "hello", 5, false, false},
        {"until the close", HttpBodyFraming::untilClose(), "anything", 8, false, false},
        {"chunks", HttpBodyFraming::chunked(), "5\r\nhello\r\nA\r\n0123456789\r\n0\r\n\r\nnext", 30,
         true, false},
        {"chunk extensions and a trailer", HttpBodyFraming::chunked(),
         "3;name=value\r\nabc\r\n0;last\r\nExpires: never\r\nX: y\r\n\r\nnext", 51, true, false},
        {"upper-case size", HttpBodyFraming::chunked(),
         "Ff\r\n" + std::string(255, 'x') + "\r\n0\r\n\r\n", 266, true, false},
        {"chunks not ended", HttpBodyFraming::chunked(), "5\r\nhello\r\n", 10, false, false},
        {"no size", HttpBodyFraming::chunked(), "\r\nhello", 0, false, true},
        {"not hex", HttpBodyFraming::chunked(), "5g\r\nhello", 1, false, true},
        {"data longer than its size", HttpBodyFraming::chunked(), "2\r\nabc\r\n", 5, false, true},
        {"bare line feed", HttpBodyFraming::chunked(), "2\nab", 1, false, true},
        {"size beyond any sender's", HttpBodyFraming::chunked(), "fffffffffffffffffff\r\n", 16,
         false, true},
    };
    for (const auto& c : cases) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ", at once"));
            const auto taken = takeAll(c.framing, c.bytes, byteByByte);
            EXPECT_EQ(taken.body, c.body);
            EXPECT_EQ(taken.done, c.done);
            EXPECT_EQ(taken.failed, c.failed);
        }
    }
}

// With no length given, a request has no body but a response runs until the close. Equal repeated
// lengths count as one; differing ones, or a length beside chunked, are refused because two
// readers could disagree on the end. A coding that does not end in chunked suits only a response,
// since a client that closed to mark its end could not go on to send more.
TEST(HttpBodyFramingTest, HeadsTellTheirBodies) {
    using Kind = HttpBodyFraming::Kind;
    struct Case {
        const char* fields;
        bool response;
        std::optional<Kind> kind;  // none: the head cannot be framed
    };
    const std::vector<Case> cases = {
        {"", false, Kind::none},
        {"", true, Kind::untilClose},
        {"Content-Length: 12\r\n", false, Kind::length},
        {"Content-Length: 0\r\n", true, Kind::none},
        {"Content-Length: 12\r\ncontent-length: 12\r\n", false, Kind::length},
        {"Content-Length: 12, 12\r\n", false, Kind::length},
        {"Content-Length: 12\r\nContent-Length: 13\r\n", false, std::nullopt},
        {"Content-Length: -1\r\n", true, std::nullopt},
        {"Content-Length: \r\n", false, std::nullopt},
        {"Transfer-Encoding: gzip, chunked\r\n", false, Kind::chunked},
        {"Transfer-Encoding: chunked\r\nContent-Length: 3\r\n", false, std::nullopt},
        {"Transfer-Encoding: gzip\r\n", false, std::nullopt},
        {"Transfer-Encoding: gzip\r\n", true, Kind::untilClose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // The same first line serves requests and responses; only the flag passed to bodyFraming
        // tells them apart.
        const std::string text = std::string("X / HTTP/1.1\r\n") + c.fields + "\r\n";
        const auto head = HttpHead::parse(text);
        ASSERT_TRUE(head);
        const auto framing = head->bodyFraming(c.response);
        // This has to stop the test on a mismatch, because the kind is dereferenced below whenever
        // a framing came back.
        ASSERT_EQ(framing.has_value(), c.kind.has_value());
        if (framing) {
            EXPECT_EQ(framing->kind(), *c.kind);
        }
    }
}

}  // namespace
}  // namespace velqor::proxycore
