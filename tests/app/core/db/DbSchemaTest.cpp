/*
 * Checks how Db creates, reuses and opens its SQLite file, and what happens to queries around
 * failure and closing. Queries go through Db, while RawFile inspects the file independently once
 * the Db has gone out of scope. The file is opened lazily, so a test must run a job before there
 * is a schema to look at.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DbTestSupport.h"
#include "core/db/Db.h"

using namespace velqor;
using velqor::testing::awaitTask;
using velqor::testing::RawFile;

namespace {

// Reads no table, yet running it is enough to open the file and have the schema created.
auto userVersionJob() {
    return [](DbConnection& c) { return c.userVersion(); };
}

}  // namespace

TEST(DbSchema, NewFileIsCreatedAtFirstQueryWithBothTablesAtVersion5) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        Db db(path);
        // Nothing is opened before the first query.
        velqor::testing::drainEvents();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(awaitTask(db.run(userVersionJob())), 5);
    }
    // SQLite's temporary files go to the system temp directory.
    ASSERT_NE(sqlite3_temp_directory, nullptr);
    // This is a global variable of SQLite, shared by the whole process and holding UTF-8, hence
    // the conversion.
    EXPECT_EQ(QString::fromUtf8(sqlite3_temp_directory), QDir::tempPath());
    RawFile file(path);
    EXPECT_EQ(file.userVersion(), 5);
    EXPECT_EQ(file.tables(), (QStringList{QStringLiteral("profile_entries"),
                                          QStringLiteral("app_proxy_entries")}));
    EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")),
              (QStringList{
                  "0|id|TEXT|1|NULL|1",
                  "1|type|TEXT|1|NULL|0",
                  "2|active|INTEGER|1|NULL|0",
                  "3|name|TEXT|1|NULL|0",
                  "4|url|TEXT|0|NULL|0",
                  "5|last_update|TEXT|1|NULL|0",
                  "6|update_interval|INTEGER|0|NULL|0",
                  "7|upload|INTEGER|0|NULL|0",
                  "8|download|INTEGER|0|NULL|0",
                  "9|total|INTEGER|0|NULL|0",
                  "10|expire|TEXT|0|NULL|0",
                  "11|web_page_url|TEXT|0|NULL|0",
                  "12|support_url|TEXT|0|NULL|0",
                  "13|populated_headers|TEXT|0|NULL|0",
                  "14|profile_override|TEXT|0|NULL|0",
                  "15|user_override|TEXT|0|NULL|0",
              }));
    // The last fields 1 and 2 make mode and pkg_name one composite key, in that order.
    EXPECT_EQ(file.tableInfo(QStringLiteral("app_proxy_entries")), (QStringList{
                                                                       "0|mode|TEXT|1|NULL|1",
                                                                       "1|pkg_name|TEXT|1|NULL|2",
                                                                       "2|flags|INTEGER|1|0|0",
                                                                   }));
    // No indexes besides the primary keys' own, no triggers, no views.
    EXPECT_EQ(file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE sql IS NOT NULL AND "
                                       "type <> 'table'")),
              QStringList());
    // The active check is SQLite's own.
    EXPECT_THROW(file.exec(QStringLiteral(
                     "INSERT INTO profile_entries (id, type, active, name, last_update) VALUES "
                     "('a', 'remote', 2, 'n', 'x')")),
                 std::runtime_error);
}

TEST(DbSchema, FileAtVersion5IsUsedWithoutChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        Db db(path);
        awaitTask(db.run(userVersionJob()));
    }
    {
        RawFile file(path);
        // The extra table is a marker: had the second opening rebuilt the file, it would be gone
        // and the count below would be 2 instead of 3.
        file.exec(QStringLiteral("CREATE TABLE extra (x TEXT)"));
    }
    {
        Db db(path);
        EXPECT_EQ(awaitTask(db.run(userVersionJob())), 5);
    }
    RawFile file(path);
    EXPECT_EQ(file.tables().size(), 3);
}

TEST(DbSchema, OpeningFailureReachesTheCallerAndTheNextQueryTriesAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    QDir().mkpath(path);  // a directory where the file should be
    Db db(path);
    const auto failed = awaitTask(db.run(userVersionJob()));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DbErrorKind::open);

    // The same Db object is used again, so a failed opening must not be remembered. rmdir removes
    // only an empty directory.
    QDir().rmdir(path);
    EXPECT_EQ(awaitTask(db.run(userVersionJob())), 5);
}

TEST(DbSchema, CallsSentBeforeClosingAreAnswered) {
    QTemporaryDir dir;
    auto db = std::make_unique<Db>(dir.filePath(QStringLiteral("db.sqlite")));
    std::optional<tl::expected<int, DbError>> answer;
    db->post(userVersionJob(), [&answer](tl::expected<int, DbError> r) { answer = r; });
    // Destroying the Db must deliver the pending answer before it returns, since no event loop is
    // run between here and the check. The callback writes to a local by reference, which outlives
    // the Db.
    db.reset();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 5);
}
