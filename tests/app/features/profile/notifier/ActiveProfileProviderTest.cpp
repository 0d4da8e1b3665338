/*
 * Checks that the active-profile holder mirrors the database: no profile while the table is empty,
 * the row marked active after an insert, and another row once the mark moves. The container gets
 * its directories overridden with a temporary one, and these are awaited before the holder is
 * subscribed to. Changes arrive asynchronously, so the tests run the event loop until the expected
 * state shows up. A second test prepares a database file that cannot be opened and expects the
 * error state.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/db/DbProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/Holders.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// The active profile follows the active row of profile_entries.
TEST(ActiveProfileProviderTest, FollowsTheActiveRow) {
    // A directory of its own: the rows written here must not reach the
    // start-up tests that later open the default database.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProviderContainer holders({appDirectoriesProvider.overrideWithValue(
        Directories{dir.path(), QDir::tempPath(), dir.path()})});
    runTask(holders.future(appDirectoriesProvider));
    auto db = holders.read(dbProvider);
    // Kept until the end of the test, so the holder has a listener through all the changes below.
    auto sub = holders.subscribe(activeProfileProvider);
    ASSERT_TRUE(processEventsUntil([&] { return holders.read(activeProfileProvider).isData(); }));
    // The outer value says that the query has answered; the empty inner one says that no row is
    // active.
    EXPECT_EQ(*holders.read(activeProfileProvider).value(), std::nullopt);

    const QDateTime expire = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);
    auto remote =
        ProfileEntriesCompanion::insert(QStringLiteral("r1"), ProfileType::remote, true,
                                        QStringLiteral("Plan"), QDateTime::currentDateTimeUtc());
    remote.url = std::optional<QString>(QStringLiteral("https://sub.example.com/s/r1"));
    remote.upload = std::optional<qint64>(1);
    remote.download = std::optional<qint64>(2);
    remote.total = std::optional<qint64>(3);
    remote.expire = std::optional<QDateTime>(expire);
    auto local =
        ProfileEntriesCompanion::insert(QStringLiteral("l1"), ProfileType::local, false,
                                        QStringLiteral("Pasted"), QDateTime::currentDateTimeUtc());
    local.profileOverride = std::optional<QString>(QStringLiteral("{\"a\":1}"));
    ASSERT_TRUE(runTask(db->run([remote, local](DbConnection& c) -> tl::expected<qint64, DbError> {
        if (auto first = c.insert(remote); !first) {
            return first;
        }
        return c.insert(local);
    })));
    // The holder may still show the earlier empty result, so both layers are checked before the id
    // is read.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto value = holders.read(activeProfileProvider).value();
        return value && *value && (*value)->id() == "r1";
    }));
    const auto active = **holders.read(activeProfileProvider).value();
    EXPECT_EQ(active.name(), "Plan");
    ASSERT_TRUE(active.remote());
    ASSERT_TRUE(active.remote()->subInfo);
    EXPECT_EQ(active.remote()->subInfo->total, 3);
    EXPECT_EQ(active.remote()->subInfo->expire, expire);

    ASSERT_TRUE(runTask(db->run([](DbConnection& c) {
        // One statement marks l1 and unmarks every other row, so there is no moment with two
        // active rows or none. The holder must notice this plain SQL update as well as the inserts
        // above.
        return c.execute(QStringLiteral("UPDATE profile_entries SET active = (id = 'l1')"));
    })));
    ASSERT_TRUE(processEventsUntil([&] {
        const auto value = holders.read(activeProfileProvider).value();
        return value && *value && (*value)->id() == "l1";
    }));
    const auto pasted = **holders.read(activeProfileProvider).value();
    EXPECT_EQ(pasted.type(), ProfileType::local);
    EXPECT_EQ(pasted.profileOverride(), QStringLiteral("{\"a\":1}"));
}

// A database that cannot be opened (a file of an unknown version) puts the
// holder in its error state, with the reason.
TEST(ActiveProfileProviderTest, AnUnopenableDatabaseIsTheHoldersError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("db.sqlite").toUtf8().constData(), &raw), SQLITE_OK);
    // Setting user_version writes it into the file header, so the version is already there when
    // the holder opens db.sqlite. The raw connection is closed before that and keeps no lock.
    sqlite3_exec(raw, "PRAGMA user_version = -1", nullptr, nullptr, nullptr);
    sqlite3_close(raw);

    ProviderContainer holders({appDirectoriesProvider.overrideWithValue(
        Directories{dir.path(), QDir::tempPath(), dir.path()})});
    runTask(holders.future(appDirectoriesProvider));
    auto sub = holders.subscribe(activeProfileProvider);
    ASSERT_TRUE(processEventsUntil([&] { return holders.read(activeProfileProvider).hasError(); }));
    EXPECT_TRUE(holders.read(activeProfileProvider).error()->text.contains("Unknown migration"));
}

}  // namespace
}  // namespace velqor
