/*
 * Checks SemanticVersion in three steps: what parse reads from well-formed text, which message it
 * returns for malformed text, and how parsed versions compare. parse reports failure through its
 * return value, so the tests look at that before they touch the version. The comparison tests go
 * through the version() helper and take parsing for granted.
 */
#include <gtest/gtest.h>

#include "features/app_update/model/SemanticVersion.h"

using namespace velqor;

namespace {
// The helper returns a value, so it cannot use ASSERT. A text that does not parse marks the test
// as failed and yields a default version, which lets the comparison go on.
SemanticVersion version(const char* text) {
    const auto parsed = SemanticVersion::parse(QString::fromUtf8(text));
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(SemanticVersion{});
}
}  // namespace

TEST(SemanticVersionTest, ReadsNumbersPreReleaseAndBuild) {
    struct Case {
        const char* text;
        qint64 major, minor, patch;
        QStringList preRelease;
        const char* build;
    };
    // Missing numbers read as 0, so "2" is 2.0.0, and a fourth number is accepted but dropped.
    // Just the first dash opens the pre-release: "x-y.z--" is split at its dot into "x-y" and
    // "z--".
    const Case cases[] = {
        {"2.3.1", 2, 3, 1, {}, ""},
        {"2", 2, 0, 0, {}, ""},
        {"2.10", 2, 10, 0, {}, ""},
        {"1.2.3.4", 1, 2, 3, {}, ""},
        {"1.0.0-alpha.1", 1, 0, 0, {"alpha", "1"}, ""},
        {"1.0.0-x-y.z--", 1, 0, 0, {"x-y", "z--"}, ""},
        {"1.0.0+build.7", 1, 0, 0, {}, "build.7"},
        {"1.0.0-rc.1+exp.sha.5114f85", 1, 0, 0, {"rc", "1"}, "exp.sha.5114f85"},
    };
    for (const auto& c : cases) {
        const auto parsed = SemanticVersion::parse(QString::fromUtf8(c.text));
        // The lines below dereference parsed, so the test has to stop here when there is no
        // version.
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().toStdString();
        EXPECT_EQ(parsed->majorNumber(), c.major) << c.text;
        EXPECT_EQ(parsed->minorNumber(), c.minor) << c.text;
        EXPECT_EQ(parsed->patchNumber(), c.patch) << c.text;
        EXPECT_EQ(parsed->preRelease(), c.preRelease) << c.text;
        EXPECT_EQ(parsed->build(), QString::fromUtf8(c.build)) << c.text;
    }
}

TEST(SemanticVersionTest, RefusesMalformedText) {
    const QString empty = QStringLiteral("Cannot parse empty string into version");
    const QString malformed = QStringLiteral("Not a properly formatted version string");
    // Text made of spaces counts as empty, but a space next to a number is malformed, since parse
    // does not trim. The twenty nines exceed the range of qint64 and are refused instead of
    // wrapping round.
    const std::pair<const char*, QString> cases[] = {
        {"", empty},
        {"   ", empty},
        {" 1.0", malformed},
        {"1.0 ", malformed},
        {"v1.0", malformed},
        {"1.0+a b", malformed},
        {"1..2", malformed},
        {"1.0.", malformed},
        {".", malformed},
        {"1.0-", malformed},
        {"1.0-alpha..1", malformed},
        {"1.0+", malformed},
        {"1.0-al_pha", malformed},
        {"a.b.c", malformed},
        {"99999999999999999999.0", malformed},
    };
    for (const auto& [text, message] : cases) {
        const auto parsed = SemanticVersion::parse(QString::fromUtf8(text));
        ASSERT_FALSE(parsed) << '"' << text << '"';
        EXPECT_EQ(parsed.error(), message) << '"' << text << '"';
    }
}

TEST(SemanticVersionTest, OrdersByPrecedence) {
    // Each is below the next.
    const char* ascending[] = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
        "1.0.0-rc.1",  "1.0.0",         "1.0.1",
        "1.2.0",       "1.10.0",        "2.0.0-0",
        "2.0.0",       "2.3.1-beta",    "2.3.1",
        "10.0.0",
    };
    // Comparing neighbours is enough for an ordering that is transitive. The pair "beta.2" and
    // "beta.11" shows that numeric parts compare as numbers; as text, 11 would come first.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(version(ascending[i]), version(ascending[i + 1]))
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(version(ascending[i + 1]), version(ascending[i]));
    }
}

TEST(SemanticVersionTest, BuildPartAndMissingNumbersNeverCount) {
    // Numeric pre-release parts compare by value too, so "rc.01" equals "rc.1".
    const std::pair<const char*, const char*> equal[] = {
        {"1.0.0+1", "1.0.0+2"}, {"1.0.0-rc.1+a", "1.0.0-rc.1"}, {"2", "2.0.0"},
        {"2.1", "2.1.0+x"},     {"1.2.3.9", "1.2.3"},           {"1.0.0-rc.01", "1.0.0-rc.1"},
    };
    for (const auto& [a, b] : equal) {
        EXPECT_EQ(version(a), version(b)) << a << " == " << b;
    }
    // The build part is ignored by comparison but must survive in the text form.
    EXPECT_EQ(version("1.0.0-rc.1+exp").toString(), QStringLiteral("1.0.0-rc.1+exp"));
}
