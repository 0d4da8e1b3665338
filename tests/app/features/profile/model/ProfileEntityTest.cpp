#include <gtest/gtest.h>

#include <functional>

#include "core/utils/JsonDeepEquality.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {
namespace {

using Json = nlohmann::ordered_json;

const QDateTime kEntityUpdated = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

RemoteProfileEntity remoteValue() {
    UserOverride user;
    user.name = QStringLiteral("Mine");
    return RemoteProfileEntity{
        .id = QStringLiteral("r1"),
        .active = true,
        .name = QStringLiteral("Plan"),
        .url = QStringLiteral("http://alice:s3cret@host/sub/T0KEN?k=v"),
        .lastUpdate = kEntityUpdated,
        .options = ProfileOptions{std::chrono::hours(1)},
        .subInfo =
            SubscriptionInfo{1, 2, 3, kEntityUpdated, std::nullopt, QStringLiteral("https://s")},
        .populatedHeaders = Json::parse(R"({"a":1,"b":{"x":[1,2],"y":null}})"),
        .profileOverride = QStringLiteral("{}"),
        .userOverride = user,
    };
}

TEST(ProfileEntityTest, TextFormsRedactTheLink) {
    const ProfileEntity remote = remoteValue();
    const QString text = remote.toString();
    EXPECT_EQ(text,
              "ProfileEntity.remote(id: r1, active: true, name: Plan, url: http://host/…, "
              "lastUpdate: 2023-11-14 22:13:20.000Z, options: ProfileOptions(updateInterval: "
              "1:00:00.000000), subInfo: SubscriptionInfo(upload: 1, download: 2, total: 3, "
              "expire: 2023-11-14 22:13:20.000Z, webPageUrl: null, supportUrl: https://s), "
              "populatedHeaders: {\"a\":1,\"b\":{\"x\":[1,2],\"y\":null}}, profileOverride: {}, "
              "userOverride: UserOverride(version: 1, name: Mine, isAutoUpdateDisable: false, "
              "updateInterval: null, enableWarp: null, enableFragment: null))");
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(text.contains(QStringLiteral("T0KEN")));
    EXPECT_FALSE(text.contains(QStringLiteral("alice")));

    LocalProfileEntity pasted;
    pasted.id = QStringLiteral("l1");
    pasted.name = QStringLiteral("Pasted");
    pasted.lastUpdate = kEntityUpdated;
    const ProfileEntity local = pasted;
    EXPECT_EQ(local.toString(),
              "ProfileEntity.local(id: l1, active: false, name: Pasted, lastUpdate: 2023-11-14 "
              "22:13:20.000Z, populatedHeaders: null, profileOverride: null, userOverride: null)");
}

TEST(ProfileEntityTest, SharedFieldsWithoutAMatch) {
    const ProfileEntity remote = remoteValue();
    EXPECT_EQ(remote.id(), "r1");
    EXPECT_TRUE(remote.active());
    EXPECT_EQ(remote.name(), "Plan");
    EXPECT_EQ(remote.type(), ProfileType::remote);
    EXPECT_EQ(remote.profileOverride(), QStringLiteral("{}"));
    EXPECT_EQ(remote.userOverride()->name, QStringLiteral("Mine"));
    EXPECT_EQ(remote.match([](const RemoteProfileEntity& r) { return r.url; },
                           [](const LocalProfileEntity&) { return QString(); }),
              remoteValue().url);
    LocalProfileEntity bare;
    bare.id = QStringLiteral("l1");
    const ProfileEntity local = bare;
    EXPECT_EQ(local.type(), ProfileType::local);
    EXPECT_EQ(local.remote(), nullptr);
    EXPECT_EQ(local.withOptions(ProfileOptions{}), local);
}

TEST(ProfileEntityTest, HeadersCompareWhateverTheMemberOrder) {
    const Json a = Json::parse(R"({"x":1,"y":{"p":[1,{"q":2,"r":3}],"s":"t"},"z":1.0})");
    const Json b = Json::parse(R"({"y":{"s":"t","p":[1,{"r":3,"q":2}]},"z":1,"x":1})");
    ASSERT_NE(a, b);  // ordered_json's own == counts the order
    const ProfileEntity first = remoteValue();
    const ProfileEntity second = first.withPopulatedHeaders(b);
    EXPECT_EQ(first.withPopulatedHeaders(a), second);
    EXPECT_EQ(qHash(first.withPopulatedHeaders(a)), qHash(second));

    struct Case {
        const char* left;
        const char* right;
        bool equal;
    };
    for (const auto& c : {
             Case{R"({"a":[1,2]})", R"({"a":[2,1]})", false},
             Case{R"({"a":1})", R"({"a":1,"b":null})", false},
             Case{R"({"a":{}})", R"({"a":[]})", false},
             Case{R"({"a":"1"})", R"({"a":1})", false},
             Case{R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
             Case{R"({})", R"({})", true},
         }) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        const Json left = Json::parse(c.left);
        const Json right = Json::parse(c.right);
        EXPECT_EQ(JsonDeepEquality::equal(left, right), c.equal);
        if (c.equal) {
            EXPECT_EQ(JsonDeepEquality::hash(left), JsonDeepEquality::hash(right));
        }
        EXPECT_EQ(first.withPopulatedHeaders(left) == first.withPopulatedHeaders(right), c.equal);
    }
    EXPECT_NE(first.withPopulatedHeaders(std::nullopt), first.withPopulatedHeaders(Json::object()));
}

TEST(ProfileEntityTest, EqualityCoversEveryField) {
    const RemoteProfileEntity base = remoteValue();
    const std::vector<std::function<void(RemoteProfileEntity&)>> changes{
        [](auto& p) { p.id = QStringLiteral("r2"); },
        [](auto& p) { p.active = false; },
        [](auto& p) { p.name = QStringLiteral("Other"); },
        [](auto& p) { p.url += QStringLiteral("x"); },
        [](auto& p) { p.lastUpdate = p.lastUpdate.addMSecs(1); },
        [](auto& p) { p.options.reset(); },
        [](auto& p) { p.subInfo->download = 7; },
        [](auto& p) { (*p.populatedHeaders)["a"] = 2; },
        [](auto& p) { p.profileOverride.reset(); },
        [](auto& p) { p.userOverride->isAutoUpdateDisable = true; },
    };
    EXPECT_EQ(ProfileEntity(base), ProfileEntity(remoteValue()));
    EXPECT_EQ(qHash(ProfileEntity(base)), qHash(ProfileEntity(remoteValue())));
    for (size_t n = 0; n < changes.size(); ++n) {
        RemoteProfileEntity changed = base;
        changes[n](changed);
        EXPECT_NE(ProfileEntity(changed), ProfileEntity(base)) << "change " << n;
    }
    // The same shared fields in the other variant are another value.
    const LocalProfileEntity local{base.id,          base.active,           base.name,
                                   base.lastUpdate,  base.populatedHeaders, base.profileOverride,
                                   base.userOverride};
    EXPECT_NE(ProfileEntity(local), ProfileEntity(base));
}

TEST(ProfileEntityTest, CopiesWithChangesKeepIdentity) {
    const ProfileEntity base = remoteValue();
    const QDateTime later = kEntityUpdated.addSecs(60);
    UserOverride user;
    user.enableWarp = true;
    const ProfileEntity changed = base.withName(QStringLiteral("New"))
                                      .withLastUpdate(later)
                                      .withPopulatedHeaders(Json::object())
                                      .withProfileOverride(std::nullopt)
                                      .withUserOverride(user)
                                      .withOptions(std::nullopt)
                                      .withSubInfo(std::nullopt);
    ASSERT_TRUE(changed.remote());
    EXPECT_EQ(changed.id(), base.id());
    EXPECT_EQ(changed.active(), base.active());
    EXPECT_EQ(changed.remote()->url, base.remote()->url);
    EXPECT_EQ(changed.name(), "New");
    EXPECT_EQ(changed.lastUpdate(), later);
    ASSERT_TRUE(changed.populatedHeaders());
    EXPECT_TRUE(*changed.populatedHeaders() == Json::object());
    EXPECT_EQ(changed.profileOverride(), std::nullopt);
    EXPECT_EQ(changed.userOverride(), user);
    EXPECT_EQ(changed.remote()->options, std::nullopt);
    EXPECT_EQ(changed.remote()->subInfo, std::nullopt);
    EXPECT_EQ(base.name(), "Plan");  // the original is untouched
}

}  // namespace
}  // namespace velqor
