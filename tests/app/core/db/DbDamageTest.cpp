/*
 * Checks what happens when a database file is damaged, of an unknown or later version, or stuck in
 * an upgrade. The tests prepare a file with raw bytes or direct SQL, open a Db on it and run a
 * count query, whose result also shows whether opening worked. Then they look at the file from
 * outside: its bytes, version and tables, and the copies kept beside it. What decides is whether
 * SQLite can read the file: an unreadable one is moved aside and replaced, a readable one stays
 * even if its queries fail.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

#include "DbTestSupport.h"
#include "core/db/Db.h"
#include "core/logger/LoggerLevel.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

using namespace velqor;
using velqor::testing::RawFile;
using velqor::testing::runTask;
using velqor::testing::ScopedLogRecorder;

namespace {

// Gives empty bytes when the file cannot be opened, so comparing a missing file with real content
// fails.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A current database with one profile and enough rows to span many pages.
void writeHealthyDatabase(const QString& path) {
    // Writes the tables by hand in their version 5 form, so the file needs no upgrade when a Db
    // opens it.
    RawFile raw(path);
    raw.exec(QStringLiteral(
        "CREATE TABLE profile_entries (id TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, "
        "active INTEGER NOT NULL, name TEXT NOT NULL, url TEXT, last_update TEXT NOT NULL, "
        "update_interval INTEGER, upload INTEGER, download INTEGER, total INTEGER, expire TEXT, "
        "web_page_url TEXT, support_url TEXT, populated_headers TEXT, profile_override TEXT, "
        "user_override TEXT)"));
    raw.exec(
        QStringLiteral("CREATE TABLE app_proxy_entries (mode TEXT NOT NULL, pkg_name TEXT "
                       "NOT NULL, flags INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (mode, "
                       "pkg_name))"));
    raw.exec(
        QStringLiteral("INSERT INTO profile_entries (id, type, active, name, last_update) "
                       "VALUES ('p1', 'local', 1, 'Home', '2026-01-01T00:00:00.000Z')"));
    // 400 rows with 40 random bytes each, written as 80 hex digits, take well over the 8 pages of
    // 4096 bytes that the case of the halved file asks for.
    raw.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 400) INSERT INTO app_proxy_entries (mode, pkg_name) "
                       "SELECT 'include', printf('app.%04d.%s', i, hex(randomblob(40))) "
                       "FROM n"));
    // SQLite leaves user_version at 0 unless it is set, and the file would not count as current.
    raw.exec(QStringLiteral("PRAGMA user_version = 5"));
}

// The pattern also matches a kept journal, whose name is that of the kept database with "-journal"
// added.
QStringList keptFiles(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("db.sqlite.damaged-*")}, QDir::Files);
}

// Queries through the Db and waits for the end. A failure to open or upgrade the file comes back
// as this query's error; -1 stands for a count that is not an integer.
tl::expected<qint64, DbError> countProfiles(Db& db) {
    return runTask(db.run([](DbConnection& c) -> tl::expected<qint64, DbError> {
        auto rows = c.select(QStringLiteral("SELECT count(*) FROM profile_entries"));
        if (!rows) {
            return tl::make_unexpected(rows.error());
        }
        return rows->front().at(0).integer().value_or(-1);
    }));
}

int errorLines(const ScopedLogRecorder& log) {
    int count = 0;
    for (const auto& record : log.records()) {
        // Adds 1 when both conditions hold and 0 otherwise, as a bool converts to an int.
        count += record.loggerName == QLatin1String("Db") && record.level == LoggerLevel::error;
    }
    return count;
}

// name labels the case in failure messages; damage has to create the file itself, as the directory
// is still empty when it is called.
struct DamageCase {
    const char* name;
    std::function<void(const QString& path)> damage;
};

}  // namespace

// A file SQLite cannot read as a database is moved aside byte for byte, a new
// database starts in its place, and the user hears of it once.
TEST(DbDamageTest, UnreadableFileIsKeptAndANewOneStarted) {
    const DamageCase cases[] = {
        {"other bytes", [](const QString& path) { writeAll(path, QByteArray(16384, 'x')); }},
        {"cut inside the header",
         [](const QString& path) {
             writeHealthyDatabase(path);
             // The header of an SQLite file is 100 bytes long, so 60 bytes end inside it.
             writeAll(path, readAll(path).left(60));
         }},
        {"cut to half its pages",
         [](const QString& path) {
             writeHealthyDatabase(path);
             const auto bytes = readAll(path);
             // With more than 8 pages, the half that is left has over 4, so the header stays whole
             // and only later pages are missing.
             ASSERT_GT(bytes.size(), 8 * 4096);
             writeAll(path, bytes.left(bytes.size() / 2));
         }},
        {"a page overwritten",
         [](const QString& path) {
             writeHealthyDatabase(path);
             auto bytes = readAll(path);
             // With pages of 4096 bytes this leaves the first page, which holds the header, as it
             // was and destroys the second.
             bytes.replace(4096, 4096, QByteArray(4096, '\x7f'));
             writeAll(path, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        c.damage(path);
        // A journal left by the damaged file goes with it.
        writeAll(path + QStringLiteral("-journal"), QByteArray(512, '\0'));
        // Read before the Db exists, so these are the bytes the kept copy must match.
        const QByteArray original = readAll(path);

        ScopedLogRecorder log;
        Db db(path);
        // Watches from before the first query, so the count checked below covers both queries.
        QSignalSpy kept(&db, &Db::damagedFileKept);
        const auto first = countProfiles(db);
        ASSERT_TRUE(first) << first.error().toString().toStdString();
        // The healthy database held one profile, so a count of 0 shows that the answer comes from
        // the new one.
        EXPECT_EQ(*first, 0);
        ASSERT_TRUE(countProfiles(db));

        const auto files = keptFiles(dir);
        ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();  // the file and its journal
        // The list is sorted by name and the journal's name is the longer one, so the database
        // copy comes first.
        const QString keptPath = dir.filePath(files.front());
        EXPECT_EQ(readAll(keptPath), original);
        EXPECT_TRUE(QFile::exists(keptPath + QStringLiteral("-journal")));
        ASSERT_EQ(kept.count(), 1);
        EXPECT_EQ(kept.front().front().toString(), keptPath);
        EXPECT_EQ(errorLines(log), 1);
        ASSERT_FALSE(log.messages(QStringLiteral("Db")).isEmpty());
        EXPECT_TRUE(log.messages(QStringLiteral("Db")).front().contains(keptPath));
        EXPECT_EQ(RawFile(path).userVersion(), 5);
    }
}

// Two damaged files in a row are both kept.
TEST(DbDamageTest, EveryDamagedFileIsKept) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    for (int round = 0; round < 2; ++round) {
        // Fills the file with "a" in the first round and "b" in the second. The second write
        // replaces the database the first round started, so the kept files need different names to
        // both survive.
        writeAll(path, QByteArray(8192, static_cast<char>('a' + round)));
        Db db(path);
        ASSERT_TRUE(countProfiles(db));
    }
    EXPECT_EQ(keptFiles(dir).size(), 2);
}

// A file that reads well but cannot be brought to the current version stays
// where it is, unchanged; every query fails with the reason, logged once.
TEST(DbDamageTest, UnknownVersionStaysInPlaceAndQueriesFail) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    writeHealthyDatabase(path);
    // The temporary RawFile is gone at the end of this statement, before the bytes are read for
    // comparison.
    RawFile(path).exec(QStringLiteral("PRAGMA user_version = -1"));
    const QByteArray original = readAll(path);

    ScopedLogRecorder log;
    Db db(path);
    QSignalSpy kept(&db, &Db::damagedFileKept);
    for (int i = 0; i < 3; ++i) {
        const auto counted = countProfiles(db);
        ASSERT_FALSE(counted);
        EXPECT_EQ(counted.error().kind, DbErrorKind::migration);
        EXPECT_TRUE(counted.error().message.contains(QStringLiteral("Unknown migration from -1")));
    }
    EXPECT_EQ(kept.count(), 0);
    EXPECT_TRUE(keptFiles(dir).isEmpty());
    // Not even the version number may have been written, or the bytes would differ.
    EXPECT_EQ(readAll(path), original);
    EXPECT_EQ(errorLines(log), 1);
}

// A file of a later version whose tables this version cannot read is opened
// without change; the queries fail and the file stays.
TEST(DbDamageTest, LaterVersionWithOtherTablesFailsTheQueries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        RawFile raw(path);
        raw.exec(QStringLiteral("CREATE TABLE profiles_v9 (id TEXT)"));
        raw.exec(QStringLiteral("PRAGMA user_version = 9"));
    }
    Db db(path);
    const auto counted = countProfiles(db);
    ASSERT_FALSE(counted);
    // The kind is sql and not migration: opening succeeded, and only the query found its table
    // missing.
    EXPECT_EQ(counted.error().kind, DbErrorKind::sql);
    EXPECT_TRUE(counted.error().message.contains(QStringLiteral("no such table")));
    EXPECT_TRUE(keptFiles(dir).isEmpty());
    // The current version's tables must not have been created beside the unknown one.
    EXPECT_EQ(RawFile(path).tables(), QStringList{QStringLiteral("profiles_v9")});
}

// A failing upgrade step leaves the file at its version, is logged, and is
// run again by the next start.
TEST(DbDamageTest, FailedUpgradeStepIsResumedAtTheNextStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        RawFile raw(path);
        // Version 4 without test_url: the rename of the step to 5 fails.
        raw.exec(QStringLiteral(
            "CREATE TABLE profile_entries (id TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, "
            "active INTEGER NOT NULL, name TEXT NOT NULL, url TEXT, last_update TEXT NOT NULL, "
            "update_interval INTEGER, upload INTEGER, download INTEGER, total INTEGER, "
            "expire TEXT, web_page_url TEXT, support_url TEXT)"));
        // The date "x" is not readable, which does no harm here because counting the rows does not
        // convert it.
        raw.exec(
            QStringLiteral("INSERT INTO profile_entries (id, type, active, name, "
                           "last_update) VALUES ('p1', 'remote', 1, 'Kept', 'x')"));
        raw.exec(QStringLiteral("PRAGMA user_version = 4"));
    }
    {
        ScopedLogRecorder log;
        // This Db ends with the block, so the one opened further down is a new start on the same
        // file.
        Db db(path);
        const auto counted = countProfiles(db);
        ASSERT_FALSE(counted);
        EXPECT_EQ(counted.error().kind, DbErrorKind::migration);
        EXPECT_EQ(errorLines(log), 1);
    }
    EXPECT_EQ(RawFile(path).userVersion(), 4);
    EXPECT_TRUE(keptFiles(dir).isEmpty());

    // Adds the column that the step wants to rename, which removes the cause of the failure.
    RawFile(path).exec(QStringLiteral("ALTER TABLE profile_entries ADD COLUMN test_url TEXT"));
    Db db(path);
    const auto counted = countProfiles(db);
    ASSERT_TRUE(counted) << counted.error().toString().toStdString();
    // The profile written at version 4 has come through the failed and the resumed upgrade.
    EXPECT_EQ(*counted, 1);
    EXPECT_EQ(RawFile(path).userVersion(), 5);
}

// The database file is for its owner only.
TEST(DbDamageTest, FileIsOwnerOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    Db db(path);
    ASSERT_TRUE(countProfiles(db));
    // Qt keeps the rights of owner, user, group and others in one hex digit each, so 0x0077
    // selects the last two.
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0);  // nothing for group or others
    // Qt reports the rights of the owner and of the current user separately; the test's user owns
    // the file, so both are set.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
}
