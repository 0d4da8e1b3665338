/*
 * Hands release JSON to GithubReleaseParser::parse and checks either the entity it returns or the
 * std::runtime_error it throws. The cases start from one complete release object and change a
 * single thing in it, so a failure points at that change. The last check is different: it passes
 * an array instead of an object.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "features/app_update/data/GithubReleaseParser.h"

using namespace velqor;
using nlohmann::json;

namespace {
// A release that parses as it stands. The tag is repeated at the end of html_url, so a test can
// tell which release the url came from.
json releaseWithTag(const std::string& tag) {
    return json{{"tag_name", tag},
                {"prerelease", false},
                {"published_at", "2025-01-01T00:00:00Z"},
                {"html_url", "https://r.example/" + tag},
                {"body", "ignored"}};
}
}  // namespace

TEST(GithubReleaseParserTest, SplitsTheTag) {
    struct Case {
        std::string tag;
        const char* version;
        const char* buildNumber;
        Environment flavor;
    };
    // The suffixes interact: in "2.3.1-rc1+7" the dash ends the version and the 7 is not taken as
    // a build number, while "2.3.1+9+10" keeps the 9 and drops the 10. Without a suffix the flavor
    // is prod.
    const Case cases[] = {
        {"2.3.1", "2.3.1", "", Environment::prod},
        {"2.3.1+45.dev", "2.3.1", "45", Environment::dev},
        {"2.3.1.dev-beta.2", "2.3.1", "", Environment::dev},
        {"2.3.1-rc1+7", "2.3.1", "", Environment::prod},
        {"2.3.1.prod+9", "2.3.1", "9", Environment::prod},
        {"2.3.1+9.prod", "2.3.1", "9", Environment::prod},
        {"2.3.1+9+10", "2.3.1", "9", Environment::prod},
        // ".prod" is looked for first, in both places, before ".dev".
        {"2.3.1.dev+9.prod", "2.3.1.dev", "9", Environment::prod},
    };
    for (const auto& c : cases) {
        // A leading v must vanish from version yet stay in releaseTag, which holds the tag
        // unchanged.
        for (const std::string prefix : {"", "v"}) {
            const std::string tag = prefix + c.tag;
            const auto entity = GithubReleaseParser::parse(releaseWithTag(tag));
            EXPECT_EQ(entity.version, QString::fromUtf8(c.version)) << tag;
            EXPECT_EQ(entity.buildNumber, QString::fromUtf8(c.buildNumber)) << tag;
            EXPECT_EQ(entity.flavor, c.flavor) << tag;
            EXPECT_EQ(entity.releaseTag, QString::fromStdString(tag));
        }
    }
}

TEST(GithubReleaseParserTest, ReadsTheOtherMembers) {
    json release = releaseWithTag("v9.0.0");
    release["prerelease"] = true;
    const auto entity = GithubReleaseParser::parse(release);
    EXPECT_TRUE(entity.preRelease);
    EXPECT_EQ(entity.url, QStringLiteral("https://r.example/v9.0.0"));
    EXPECT_EQ(entity.publishedAt, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(entity.presentVersion(), QStringLiteral("9.0.0"));
}

TEST(GithubReleaseParserTest, ThrowsOnMissingOrMistypedMembers) {
    // A null value here is a marker for "erase this member". The other values leave the member in
    // place with a wrong type or unreadable text.
    const std::pair<const char*, json> changes[] = {
        {"html_url", nullptr},         {"tag_name", nullptr},
        {"prerelease", nullptr},       {"published_at", nullptr},
        {"published_at", "yesterday"}, {"published_at", 1735689600},
        {"prerelease", "false"},       {"tag_name", 9},
    };
    for (const auto& [member, value] : changes) {
        json release = releaseWithTag("v1.0.0");
        if (value.is_null()) {
            release.erase(member);
        } else {
            release[member] = value;
        }
        EXPECT_THROW(GithubReleaseParser::parse(release), std::runtime_error)
            << member << " = " << value.dump();
    }
    // An array has no named members, and must raise the same exception type as a release with a
    // bad member.
    EXPECT_THROW(GithubReleaseParser::parse(json::array()), std::runtime_error);
}
