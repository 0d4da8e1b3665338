/*
 * Pins the binary message format in both directions: values must survive encoding and decoding,
 * chosen values must give exact bytes, and damaged input must be refused. The method codec is
 * tested on top of it with calls, success and error replies, and the empty reply that stands for
 * "not implemented". Byte literals that contain a NUL are passed with an explicit length, because
 * QByteArray otherwise stops at the first NUL.
 */
#include <gtest/gtest.h>

#include "platform/channel/StandardMessageCodec.h"
#include "platform/channel/StandardMethodCodec.h"

using namespace velqor::platform;

namespace {

// One map that mixes the value kinds so a single round trip covers them. The sizes matter: 1 << 40
// does not fit in 32 bits, 300 characters need the wider length form, and the last entry has a
// number as its key.
EncodableValue sample() {
    return EncodableMap{
        {EncodableValue("null"), EncodableValue()},
        {EncodableValue("flags"), EncodableList{EncodableValue(true), EncodableValue(false)}},
        {EncodableValue("int32"), EncodableValue(int32_t(-7))},
        {EncodableValue("int64"), EncodableValue(int64_t(1) << 40)},
        {EncodableValue("double"), EncodableValue(3.25)},
        {EncodableValue("text"), EncodableValue(std::string(300, 'x'))},
        {EncodableValue("bytes"), EncodableValue(std::vector<uint8_t>{1, 2, 3})},
        {EncodableValue("ints"), EncodableValue(std::vector<int32_t>{1, -2})},
        {EncodableValue("longs"), EncodableValue(std::vector<int64_t>{5})},
        {EncodableValue("doubles"), EncodableValue(std::vector<double>{0.5, 1.5})},
        {EncodableValue("floats"), EncodableValue(std::vector<float>{2.5F})},
        {EncodableValue(int32_t(1)), EncodableValue("non-text key")},
    };
}

}  // namespace

TEST(StandardMessageCodec, RoundTripsEveryKind) {
    const auto value = sample();
    const auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, value);
}

// A value starts with a type byte, and numbers are little-endian. The double at the end takes 16
// bytes: one type byte, seven bytes of padding up to offset 8, then eight bytes of data.
TEST(StandardMessageCodec, WritesTheStandardWireForm) {
    EXPECT_EQ(StandardMessageCodec::encode(EncodableValue()), QByteArray("\x00", 1));
    EXPECT_EQ(StandardMessageCodec::encode(EncodableValue(true)), QByteArray("\x01"));
    EXPECT_EQ(StandardMessageCodec::encode(EncodableValue(int32_t(1))),
              QByteArray("\x03\x01\x00\x00\x00", 5));
    // The literal is split because a hex escape takes in all hex digits that follow; joined, "a"
    // and "b" would become part of \x02.
    EXPECT_EQ(StandardMessageCodec::encode(EncodableValue("ab")), QByteArray("\x07\x02"
                                                                             "ab"));
    // Sizes of 254 and more take a marker and a wider count.
    const auto longText = StandardMessageCodec::encode(EncodableValue(std::string(300, 'a')));
    // 300 is 0x012c, so the marker 0xfe is followed by the low byte 2c and then 01.
    EXPECT_EQ(longText.left(4), QByteArray("\x07\xfe\x2c\x01"));
    // A double is aligned to 8 bytes from the start of the message.
    EXPECT_EQ(StandardMessageCodec::encode(EncodableValue(1.0)).size(), 16);
}

TEST(StandardMessageCodec, RefusesMalformedInput) {
    const auto good = StandardMessageCodec::encode(sample());
    // Every truncation of a valid message is refused, never read past its end.
    for (qsizetype n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(StandardMessageCodec::decode(good.left(n)).has_value()) << "length " << n;
    }
    // The counts promise far more than the few bytes present: ff ff ff 7f after the 0xff marker
    // reads as 2147483647, and ff ff after 0xfe as 65535. A decoder must compare them with the
    // remaining bytes before it reserves memory.
    const QByteArray cases[] = {
        QByteArray("\x0f", 1),                      // unknown type
        QByteArray("\x00\x00", 2),                  // trailing bytes
        QByteArray("\x07\xff\xff\xff\xff\x7f"),     // text longer than the message
        QByteArray("\x0c\xff\xff\xff\xff\x7f", 6),  // list count beyond the message
        QByteArray("\x09\xfe\xff\xff", 4),          // typed list beyond the message
    };
    for (const auto& bytes : cases) {
        EXPECT_FALSE(StandardMessageCodec::decode(bytes).has_value())
            << bytes.toHex().toStdString();
    }
    // Deep nesting is refused instead of exhausting the stack.
    QByteArray nested;
    for (int i = 0; i < 100000; ++i) {
        nested.append("\x0c\x01", 2);
    }
    // The innermost list gets its one element, a null. The message is then complete and well
    // formed, so depth is the one reason left to refuse it.
    nested.append('\x00');
    EXPECT_FALSE(StandardMessageCodec::decode(nested).has_value());
}

TEST(StandardMethodCodec, CallsAndEnvelopes) {
    const MethodCall call{"launchAtStartupSetEnabled",
                          EncodableMap{{EncodableValue("setEnabledValue"), EncodableValue(true)}}};
    const auto decoded =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->method, call.method);
    EXPECT_EQ(decoded->arguments, call.arguments);
    // The bytes hold the int32 1 followed by a null. Both decode as values, but a call has to
    // begin with its method name as text.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(QByteArray("\x03\x01\x00\x00\x00\x00", 6)));

    const auto success = StandardMethodCodec::decodeResponse(
        StandardMethodCodec::encodeSuccess(EncodableValue(true)));
    ASSERT_TRUE(std::holds_alternative<MethodSuccess>(success));
    EXPECT_EQ(std::get<MethodSuccess>(success).value, EncodableValue(true));

    const auto error =
        StandardMethodCodec::decodeResponse(StandardMethodCodec::encodeError("E", "bad", {}));
    ASSERT_TRUE(std::holds_alternative<MethodError>(error));
    EXPECT_EQ(std::get<MethodError>(error).code, "E");
    EXPECT_EQ(std::get<MethodError>(error).message, "bad");

    EXPECT_TRUE(
        std::holds_alternative<MethodNotImplemented>(StandardMethodCodec::decodeResponse({})));
    EXPECT_TRUE(std::holds_alternative<MethodDecodeError>(
        StandardMethodCodec::decodeResponse(QByteArray("\x02"))));
    // The leading zero marks a success reply, but its value is a text that announces nine bytes
    // and has none.
    EXPECT_TRUE(std::holds_alternative<MethodDecodeError>(
        StandardMethodCodec::decodeResponse(QByteArray("\x00\x07\x09", 3))));
}
