#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "app/core/db/DbTestSupport.h"
#include "core/db/Db.h"
#include "features/profile/data/ProfileDao.h"
#include "features/profile/data/ProfileEntryMapper.h"
#include "features/settings/data/ConfigOptionRepository.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

// Database files as earlier versions left them on disk, opened by the real
// database (its migrations run on open) and read through the profile data
// source and its mapper.

namespace velqor {
namespace {

using testing::RawFile;
using testing::recordedInput;
using testing::runTask;

class RecordedDatabase : public ::testing::Test {
  protected:
    // A copy of the recorded file, opened by the database.
    void open(const QString& name) {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("db.sqlite"));
        ASSERT_TRUE(QFile::copy(recordedInput(QStringLiteral("database/") + name), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db = std::make_shared<Db>(path);
        dao = std::make_unique<ProfileDao>(db);
    }

    ProfileEntity profile(const QString& id) {
        const auto entry = runTask(dao->getById(id));
        EXPECT_TRUE(entry && entry->has_value()) << id.toStdString();
        if (!entry || !entry->has_value()) {
            throw std::runtime_error("no such profile");
        }
        auto entity = ProfileEntryMapper::toEntity(**entry);
        if (!entity) {
            throw std::runtime_error(entity.error().text.toStdString());
        }
        return *entity;
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<Db> db;
    std::unique_ptr<ProfileDao> dao;
};

TEST_F(RecordedDatabase, AVersion1FileKeepsEveryProfileAsARemoteOne) {
    open(QStringLiteral("version-1.sqlite"));

    const auto work = profile(QStringLiteral("3f1c2a8e-6b4d-4e2f-9a1b-0c5d7e8f9a10"));
    ASSERT_NE(work.remote(), nullptr);
    EXPECT_TRUE(work.active());
    EXPECT_EQ(work.name(), QStringLiteral("Work subscription"));
    EXPECT_EQ(work.remote()->url,
              QStringLiteral("https://sub.example.com/link/abc123?flag=sing-box"));
    EXPECT_EQ(work.lastUpdate().toUTC(),
              QDateTime(QDate(2023, 11, 20), QTime(4, 45, 42, 512), Qt::UTC));
    ASSERT_TRUE(work.remote()->options.has_value());
    EXPECT_EQ(work.remote()->options->updateInterval, std::chrono::hours(12));
    ASSERT_TRUE(work.remote()->subInfo.has_value());
    const auto& info = *work.remote()->subInfo;
    EXPECT_EQ(info.upload, 1073741824);
    EXPECT_EQ(info.download, 5368709120);
    EXPECT_EQ(info.total, 107374182400);
    EXPECT_EQ(info.expire.toUTC(), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(info.webPageUrl, QStringLiteral("https://panel.example.com"));
    EXPECT_EQ(info.supportUrl, QStringLiteral("https://t.me/example_support"));
    EXPECT_FALSE(work.profileOverride().has_value());

    const auto backup = profile(QStringLiteral("9b7e6d5c-4a3b-2c1d-0e9f-8a7b6c5d4e3f"));
    ASSERT_NE(backup.remote(), nullptr);
    EXPECT_FALSE(backup.active());
    EXPECT_FALSE(backup.remote()->subInfo.has_value());
    EXPECT_FALSE(backup.remote()->options.has_value());

    RawFile file(path);
    EXPECT_EQ(file.userVersion(), 5);
    EXPECT_EQ(file.tables(), (QStringList{"profile_entries", "app_proxy_entries"}));
}

TEST_F(RecordedDatabase, AVersion4FileKeepsItsOverrideAndDropsTheGeoAssets) {
    open(QStringLiteral("version-4.sqlite"));

    const auto home = profile(QStringLiteral("5a4b3c2d-1e0f-4a9b-8c7d-6e5f4a3b2c1d"));
    ASSERT_NE(home.remote(), nullptr);
    EXPECT_TRUE(home.active());
    EXPECT_EQ(home.remote()->options->updateInterval, std::chrono::hours(6));
    EXPECT_FALSE(home.remote()->subInfo->supportUrl.has_value());
    const QString override =
        QStringLiteral(R"({"block-ads":true,"tls-tricks":{"enable-fragment":true}})");
    EXPECT_EQ(home.profileOverride(), override);
    EXPECT_FALSE(home.userOverride().has_value());
    EXPECT_FALSE(home.populatedHeaders().has_value());

    const auto pasted = profile(QStringLiteral("0e1d2c3b-4a59-4687-9a8b-7c6d5e4f3a2b"));
    EXPECT_EQ(pasted.type(), ProfileType::local);
    EXPECT_EQ(pasted.name(), QStringLiteral("Pasted config"));
    EXPECT_FALSE(pasted.active());

    RawFile file(path);
    EXPECT_EQ(file.userVersion(), 5);
    EXPECT_EQ(file.tables(), (QStringList{"profile_entries", "app_proxy_entries"}));

    // The kept override merges into the recorded options document as it
    // would before a connect: only the members it names change.
    const auto recorded = nlohmann::ordered_json::parse(
        testing::readAll(recordedInput(QStringLiteral("options/options-document.json")))
            .toStdString());
    const auto current = SingboxConfigOption::fromJson(recorded);
    ASSERT_TRUE(current) << current.error().toStdString();
    const ConfigOptionRepository options([&] { return *current; });
    const auto merged = options.fullOptionsOverrided(home.profileOverride());
    ASSERT_TRUE(merged) << merged.error().toString().toStdString();
    auto expected = *current;
    expected.blockAds = true;
    expected.tlsTricks.enableFragment = true;
    EXPECT_EQ(*merged, expected);
}

}  // namespace
}  // namespace velqor
