/*
 * Checks the upgrade of database files from versions 1 to 4 to version 5, and the treatment of
 * versions outside that range. A test writes an old file with plain SQL through fixture(), lets
 * open() start a Db on it and read the profiles, and then inspects version, tables, columns and
 * rows with a RawFile. The Db lives only inside open(), so a second open() acts as a new start of
 * the program. Steps are expected to be whole: a failing one leaves no trace, while those finished
 * before it stay.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DbTestSupport.h"
#include "core/db/Db.h"

using namespace velqor;
using velqor::testing::awaitTask;
using velqor::testing::RawFile;

namespace {

// Version 1 has no type column; the upgrade has to fill it in for the rows it copies.
const char* const kVersion1Table =
    "CREATE TABLE profile_entries (id TEXT NOT NULL, active INTEGER NOT NULL CHECK (active IN (0, "
    "1)), name TEXT NOT NULL, url TEXT NULL, last_update TEXT NOT NULL, update_interval INTEGER "
    "NULL, upload INTEGER NULL, download INTEGER NULL, total INTEGER NULL, expire TEXT NULL, "
    "web_page_url TEXT NULL, support_url TEXT NULL, PRIMARY KEY (id))";

// Also the base for the files of versions 3 and 4, to which the tests add later columns with ALTER
// TABLE.
const char* const kVersion2Table =
    "CREATE TABLE profile_entries (id TEXT NOT NULL, type TEXT NOT NULL, active INTEGER NOT NULL "
    "CHECK (active IN (0, 1)), name TEXT NOT NULL, url TEXT NULL, last_update TEXT NOT NULL, "
    "update_interval INTEGER NULL, upload INTEGER NULL, download INTEGER NULL, total INTEGER NULL, "
    "expire TEXT NULL, web_page_url TEXT NULL, support_url TEXT NULL, PRIMARY KEY (id))";

// Belongs to the older files and is gone after the step to 5, so the table lists after a complete
// upgrade do not name it.
const char* const kGeoTable =
    "CREATE TABLE geo_asset_entries (id TEXT NOT NULL, type TEXT NOT NULL, active INTEGER NOT NULL "
    "CHECK (active IN (0, 1)), name TEXT NOT NULL, provider_name TEXT NOT NULL, version TEXT NULL, "
    "last_check TEXT NULL, PRIMARY KEY (id), UNIQUE (name, provider_name))";

// Names the columns instead of using *, so the rows compare equal whatever order the columns have
// in the table.
const char* const kRowColumns =
    "SELECT id, type, active, name, url, last_update, update_interval, upload, download, total, "
    "expire, web_page_url, support_url, populated_headers, profile_override, user_override FROM "
    "profile_entries ORDER BY id";

// The 13 columns every version since 2 has, as PRAGMA table_info shows them.
QStringList columnsSince2() {
    // Each entry is position, name, type, not-null flag, default value and place in the primary
    // key, 0 for a column outside the key.
    return {"0|id|TEXT|1|NULL|1",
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
            "12|support_url|TEXT|0|NULL|0"};
}

QStringList upgradedColumns() {
    // ALTER TABLE adds columns at the end, so the positions show the order of the steps:
    // profile_override stands first, in the place of the test_url column it was renamed from.
    return columnsSince2() + QStringList{"13|profile_override|TEXT|0|NULL|0",
                                         "14|user_override|TEXT|0|NULL|0",
                                         "15|populated_headers|TEXT|0|NULL|0"};
}

// Gives each test its own directory with one database file. fixture() must run before open(), and
// a test with several cases has to remove the file between them.
class DbMigrations : public ::testing::Test {
  protected:
    QString path() const { return dir_.filePath(QStringLiteral("db.sqlite")); }

    // Runs the statements in the given order and sets the version last. The RawFile ends with the
    // function, before a Db opens the same file.
    void fixture(int version, const QStringList& statements) {
        RawFile file(path());
        for (const auto& sql : statements) {
            file.exec(sql);
        }
        file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }

    // Opens the file with a Db and reads every profile through the row type.
    tl::expected<std::vector<ProfileEntry>, DbError> open() {
        // Destroyed when open() returns; awaitTask has waited for the whole result by then, so the
        // query no longer needs it.
        Db db(path());
        return awaitTask(
            db.run([](DbConnection& c) -> tl::expected<std::vector<ProfileEntry>, DbError> {
                auto rows = c.select(QStringLiteral("SELECT * FROM profile_entries ORDER BY id"));
                // Passes the error on, so a test can tell a failed read from a table without
                // profiles.
                if (!rows) {
                    return tl::make_unexpected(rows.error());
                }
                return ProfileEntriesTable::mapAll(*rows);
            }));
    }

    QTemporaryDir dir_;
};

TEST_F(DbMigrations, Version1KeepsEveryProfileAsRemote) {
    // p1 has all columns filled and p2 only the required ones, so the copy is checked with values
    // and with NULLs. The index is there because SQLite drops a table's indexes together with the
    // table, so a rebuild has to make it again.
    fixture(1, {kVersion1Table, "CREATE INDEX profile_names ON profile_entries (name)",
                "INSERT INTO profile_entries VALUES ('p1', 1, 'One', 'https://a/sub', "
                "'2024-01-02T03:04:05.000 +03:30', 3600, 10, 20, 30, '2030-01-01T00:00:00.000Z', "
                "'https://a', 'https://a/support')",
                "INSERT INTO profile_entries (id, active, name, last_update) VALUES ('p2', 0, "
                "'Two', '2024-02-02T00:00:00.000Z')"});
    const auto profiles = open();
    ASSERT_TRUE(profiles) << profiles.error().toString().toStdString();
    ASSERT_EQ(profiles->size(), 2u);
    EXPECT_EQ(profiles->at(0).type, ProfileType::remote);
    // Stored as 3600 seconds and read as one hour.
    EXPECT_EQ(profiles->at(0).updateInterval, std::chrono::microseconds(std::chrono::hours(1)));

    RawFile file(path());
    EXPECT_EQ(file.userVersion(), 5);
    EXPECT_EQ(file.tables(), (QStringList{"profile_entries", "app_proxy_entries"}));
    EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")), upgradedColumns());
    // Both rows have the type remote, which the fixture never wrote. The dates are compared as
    // text, so the offset +03:30 must be kept as it was and not turned into UTC.
    EXPECT_EQ(file.rows(kRowColumns),
              (QStringList{"p1|remote|1|One|https://a/sub|2024-01-02T03:04:05.000 +03:30|3600|10|"
                           "20|30|2030-01-01T00:00:00.000Z|https://a|https://a/support|NULL|NULL|"
                           "NULL",
                           "p2|remote|0|Two|NULL|2024-02-02T00:00:00.000Z|NULL|NULL|NULL|NULL|NULL|"
                           "NULL|NULL|NULL|NULL|NULL"}));
    // The old table's index was created again; the temporary table is gone.
    EXPECT_EQ(file.value(QStringLiteral(
                  "SELECT tbl_name FROM sqlite_master WHERE name = 'profile_names'")),
              QStringLiteral("profile_entries"));
}

TEST_F(DbMigrations, Version2GetsTheRemainingSteps) {
    // A local profile shows that an existing type is kept; only the step from version 1 sets it to
    // remote.
    fixture(2, {kVersion2Table,
                "INSERT INTO profile_entries (id, type, active, name, last_update) VALUES ('l', "
                "'local', 1, 'Local', '2024-02-02T00:00:00.000Z')"});
    const auto profiles = open();
    ASSERT_TRUE(profiles) << profiles.error().toString().toStdString();
    EXPECT_EQ(profiles->at(0).type, ProfileType::local);
    RawFile file(path());
    EXPECT_EQ(file.userVersion(), 5);
    EXPECT_EQ(file.tables(), (QStringList{"profile_entries", "app_proxy_entries"}));
    EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")), upgradedColumns());
    // The last figures, 1 and 2, show that mode and pkg_name form the primary key together; flags
    // is 0 when not given.
    EXPECT_EQ(
        file.tableInfo(QStringLiteral("app_proxy_entries")),
        (QStringList{"0|mode|TEXT|1|NULL|1", "1|pkg_name|TEXT|1|NULL|2", "2|flags|INTEGER|1|0|0"}));
}

TEST_F(DbMigrations, Version3WithAndWithoutTestUrl) {
    // statements build the file; override is the text expected in profile_override afterwards,
    // "NULL" when there was no test_url to take over.
    struct Case {
        const char* name;
        QStringList statements;
        QString override;
    };
    const std::vector<Case> cases = {
        {"without test_url",
         {kVersion2Table, kGeoTable,
          "INSERT INTO profile_entries (id, type, active, name, last_update) VALUES ('a', "
          "'remote', 0, 'A', '2024-02-02T00:00:00.000Z')",
          "INSERT INTO geo_asset_entries VALUES ('g', 'geoip', 1, 'n', 'p', '1', NULL)"},
         "NULL"},
        {"with test_url",
         {kVersion2Table, kGeoTable, "ALTER TABLE profile_entries ADD COLUMN test_url TEXT NULL",
          "INSERT INTO profile_entries (id, type, active, name, last_update, test_url) VALUES "
          "('a', 'remote', 0, 'A', '2024-02-02T00:00:00.000Z', '{\"x\":1}')"},
         "{\"x\":1}"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The cases share one path, so the file of the case before must go, or CREATE TABLE would
        // fail on the existing table.
        QFile::remove(path());
        fixture(3, testCase.statements);
        const auto profiles = open();
        ASSERT_TRUE(profiles) << profiles.error().toString().toStdString();
        RawFile file(path());
        EXPECT_EQ(file.userVersion(), 5);
        EXPECT_EQ(file.tables(), (QStringList{"profile_entries", "app_proxy_entries"}));
        EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")), upgradedColumns());
        // The old test_url value must turn up in profile_override, so the column was renamed with
        // its data; the other two columns are new and empty.
        EXPECT_EQ(file.value(QStringLiteral(
                      "SELECT profile_override, user_override, populated_headers FROM "
                      "profile_entries")),
                  testCase.override + QStringLiteral("|NULL|NULL"));
    }
}

TEST_F(DbMigrations, Version4GetsOnlyTheMissingColumns) {
    // existing is the later column the file already has; tail is the expected order of the last
    // three columns.
    struct Case {
        const char* name;
        const char* existing;
        QStringList tail;
    };
    // A column that is present keeps its place: with populated_headers at 14, only user_override
    // is added, at 15. In both cases test_url at 13 becomes profile_override.
    const std::vector<Case> cases = {
        {"with user_override",
         "user_override",
         {"13|profile_override|TEXT|0|NULL|0", "14|user_override|TEXT|0|NULL|0",
          "15|populated_headers|TEXT|0|NULL|0"}},
        {"with populated_headers",
         "populated_headers",
         {"13|profile_override|TEXT|0|NULL|0", "14|populated_headers|TEXT|0|NULL|0",
          "15|user_override|TEXT|0|NULL|0"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(path());
        const QString existing = QString::fromLatin1(testCase.existing);
        fixture(
            4,
            {kVersion2Table, kGeoTable, "ALTER TABLE profile_entries ADD COLUMN test_url TEXT NULL",
             QStringLiteral("ALTER TABLE profile_entries ADD COLUMN %1 TEXT NULL").arg(existing),
             QStringLiteral("INSERT INTO profile_entries (id, type, active, name, "
                            "last_update, test_url, %1) VALUES ('a', 'remote', 0, 'A', "
                            "'2024-02-02T00:00:00.000Z', 'T', 'kept')")
                 .arg(existing)});
        const auto profiles = open();
        ASSERT_TRUE(profiles) << profiles.error().toString().toStdString();
        ASSERT_EQ(profiles->size(), 1u);
        EXPECT_EQ(profiles->front().profileOverride, QStringLiteral("T"));
        RawFile file(path());
        EXPECT_EQ(file.userVersion(), 5);
        EXPECT_EQ(file.tables(), (QStringList{"profile_entries", "app_proxy_entries"}));
        EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")),
                  columnsSince2() + testCase.tail);
        // This value was written before the upgrade; a step that created the column anew would
        // have lost it.
        EXPECT_EQ(file.value(QStringLiteral("SELECT %1 FROM profile_entries").arg(existing)),
                  QStringLiteral("kept"));
    }
}

TEST_F(DbMigrations, AFailedStepLeavesTheFileAtTheLastCompletedVersion) {
    // Version 2 with both test_url and profile_override: the steps to 3 and 4
    // complete, the rename in the step to 5 fails.
    fixture(2, {kVersion2Table, "ALTER TABLE profile_entries ADD COLUMN test_url TEXT NULL",
                "ALTER TABLE profile_entries ADD COLUMN profile_override TEXT NULL",
                "INSERT INTO profile_entries (id, type, active, name, last_update, test_url) "
                "VALUES ('a', 'remote', 0, 'A', '2024-02-02T00:00:00.000Z', 'T')"});
    // The second attempt starts at version 4, where the first one stopped, and must fail the same
    // way without changing anything more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto failed = open();
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind, DbErrorKind::migration);
        RawFile file(path());
        // The file began at 2 and is now at 4: finished steps record their version even when a
        // later one fails.
        EXPECT_EQ(file.userVersion(), 4);
        // The failed step changed nothing: geo_asset_entries (created at the
        // step to 3) is still there, no column was added.
        EXPECT_EQ(file.tables(), (QStringList{"profile_entries", "geo_asset_entries"}));
        // The 13 columns of version 2 plus test_url and profile_override, both added by the
        // fixture, make 15.
        EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")).size(), 15);
        EXPECT_EQ(file.value(QStringLiteral("SELECT test_url FROM profile_entries")),
                  QStringLiteral("T"));
    }
}

TEST_F(DbMigrations, AFailedRebuildFromVersion1ChangesNothing) {
    // A version-1 table without support_url cannot be copied.
    fixture(1, {"CREATE TABLE profile_entries (id TEXT NOT NULL PRIMARY KEY, active INTEGER NOT "
                "NULL, name TEXT NOT NULL, url TEXT, last_update TEXT NOT NULL, update_interval "
                "INTEGER, upload INTEGER, download INTEGER, total INTEGER, expire TEXT, "
                "web_page_url TEXT)",
                "INSERT INTO profile_entries (id, active, name, last_update) VALUES ('a', 1, 'A', "
                "'x')"});
    const auto failed = open();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DbErrorKind::migration);
    RawFile file(path());
    EXPECT_EQ(file.userVersion(), 1);
    // A new table left over from the attempted copy would show up in this list.
    EXPECT_EQ(file.tables(), QStringList{"profile_entries"});
    // The 13 columns of later versions less type, which version 1 does not have, and support_url
    // make 11.
    EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")).size(), 11);
    EXPECT_EQ(file.value(QStringLiteral("SELECT id, name FROM profile_entries")),
              QStringLiteral("a|A"));
}

TEST_F(DbMigrations, AHalfFinishedStepTo5FromAnEarlierRunIsCompleted) {
    // What a run that renamed test_url and then stopped left behind.
    fixture(4,
            {kVersion2Table, "ALTER TABLE profile_entries ADD COLUMN profile_override TEXT NULL",
             "INSERT INTO profile_entries (id, type, active, name, last_update, "
             "profile_override) VALUES ('a', 'remote', 0, 'A', '2024-02-02T00:00:00.000Z', 'T')"});
    // With profile_override present and test_url absent the rename counts as done, and the step
    // goes on to the missing columns. A file that has both columns fails instead, as the test of
    // the failed step shows.
    const auto profiles = open();
    ASSERT_TRUE(profiles) << profiles.error().toString().toStdString();
    EXPECT_EQ(profiles->front().profileOverride, QStringLiteral("T"));
    RawFile file(path());
    EXPECT_EQ(file.userVersion(), 5);
    // user_override and populated_headers were missing from the fixture, so finding them here
    // shows that the rest of the step ran.
    EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")), upgradedColumns());
}

TEST_F(DbMigrations, VersionsOutsideTheKnownRange) {
    fixture(-1, {kVersion2Table});
    // Below the known range the file is refused, and the checks that follow show its version and
    // table left as they were.
    const auto negative = open();
    ASSERT_FALSE(negative);
    EXPECT_EQ(negative.error().message, QStringLiteral("Unknown migration from -1"));
    {
        // The block ends this access before the file is removed and written anew for the next
        // case.
        RawFile file(path());
        EXPECT_EQ(file.userVersion(), -1);
        EXPECT_EQ(file.tables(), QStringList{"profile_entries"});
    }

    // A file of a later version: tables unchanged, recorded version 5.
    QFile::remove(path());
    // Has all the columns the current version knows and one more, future, which must not get in
    // the way of reading.
    fixture(7, {"CREATE TABLE profile_entries (id TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, "
                "active INTEGER NOT NULL, name TEXT NOT NULL, url TEXT, last_update TEXT NOT NULL, "
                "update_interval INTEGER, upload INTEGER, download INTEGER, total INTEGER, expire "
                "TEXT, web_page_url TEXT, support_url TEXT, populated_headers TEXT, "
                "profile_override TEXT, user_override TEXT, future TEXT)"});
    ASSERT_TRUE(open());
    RawFile file(path());
    // The number goes down from 7 to 5 although the table keeps its later form.
    EXPECT_EQ(file.userVersion(), 5);
    // app_proxy_entries was not in the fixture and is still missing, so the step that creates it
    // did not run.
    EXPECT_EQ(file.tables(), QStringList{"profile_entries"});
    // The 16 known columns plus future make 17, so none was dropped or added.
    EXPECT_EQ(file.tableInfo(QStringLiteral("profile_entries")).size(), 17);
}

}  // namespace
