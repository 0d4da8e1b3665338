/*
 * Parses small JSON values into an AppConfig and compares the result, or the refusal, with the
 * expected one.
 */
#include <gtest/gtest.h>

#include "core/model/AppConfig.h"

namespace velqor {
namespace {

using Json = nlohmann::ordered_json;

TEST(AppConfig, FromJson) {
    struct Case {
        const char* json;
        std::optional<bool> fakeDnsDefault;  // none: an error
    };
    for (const auto& c :
         {Case{"null", true}, Case{"{}", true}, Case{R"({"fakeDnsDefault":null})", true},
          Case{R"({"fakeDnsDefault":false})", false},
          Case{R"({"fakeDnsDefault":true,"other":1})", true},
          Case{R"({"fakeDnsDefault":"false"})", std::nullopt},
          Case{R"({"fakeDnsDefault":0})", std::nullopt}, Case{"[]", std::nullopt}}) {
        // A missing or null field falls back to true, and an unknown field is ignored. Values are
        // not converted: the text "false" and the number 0 are errors, as is an array in place of
        // the object.
        const auto config = AppConfig::fromJson(Json::parse(c.json));
        ASSERT_EQ(config.has_value(), c.fakeDnsDefault.has_value()) << c.json;
        if (config) {
            EXPECT_EQ(config->fakeDnsDefault, *c.fakeDnsDefault) << c.json;
        }
    }
    EXPECT_EQ(AppConfig{}, AppConfig{true});
}

}  // namespace
}  // namespace velqor
