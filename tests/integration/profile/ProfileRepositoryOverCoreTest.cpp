#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include "features/profile/data/ProfileRepositoryProvider.h"
#include "support/ProfilesOverCore.h"
#include "support/RunTask.h"

// The profile repository end to end: the real parser downloading from a
// loopback server, the core checking and writing the profile file,
// the real storage. The core library stays loaded for the whole process;
// one process per test (each starts on an empty database).

namespace velqor {
namespace {

using testing::runTask;

class ProfileRepositoryOverCoreTest : public ::testing::Test, protected testing::ProfilesOverCore {
  protected:
    void SetUp() override {
        ASSERT_TRUE(openProfiles());
        repository = runTask(holders.future(profileRepositoryProvider));
    }

    void upsert(const QString& url) {
        const auto done = runTask(repository->upsertRemote(url)(), 20000);
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }

    std::shared_ptr<ProfileRepository> repository;
};

TEST_F(ProfileRepositoryOverCoreTest, AddingALinkStoresOneRowAndAPrivateFile) {
    const QString link = server.url("/sub.txt").toString() + "?token=1";
    upsert(link);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    auto row = stored[0];
    const QString id = row["id"];
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(row["type"], "remote");
    EXPECT_EQ(row["active"], "1");
    EXPECT_EQ(row["name"], "sub");
    EXPECT_EQ(row["url"], link);
    for (const char* column : {"update_interval", "upload", "download", "total", "expire",
                               "web_page_url", "support_url", "user_override"}) {
        EXPECT_EQ(row[column], "NULL") << column;
    }
    EXPECT_EQ(row["populated_headers"], "{}");
    EXPECT_EQ(row["profile_override"], "{}");
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(QFileInfo(configs).permissions() & 0x0077, 0);
    const QFileInfo file(configs + "/" + id + ".json");
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & 0x0077, 0);

    // The same link again: one row, newer.
    const QString firstUpdate = row["last_update"];
    upsert(link);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_GT(rows()[0]["last_update"], firstUpdate);
    // Another link that merely contains a stored one is a profile of its own.
    upsert(server.url("/sub").toString());
    upsert(server.url("/sub2").toString());
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(ProfileRepositoryOverCoreTest, TheSubscriptionHeadersFillTheRow) {
    headers = {{"profile-title", "base64:SGVsbG8="},
               {"subscription-userinfo", "upload=1; download=2; total=920233720369; expire=4892"},
               {"profile-update-interval", "12"},
               {"profile-web-page-url", "https://example.com/page"},
               {"support-url", "https://example.com/help"},
               {"enable-warp", "true"},
               {"enable-fragment", "true"}};
    upsert(server.url("/sub.txt").toString());
    auto row = rows().at(0);
    EXPECT_EQ(row["name"], "Hello");
    EXPECT_EQ(row["upload"], "1");
    EXPECT_EQ(row["download"], "2");
    EXPECT_EQ(row["total"], "920233720369");
    EXPECT_EQ(row["update_interval"], "43200");
    EXPECT_EQ(row["web_page_url"], "https://example.com/page");
    EXPECT_EQ(row["support_url"], "https://example.com/help");
    EXPECT_EQ(row["profile_override"],
              "{\"warp\":{\"enable\":true,\"mode\":\"warp_over_proxy\"},\"warp2\":{\"enable\":"
              "true,\"mode\":\"warp_over_proxy\"},\"tls-tricks\":{\"enable-fragment\":true}}");
    EXPECT_NE(row["expire"], "NULL");
}

}  // namespace
}  // namespace velqor
