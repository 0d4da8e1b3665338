#include <gtest/gtest.h>

#include "features/profile/data/ProfileEntityMapper.h"
#include "features/profile/data/ProfileEntryMapper.h"

namespace velqor {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::seconds;

const QDateTime kRowUpdated = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
const QDateTime kRowExpire = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);

// A remote row with every column set.
ProfileEntry fullRow(ProfileType type) {
    ProfileEntry e;
    e.id = QStringLiteral("p1");
    e.type = type;
    e.active = true;
    e.name = QStringLiteral("Plan");
    e.url = QStringLiteral("https://sub.example.com/s/abc");
    e.lastUpdate = kRowUpdated;
    e.updateInterval = std::chrono::microseconds(seconds(3600));
    e.upload = 10;
    e.download = 20;
    e.total = 300;
    e.expire = kRowExpire;
    e.webPageUrl = QStringLiteral("https://web");
    e.supportUrl = std::nullopt;
    e.populatedHeaders = QStringLiteral(R"({"b":2,"a":{"c":[1]}})");
    e.profileOverride = QStringLiteral(R"({"dns":{}})");
    e.userOverride = QStringLiteral(R"({"version":2,"updateInterval":12.7})");
    return e;
}

TEST(ProfileMappersTest, RowToRemoteProfile) {
    const auto mapped = ProfileEntryMapper::toEntity(fullRow(ProfileType::remote));
    ASSERT_TRUE(mapped) << mapped.error().text.toStdString();
    const auto* remote = mapped->remote();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->url, "https://sub.example.com/s/abc");
    EXPECT_EQ(remote->options, ProfileOptions{seconds(3600)});
    EXPECT_EQ(remote->subInfo,
              (SubscriptionInfo{10, 20, 300, kRowExpire, QStringLiteral("https://web"), {}}));
    EXPECT_EQ(remote->populatedHeaders->dump(), R"({"b":2,"a":{"c":[1]}})");
    EXPECT_EQ(remote->profileOverride, QStringLiteral(R"({"dns":{}})"));
    ASSERT_TRUE(remote->userOverride);
    EXPECT_EQ(remote->userOverride->version, 1);
    EXPECT_EQ(remote->userOverride->updateInterval, 12);
}

TEST(ProfileMappersTest, PartialRows) {
    // A local row that happens to hold a link and subscription values.
    const auto local = ProfileEntryMapper::toEntity(fullRow(ProfileType::local));
    ASSERT_TRUE(local);
    ASSERT_TRUE(local->local());
    EXPECT_EQ(local->name(), "Plan");
    ASSERT_TRUE(local->populatedHeaders());
    EXPECT_TRUE(*local->populatedHeaders() == Json::parse(R"({"b":2,"a":{"c":[1]}})"));

    auto noExpire = fullRow(ProfileType::remote);
    noExpire.expire.reset();
    noExpire.updateInterval.reset();
    noExpire.populatedHeaders.reset();
    noExpire.userOverride.reset();
    const auto remote = ProfileEntryMapper::toEntity(noExpire);
    ASSERT_TRUE(remote && remote->remote());
    EXPECT_EQ(remote->remote()->subInfo, std::nullopt);
    EXPECT_EQ(remote->remote()->options, std::nullopt);
    EXPECT_EQ(remote->populatedHeaders(), std::nullopt);
    EXPECT_EQ(remote->userOverride(), std::nullopt);
}

TEST(ProfileMappersTest, RowsThatCannotBeRead) {
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const std::vector<std::function<void(ProfileEntry&)>> faults{
        [](ProfileEntry& e) { e.url.reset(); },
        [](ProfileEntry& e) { e.populatedHeaders = QStringLiteral("[1]"); },
        [](ProfileEntry& e) { e.populatedHeaders = QStringLiteral("not json"); },
        [deep](ProfileEntry& e) {
            e.populatedHeaders = QStringLiteral("{\"a\":") + QString::fromStdString(deep) + "}";
        },
        [](ProfileEntry& e) { e.userOverride = QStringLiteral("null"); },
        [](ProfileEntry& e) { e.userOverride = QStringLiteral(R"({"version":"x"})"); },
        [](ProfileEntry& e) { e.userOverride = QStringLiteral(R"({"updateInterval":1e300})"); },
        [](ProfileEntry& e) { e.userOverride = QStringLiteral(R"({"enableWarp":"on"})"); },
    };
    for (size_t n = 0; n < faults.size(); ++n) {
        auto row = fullRow(ProfileType::remote);
        faults[n](row);
        const auto mapped = ProfileEntryMapper::toEntity(row);
        ASSERT_FALSE(mapped) << "fault " << n;
        EXPECT_FALSE(mapped.error().text.contains(QStringLiteral("sub.example.com")));
    }
}

