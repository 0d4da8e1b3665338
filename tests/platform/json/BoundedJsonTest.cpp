/*
 * Exercises a JSON reader that limits nesting and reports errors as short texts with a position.
 * Depth is measured on the raw text before parsing, so very deep input is refused without being
 * built. The plain and the order-keeping parse are held to the same limits, and two small helpers
 * for messages are checked at the end.
 */
#include "platform/json/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>

using velqor::platform::BoundedJson;

namespace {

std::string nested(int levels, char open = '[', char close = ']') {
    return std::string(static_cast<std::size_t>(levels), open) +
           std::string(static_cast<std::size_t>(levels), close);
}

}  // namespace

// Brackets inside strings do not count. In the sixth case the string is one escaped backslash, so
// the quote after it closes the string and the nested lists that follow still count, giving 3.
// Closing brackets without an opener must not take the count below zero: "]]]][" gives 1.
TEST(BoundedJsonTest, NestingDepthSkipsStringsAndEscapes) {
    struct Case {
        std::string text;
        int depth;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"1", 0},
        {"{}", 1},
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"(["[[[[", "\"{{{"])", 1},
        {R"(["\\", [[]]])", 3},
        {"]]]][", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoundedJson::nestingDepth(c.text), c.depth) << c.text;
    }
}

TEST(BoundedJsonTest, AcceptsTheLimitAndRefusesOneLevelMore) {
    EXPECT_TRUE(BoundedJson::parse(nested(BoundedJson::kMaxDepth)).has_value());
    // Repeated opening braces are not valid JSON either, so getting the depth message shows that
    // depth is checked before syntax.
    const auto deep = BoundedJson::parseOrdered(nested(BoundedJson::kMaxDepth + 1, '{', '}'));
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error(), QStringLiteral("JSON nested deeper than 512 levels"));
}

TEST(BoundedJsonTest, AHugeNestingIsRefusedWithoutBuildingIt) {
    const auto result = BoundedJson::parseOrdered(nested(1'000'000));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().contains(QStringLiteral("deeper")));
}

TEST(BoundedJsonTest, KeepsMemberOrder) {
    const auto result = BoundedJson::parseOrdered(R"({"z":1,"a":2,"m":3})");
    ASSERT_TRUE(result.has_value());
    // An object type that sorts its keys, as nlohmann's default one does, would give a, m, z here.
    EXPECT_EQ(result->dump(), R"({"z":1,"a":2,"m":3})");
}

TEST(BoundedJsonTest, ASyntaxErrorNamesThePositionAndQuotesNothing) {
    const std::string secret = "s3cretTokenValue";
    const auto result = BoundedJson::parse("{\n  \"a\": " + secret + "\n}");
    ASSERT_FALSE(result.has_value());
    // Lines and columns count from 1. Two spaces, the quoted key, the colon and a space fill
    // columns 1 to 7, so the bare word starts at column 8.
    EXPECT_EQ(result.error(), QStringLiteral("not valid JSON at line 2, column 8"));
    EXPECT_FALSE(result.error().contains(QString::fromStdString(secret)));
}

// Values the reader cannot hold are refused with the place where reading
// stopped, like syntax errors.
TEST(BoundedJsonTest, ValuesTheReaderCannotHoldAreErrorsWithTheirPosition) {
    // 1e400 exceeds the range of a double and is reported at its last digit, column 14. The lone
    // high surrogate is noticed at the closing quote, column 15, where its second half should
    // begin. Empty input fails at the first position.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"{\n  \"big\": 1e400\n}", "not valid JSON at line 2, column 14"},
        {"{\n  \"s\": \"\\ud800\"\n}", "not valid JSON at line 2, column 15"},
        {"[\"\xff\"]", "not valid JSON at line 1, column 3"},
        {"", "not valid JSON at line 1, column 1"},
        {"{\"a\":1} x", "not valid JSON at line 1, column 9"},
    };
    for (const auto& c : cases) {
        const auto result = BoundedJson::parse(c.text);
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_EQ(result.error().toStdString(), c.error) << c.text;
        EXPECT_FALSE(BoundedJson::parseOrdered(c.text).has_value()) << c.text;
    }
}

TEST(BoundedJsonTest, QuoteShortCutsLongTextsAndKeepsPairs) {
    EXPECT_EQ(BoundedJson::quoteShort(QStringLiteral("short")), QStringLiteral("short"));
    const QString longText(100, QChar('x'));
    // The default limit keeps 64 characters and adds the ellipsis, which makes 65.
    EXPECT_EQ(BoundedJson::quoteShort(longText).size(), 65);
    EXPECT_TRUE(BoundedJson::quoteShort(longText).endsWith(QChar(0x2026)));
    // The emoji takes two UTF-16 units, at indexes 3 and 4. Cutting after four units would leave
    // half of it, so the cut moves back to three.
    const QString pair = QString(3, QChar('a')) + QString::fromUtf8("😀") + QStringLiteral("bbb");
    EXPECT_EQ(BoundedJson::quoteShort(pair, 4), QStringLiteral("aaa") + QChar(0x2026));
}

TEST(BoundedJsonTest, TypeNames) {
    const auto value = nlohmann::json::parse(R"([{}, [], "s", 1, 1.5, true, null])");
    const std::vector<QString> expected = {"object", "array",   "string", "number",
                                           "number", "boolean", "null"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(BoundedJson::typeName(value[i]), expected[i]);
    }
}
