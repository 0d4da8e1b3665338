/*
 * Exercises how a pair of optional bounds is read from text, written back, compared, hashed and
 * turned into JSON. A table of texts drives the parsing test, and each row goes through both
 * parse, which explains a failure with a text, and tryParse, which only reports that there is no
 * result. The other tests pin the places where the forms are not symmetrical, such as a lone upper
 * bound that comes back from its text as a lower one.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

#include "core/model/OptionalRange.h"
#include "core/model/OptionalRangeJsonConverter.h"

namespace velqor {
namespace {

// Stands for a missing bound inside a range and, in the expected column of the parse table, for a
// failed parse.
constexpr auto none = std::nullopt;

struct RangeParseCase {
    const char* text;
    bool allowEmpty;
    std::optional<OptionalRange> expected;  // none: the parse fails
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row as its text and flag
// instead of raw bytes, so it has to stay in the namespace of RangeParseCase.
std::ostream& operator<<(std::ostream& os, const RangeParseCase& c) {
    return os << '"' << c.text << '"' << (c.allowEmpty ? " allowEmpty" : "");
}

class OptionalRangeParse : public ::testing::TestWithParam<RangeParseCase> {};

TEST_P(OptionalRangeParse, ReadsBounds) {
    const auto& c = GetParam();
    const auto parsed = OptionalRange::parse(QString::fromUtf8(c.text), c.allowEmpty);
    // Fatal on purpose: the comparison below dereferences both sides, which is valid only once
    // they agree on having a value. The message shows the unexpected range or the unexpected
    // error.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value())
        << (parsed ? parsed->format() : parsed.error()).toStdString();
    if (parsed) {
        EXPECT_EQ(*parsed, *c.expected);
    }
    // For a failing row both sides are empty optionals, so this also covers the failures that the
    // branch above skips.
    EXPECT_EQ(OptionalRange::tryParse(QString::fromUtf8(c.text), c.allowEmpty), c.expected);
}

// allowEmpty concerns a text with no bounds at all. It does not excuse a missing bound next to a
// dash: "5-" and "-5" fail although the flag is set, while "5" is a complete lower bound with or
// without it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionalRangeParse,
    ::testing::Values(RangeParseCase{"10-100", false, OptionalRange(10, 100)},
                      RangeParseCase{"5", false, OptionalRange(5, none)},
                      RangeParseCase{"5", true, OptionalRange(5, none)},
                      RangeParseCase{"", true, OptionalRange()}, RangeParseCase{"", false, none},
                      // The order of the bounds is not checked.
                      RangeParseCase{"100-10", false, OptionalRange(100, 10)},
                      RangeParseCase{" 10 - 20 ", false, OptionalRange(10, 20)},
                      RangeParseCase{"0-0", false, OptionalRange(0, 0)},
                      RangeParseCase{"1-2-3", false, none}, RangeParseCase{"a-5", false, none},
                      RangeParseCase{"5-", true, none},
                      // A negative bound cannot be written.
                      RangeParseCase{"-5", true, none}, RangeParseCase{"1.5", false, none},
                      RangeParseCase{"0x10", false, none},
                      RangeParseCase{"99999999999999999999", false, none}));

TEST(OptionalRange, ErrorTexts) {
    EXPECT_EQ(OptionalRange::parse(QStringLiteral("1-2-3")).error(),
              QStringLiteral("Invalid range: 1-2-3"));
    // Only the presence of an error text is required here, not its wording.
    EXPECT_FALSE(OptionalRange::parse(QStringLiteral("abc")).error().isEmpty());
}

TEST(OptionalRange, FormatAndPresent) {
    struct Case {
        OptionalRange range;
        const char* text;
    };
    for (const auto& c : {Case{OptionalRange(10, 100), "10-100"}, Case{OptionalRange(3, none), "3"},
                          Case{OptionalRange(none, 7), "7"}, Case{OptionalRange(), ""}}) {
        EXPECT_EQ(c.range.format().toStdString(), c.text);
    }
    // Only `max` is written as a single number, which reads back as `min`.
    EXPECT_EQ(OptionalRange::parse(OptionalRange(none, 7).format()), OptionalRange(7, none));

    const QString notSet = QStringLiteral("Not set");
    // The given text replaces the range only when neither bound is set.
    EXPECT_EQ(OptionalRange().present(notSet), notSet);
    EXPECT_EQ(OptionalRange(1, 2).present(notSet), QStringLiteral("1-2"));
}

TEST(OptionalRange, EqualityAndHash) {
    EXPECT_EQ(OptionalRange(1, 2), OptionalRange(1, 2));
    // The side of a bound counts, although both ranges are written as "1".
    EXPECT_NE(OptionalRange(1, none), OptionalRange(none, 1));
    // Zero is a real bound and differs from a missing one.
    EXPECT_NE(OptionalRange(0, none), OptionalRange());
    EXPECT_EQ(qHash(OptionalRange(1, 2)), qHash(OptionalRange(1, 2)));
    // Four entries with one repeated leave three.
    const QSet<OptionalRange> ranges{OptionalRange(1, none), OptionalRange(none, 1),
                                     OptionalRange(1, none), OptionalRange()};
    EXPECT_EQ(ranges.size(), 3);
    // The standard set takes its hash from std::hash rather than from the qHash overload that QSet
    // uses, so both need to work.
    const std::unordered_set<OptionalRange> std{OptionalRange(1, 2), OptionalRange(1, 2)};
    EXPECT_EQ(std.size(), 1u);
}

TEST(OptionalRange, JsonForms) {
    // The object form keeps a missing bound as an explicit null, while the converter below uses
    // the compact text form.
    EXPECT_EQ(OptionalRange(1, none).toJson().dump(), R"({"min":1,"max":null})");
    EXPECT_EQ(OptionalRangeJsonConverter::toJson(OptionalRange(10, 30)), QStringLiteral("10-30"));
    // A null string is a valid range without bounds, whereas unreadable text gives no range at
    // all.
    EXPECT_EQ(OptionalRangeJsonConverter::fromJson(QString()), OptionalRange());
    EXPECT_EQ(OptionalRangeJsonConverter::fromJson(QStringLiteral("10-30")), OptionalRange(10, 30));
    EXPECT_FALSE(OptionalRangeJsonConverter::fromJson(QStringLiteral("x")).has_value());
}

}  // namespace
}  // namespace velqor