TEST(ProfileMappersTest, InsertEntries) {
    const auto remote = *ProfileEntryMapper::toEntity(fullRow(ProfileType::remote));
    const auto insert = ProfileEntityMapper::toInsertEntry(remote);
    EXPECT_EQ(insert.id, DbValue<QString>(QStringLiteral("p1")));
    EXPECT_EQ(insert.type, DbValue<ProfileType>(ProfileType::remote));
    EXPECT_EQ(insert.active, DbValue<bool>(true));
    EXPECT_EQ(insert.url.value(), QStringLiteral("https://sub.example.com/s/abc"));
    EXPECT_EQ(insert.updateInterval.value(), std::chrono::microseconds(seconds(3600)));
    EXPECT_EQ(insert.total.value(), 300);
    EXPECT_EQ(insert.expire.value(), kRowExpire);
    EXPECT_TRUE(insert.supportUrl.present());
    EXPECT_EQ(insert.supportUrl.value(), std::nullopt);
    EXPECT_EQ(insert.populatedHeaders.value(), QStringLiteral(R"({"b":2,"a":{"c":[1]}})"));
    EXPECT_EQ(insert.userOverride.value(),
              QStringLiteral(R"({"version":1,"name":null,"isAutoUpdateDisable":false,)"
                             R"("updateInterval":12,"enableWarp":null,"enableFragment":null})"));
    EXPECT_FALSE(insert.rowid.present());

    // A profile without options or record writes NULL into those columns.
    const auto bare = ProfileEntityMapper::toInsertEntry(
        remote.withOptions(std::nullopt).withSubInfo(std::nullopt).withUserOverride(std::nullopt));
    for (const bool present :
         {bare.updateInterval.present(), bare.upload.present(), bare.download.present(),
          bare.total.present(), bare.expire.present(), bare.webPageUrl.present()}) {
        EXPECT_TRUE(present);
    }
    EXPECT_EQ(bare.updateInterval.value(), std::nullopt);
    EXPECT_EQ(bare.expire.value(), std::nullopt);
    EXPECT_EQ(bare.userOverride, DbValue<std::optional<QString>>(std::optional<QString>()));

    const auto local = *ProfileEntryMapper::toEntity(fullRow(ProfileType::local));
    const auto localInsert = ProfileEntityMapper::toInsertEntry(local);
    EXPECT_EQ(localInsert.type, DbValue<ProfileType>(ProfileType::local));
    for (const bool present :
         {localInsert.url.present(), localInsert.updateInterval.present(),
          localInsert.upload.present(), localInsert.download.present(), localInsert.total.present(),
          localInsert.expire.present(), localInsert.webPageUrl.present(),
          localInsert.supportUrl.present()}) {
        EXPECT_FALSE(present);
    }
    EXPECT_TRUE(localInsert.profileOverride.present());
}

TEST(ProfileMappersTest, UpdateEntries) {
    const auto remote = *ProfileEntryMapper::toEntity(fullRow(ProfileType::remote));
    // A refresh whose server stopped announcing traffic clears the record.
    const auto update =
        ProfileEntityMapper::toUpdateEntry(remote.withSubInfo(std::nullopt).withName("N"));
    EXPECT_FALSE(update.id.present());
    EXPECT_FALSE(update.type.present());
    EXPECT_FALSE(update.active.present());
    EXPECT_FALSE(update.url.present());
    EXPECT_FALSE(update.rowid.present());
    EXPECT_EQ(update.name.value(), "N");
    EXPECT_TRUE(update.lastUpdate.present());
    for (const auto* slot : {&update.upload, &update.download, &update.total}) {
        EXPECT_TRUE(slot->present());
        EXPECT_EQ(slot->value(), std::nullopt);
    }
    EXPECT_TRUE(update.expire.present() && !update.expire.value());
    EXPECT_TRUE(update.webPageUrl.present() && !update.webPageUrl.value());
    EXPECT_TRUE(update.supportUrl.present() && !update.supportUrl.value());
    EXPECT_EQ(update.updateInterval.value(), std::chrono::microseconds(seconds(3600)));

    const auto local = *ProfileEntryMapper::toEntity(fullRow(ProfileType::local));
    const auto localUpdate = ProfileEntityMapper::toUpdateEntry(local);
    EXPECT_TRUE(localUpdate.name.present() && localUpdate.populatedHeaders.present() &&
                localUpdate.profileOverride.present() && localUpdate.userOverride.present());
    EXPECT_FALSE(localUpdate.updateInterval.present() || localUpdate.upload.present() ||
                 localUpdate.url.present() || localUpdate.active.present());
}

TEST(ProfileMappersTest, RoundTrip) {
    for (const auto type : {ProfileType::remote, ProfileType::local}) {
        const auto profile = *ProfileEntryMapper::toEntity(fullRow(type));
        const auto insert = ProfileEntityMapper::toInsertEntry(profile);
        ProfileEntry back;
        back.id = insert.id.value();
        back.type = insert.type.value();
        back.active = insert.active.value();
        back.name = insert.name.value();
        back.lastUpdate = insert.lastUpdate.value();
        if (insert.url.present()) {
            back.url = insert.url.value();
            back.updateInterval = insert.updateInterval.value();
            back.upload = insert.upload.value();
            back.download = insert.download.value();
            back.total = insert.total.value();
            back.expire = insert.expire.value();
            back.webPageUrl = insert.webPageUrl.value();
            back.supportUrl = insert.supportUrl.value();
        }
        back.populatedHeaders = insert.populatedHeaders.value();
        back.profileOverride = insert.profileOverride.value();
        back.userOverride = insert.userOverride.value();
        const auto again = ProfileEntryMapper::toEntity(back);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, profile);
    }
}

}  // namespace
}  // namespace velqor
