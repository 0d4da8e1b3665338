/*
 * Checks how an override text is merged into an options map in place. Text without a brace is
 * ignored; text with one must parse as a JSON object within the nesting limit, and only then is it
 * merged. A failure comes back as a text, and the map is left as it was.
 */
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

// The expected text shows the rules: a list is replaced, not extended; null is stored as a value
// and does not remove the key; a changed key keeps its place and a new one goes to the end.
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
    // The array [1, 2] is valid JSON but has no brace, so it is ignored, unlike the array with a
    // brace in the next test; {} is an object but adds nothing.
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
        // The message must not quote the input, because an override can hold credentials.
        EXPECT_FALSE(applied.error().contains(QStringLiteral("secret-value")));
        EXPECT_EQ(map, sampleMap());
    }
}

// An override nested far deeper than any real one (20,000 levels, 40 kB) is
// refused as a failure value; the merge never walks it.
TEST(OptionsOverrideTest, DeepNestingIsAFailureNotACrash) {
    const int depth = 20000;
    QString text;
    for (int i = 0; i < depth; ++i) {
        text += QStringLiteral("{\"a\":");
    }
    text += QStringLiteral("1") + QString(depth, QLatin1Char('}'));
    Json map = sampleMap();
    const auto applied = OptionsOverride::apply(map, text);
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error(), QStringLiteral("the profile override is JSON nested deeper than "
                                              "512 levels"));
    // The message stays short however long the refused text is.
    EXPECT_LE(applied.error().size(), 80);
    EXPECT_EQ(map, sampleMap());
}

// Two documents nested to the limit merge level by level without recursion.
TEST(OptionsOverrideTest, MergesDeepObjectsLevelByLevel) {
    Json target = Json::object();
    Json patch = Json::object();
    Json* into = &target;
    Json* from = &patch;
    for (int i = 0; i < 500; ++i) {
        (*into)["keep"] = i;
        (*from)["add"] = i;
        // The members keep and add go in before these pointers are taken: an ordered_json object
        // stores its members in a vector, so a later insertion into the same object could move n
        // and leave the pointer dangling.
        into = &(*into)["n"];
        from = &(*from)["n"];
        *into = Json::object();
        *from = Json::object();
    }
    OptionsOverride::merge(target, patch);
    const Json* level = &target;
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(level->at("keep"), i);
        ASSERT_EQ(level->at("add"), i);
        level = &level->at("n");
    }
}
