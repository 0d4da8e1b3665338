/*
 * Checks that the repository merges an optional override text into the current options document
 * and reports a problem as a failure value instead of throwing. The fixture's container supplies
 * the repository and the document to compare with; the last case builds a repository over its own
 * source function. A test calls open() before it asks for the repository.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/features/settings/ConfigOptionsTestFixture.h"
#include "features/settings/data/ConfigOptionRepositoryProvider.h"

using namespace velqor;
using namespace velqor::testing;

namespace {

class ConfigOptionRepositoryTest : public ConfigOptionsTestFixture {
  protected:
    std::shared_ptr<const ConfigOptionRepository> repository() {
        return runTask(container().future(configOptionRepositoryProvider));
    }
};

TEST_F(ConfigOptionRepositoryTest, MergesTheOverrideIntoTheCurrentDocument) {
    open();
    const auto repo = repository();
    const auto plain = repo->fullOptionsOverrided(std::nullopt);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, document());

    // The nested object sets only warp.enable; the other warp fields must keep their current
    // values, which the comparison with the whole document proves.
    const auto merged =
        repo->fullOptionsOverrided(QStringLiteral(R"({"mixed-port":2080,"warp":{"enable":true}})"));
    ASSERT_TRUE(merged.has_value());
    auto expected = document();
    expected.mixedPort = 2080;
    expected.warp.enable = true;
    EXPECT_EQ(*merged, expected);

    // The source is read at each call.
    update(ConfigOptions::mixedPort, 3000);
    EXPECT_EQ(repo->fullOptionsOverrided(std::nullopt)->mixedPort, 3000);
    EXPECT_EQ(repo->fullOptionsOverrided(QStringLiteral("no braces here"))->mixedPort, 3000);
}

TEST_F(ConfigOptionRepositoryTest, ErrorsBecomeUnexpectedFailures) {
    open();
    const auto repo = repository();
    // The first four are valid JSON whose values do not fit the document's types or names; the
    // last two contain a brace but are not a JSON object.
    const std::vector<QString> overrides{
        QStringLiteral(R"({"mixed-port":"2080"})"),
        QStringLiteral(R"({"balancer-strategy":"roundRobin"})"),
        QStringLiteral(R"({"warp":{"enable":"yes"}})"),
        QStringLiteral(R"({"enable-tun":null})"),
        QStringLiteral("{not json"),
        QStringLiteral(R"(["{"])"),
    };
    for (const auto& text : overrides) {
        const auto result = repo->fullOptionsOverrided(text);
        ASSERT_FALSE(result.has_value()) << text.toStdString();
        EXPECT_EQ(result.error().marker(), FailureMarker::unexpected);
        const auto& failure = std::get<ConfigOptionUnexpectedFailure>(result.error().asVariant());
        ASSERT_TRUE(failure.error.has_value());
        EXPECT_FALSE(failure.error->text.isEmpty());
    }

    // The source throws here, and the exception's text must arrive in the failure.
    const ConfigOptionRepository failing(
        []() -> SingboxConfigOption { throw std::runtime_error("no options"); });
    const auto result = failing.fullOptionsOverrided(std::nullopt);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(std::get<ConfigOptionUnexpectedFailure>(result.error().asVariant()).error->text,
              QStringLiteral("no options"));
}

}  // namespace
