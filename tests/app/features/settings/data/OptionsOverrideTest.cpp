#include <gtest/gtest.h>

#include "features/settings/data/OptionsOverride.h"

using namespace velqor;
using Json = nlohmann::ordered_json;

namespace {

Json sampleMap() {
    return Json::parse(
        R"({"mixed-port":12334,"smart-proxy-domains":["a","b"],)"
        R"("warp":{"enable":false,"mode":"warp_over_proxy","noise":"1-3"},"region":"other"})");
}

}  // namespace

TEST(OptionsOverrideTest, MergesObjectsRecursivelyAndReplacesOtherValues) {
    Json map = sampleMap();
    const auto applied = OptionsOverride::apply(
        map, QStringLiteral(R"({"mixed-port":2080,"warp":{"enable":true},)"
                            R"("smart-proxy-domains":["c"],"region":null,"extra":{"x":1}})"));
    ASSERT_TRUE(applied.has_value());
    EXPECT_EQ(map.dump(),
              R"({"mixed-port":2080,"smart-proxy-domains":["c"],)"
              R"("warp":{"enable":true,"mode":"warp_over_proxy","noise":"1-3"},"region":null,)"
              R"("extra":{"x":1}})");
}

TEST(OptionsOverrideTest, AnObjectReplacesAValueThatIsNoObjectAndTheReverse) {
    Json map = sampleMap();
    ASSERT_TRUE(OptionsOverride::apply(map, QStringLiteral(R"({"region":{"a":1},"warp":"off"})")));
    EXPECT_EQ(map["region"], Json::parse(R"({"a":1})"));
    EXPECT_EQ(map["warp"], "off");
}

TEST(OptionsOverrideTest, NothingToMergeLeavesTheMapUnchanged) {
    for (const std::optional<QString>& text :
         {std::optional<QString>(), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("not json at all")),
          std::optional<QString>(QStringLiteral("[1, 2]")),
          std::optional<QString>(QStringLiteral("{}"))}) {
        Json map = sampleMap();
        ASSERT_TRUE(OptionsOverride::apply(map, text).has_value());
        EXPECT_EQ(map, sampleMap());
    }
}

TEST(OptionsOverrideTest, TextWithABraceMustBeAJsonObject) {
    for (const auto& text : {QStringLiteral("{broken"), QStringLiteral(R"(["{"])"),
                             QStringLiteral(R"("{secret-value}")")}) {
        Json map = sampleMap();
        const auto applied = OptionsOverride::apply(map, text);
        ASSERT_FALSE(applied.has_value()) << text.toStdString();
        EXPECT_FALSE(applied.error().contains(QStringLiteral("secret-value")));
        EXPECT_EQ(map, sampleMap());
    }
}
