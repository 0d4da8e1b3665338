/*
 * Tests the one-line message that one start of the program sends to another: first the receiver,
 * which collects pieces until a newline, then the encoder for the sending side. Both apply the
 * same byte limit, newline included, and the last check feeds the longest encoded line back into
 * the receiver.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "platform/links/HandOffLine.h"

namespace velqor::platform {
namespace {

using State = HandOffLine::State;

// The chunks are appended one by one, as a stream might deliver them. The expected text is empty
// unless the line is complete.
struct LineCase {
    const char* name;
    std::vector<QByteArray> chunks;
    State state;
    QString text;
};

TEST(HandOffLine, TakesOneUtf8LineWithinTheLimitAndNothingElse) {
    // One byte is left for the newline, so with it the message is exactly maxBytes long.
    const QByteArray longest = QByteArray(HandOffLine::maxBytes - 1, 'a');
    // What follows the newline is judged by when it arrives. A second line in the same chunk
    // rejects everything, while bytes appended after completion are ignored and the text stays
    // "a". Input with no newline is rejected once the limit is reached, without waiting for an
    // end.
    const std::vector<LineCase> cases = {
        {"link", {"sing-box://import?url=x\n"}, State::complete, "sing-box://import?url=x"},
        {"empty line asks for the window", {"\n"}, State::complete, ""},
        {"in pieces", {"clash://", "install", "\n"}, State::complete, "clash://install"},
        {"carriage return before the end", {"v2ray://a\r\n"}, State::complete, "v2ray://a"},
        {"non-ASCII text",
         {"sing-box://x?name=\xd9\x85\xd9\x86\n"},
         State::complete,
         QString::fromUtf8("sing-box://x?name=\xd9\x85\xd9\x86")},
        {"longest line", {longest + '\n'}, State::complete, QString::fromLatin1(longest)},
        {"one byte too long", {longest + "a\n"}, State::rejected, ""},
        {"9 KiB without an end", {QByteArray(9 * 1024, 'a')}, State::rejected, ""},
        {"limit reached in pieces",
         {QByteArray(4096, 'a'), QByteArray(4096, 'a')},
         State::rejected,
         ""},
        {"not yet ended", {"sing-box://x"}, State::incomplete, ""},
        {"invalid UTF-8", {"sing-box://\xff\xfe\n"}, State::rejected, ""},
        {"truncated UTF-8 sequence", {"sing-box://\xd9\n"}, State::rejected, ""},
        {"NUL inside", {QByteArray("a\0b\n", 4)}, State::rejected, ""},
        {"control character inside", {"a\x1b[2Jb\n"}, State::rejected, ""},
        {"a second line", {"a\nb\n"}, State::rejected, ""},
        {"bytes after the end", {"a\n", "b"}, State::complete, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandOffLine line;
        for (const auto& chunk : c.chunks) {
            line.append(chunk);
        }
        EXPECT_EQ(line.state(), c.state);
        EXPECT_EQ(line.text(), c.text);
    }
}

TEST(HandOffLine, EncodesOnlyTextThatTravelsAsOneLine) {
    EXPECT_EQ(HandOffLine::encode(QStringLiteral("clash://x")), QByteArray("clash://x\n"));
    EXPECT_EQ(HandOffLine::encode(QString()), QByteArray("\n"));
    EXPECT_EQ(HandOffLine::encode(QStringLiteral("a\nb")), std::nullopt);
    // With its newline this text would be maxBytes + 1 bytes long.
    EXPECT_EQ(HandOffLine::encode(QString(HandOffLine::maxBytes, QLatin1Char('a'))), std::nullopt);
    const auto longest = HandOffLine::encode(QString(HandOffLine::maxBytes - 1, QLatin1Char('a')));
    ASSERT_TRUE(longest);
    HandOffLine line;
    EXPECT_EQ(line.append(*longest), State::complete);
}

}  // namespace
}  // namespace velqor::platform
