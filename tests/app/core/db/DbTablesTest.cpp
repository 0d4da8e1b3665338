/*
 * Checks how rows travel between the typed companions and entries and the SQLite tables: what is
 * validated before writing, how values are stored as text and numbers, and which stored values are
 * refused when read. A fixture sends jobs to a Db and waits for their results, and some tests open
 * the same file through RawFile to see the stored form or to plant rows that the typed layer would
 * not write. The last test needs no database and covers the text, equality, hash and copy
 * behaviour of the row types.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>

#include "DbTestSupport.h"
#include "core/db/Db.h"

using namespace velqor;
using namespace std::chrono_literals;
using velqor::testing::awaitTask;
using velqor::testing::RawFile;

namespace {

// Gives each test its own database in a temporary directory. The member order matters: dir_ is
// declared before db_ because path() is used to initialise db_, and because members are destroyed
// in reverse, so the Db closes its file before the directory is removed.
class DbTables : public ::testing::Test {
  protected:
    QString path() const { return dir_.filePath(QStringLiteral("db.sqlite")); }

    // Blocks until the job has been answered and returns the job's own expected type, so a test
    // sees SQL, validation and mapping errors in the same form.
    template <typename F>
    auto run(F job) {
        return awaitTask(db_->run(std::move(job)));
    }

    // Selects and maps within one job, so an unreadable row makes the whole call fail with the
    // mapping error instead of being skipped. Ordering by rowid gives insertion order here, which
    // lets tests address rows by index.
    tl::expected<std::vector<ProfileEntry>, DbError> profiles() {
        return run([](DbConnection& c) -> tl::expected<std::vector<ProfileEntry>, DbError> {
            auto rows = c.select(QStringLiteral("SELECT * FROM profile_entries ORDER BY rowid"));
            if (!rows) {
                return tl::make_unexpected(rows.error());
            }
            return ProfileEntriesTable::mapAll(*rows);
        });
    }

    // Works like profiles(). Rowid order keeps the expected lists in insertion order, independent
    // of the composite key.
    tl::expected<std::vector<AppProxyEntry>, DbError> appProxies() {
        return run([](DbConnection& c) -> tl::expected<std::vector<AppProxyEntry>, DbError> {
            auto rows = c.select(QStringLiteral("SELECT * FROM app_proxy_entries ORDER BY rowid"));
            if (!rows) {
                return tl::make_unexpected(rows.error());
            }
            return AppProxyEntriesTable::mapAll(*rows);
        });
    }

    // The job captures copies, so it does not depend on the caller's arguments. Without an upsert
    // a key conflict is an error; a default DbUpsert{} is something else and replaces the stored
    // values.
    tl::expected<qint64, DbError> insert(const auto& companion,
                                         std::optional<DbUpsert> upsert = std::nullopt) {
        return run([companion, upsert](DbConnection& c) { return c.insert(companion, upsert); });
    }

    QTemporaryDir dir_;
    std::unique_ptr<Db> db_ = std::make_unique<Db>(path());
};

// Fills just the five columns an insert requires; the optional slots stay absent, so tests can set
// or drop slots one at a time.
ProfileEntriesCompanion sample(const QString& id, const QString& name) {
    return ProfileEntriesCompanion::insert(id, ProfileType::remote, false, name,
                                           QDateTime::currentDateTime());
}

TEST_F(DbTables, ProfileRowRoundTripsEveryColumn) {
    // The two dates differ in kind on purpose of the check: local time with milliseconds here, UTC
    // for expire below. Both the instant and the time specification have to survive.
    const QDateTime lastUpdate(QDate(2024, 3, 1), QTime(10, 20, 30, 456), Qt::LocalTime);
    const QDateTime expire(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    auto c = ProfileEntriesCompanion::insert(QStringLiteral("id-1"), ProfileType::local, true,
                                             QStringLiteral("Work"), lastUpdate);
    c.url = QStringLiteral("https://example.com/sub");
    c.updateInterval = std::chrono::microseconds(3600s);
    c.upload = qint64(1);
    c.download = qint64(2);
    // Larger than 32 bits can hold, so a narrowing anywhere on the way would change it.
    c.total = qint64(920233720369);
    c.expire = expire;
    c.webPageUrl = QStringLiteral("https://example.com");
    c.supportUrl = QStringLiteral("https://t.me/x");
    c.populatedHeaders = QStringLiteral("{\"a\":\"b\"}");
    c.profileOverride = QStringLiteral("{\"log\":{}}");
    c.userOverride = QStringLiteral("{}");
    ASSERT_TRUE(insert(c));

    const auto rows = profiles();
    ASSERT_TRUE(rows) << rows.error().toString().toStdString();
    ASSERT_EQ(rows->size(), 1u);
    const ProfileEntry expected{QStringLiteral("id-1"),
                                ProfileType::local,
                                true,
                                QStringLiteral("Work"),
                                QStringLiteral("https://example.com/sub"),
                                lastUpdate,
                                std::chrono::microseconds(3600s),
                                1,
                                2,
                                920233720369,
                                expire,
                                QStringLiteral("https://example.com"),
                                QStringLiteral("https://t.me/x"),
                                QStringLiteral("{\"a\":\"b\"}"),
                                QStringLiteral("{\"log\":{}}"),
                                QStringLiteral("{}")};
    EXPECT_EQ(rows->front(), expected);
    EXPECT_EQ(qHash(rows->front()), qHash(expected));
    // The time specification is checked by itself because QDateTime's own comparison treats equal
    // instants in different specifications as equal.
    EXPECT_EQ(rows->front().expire->timeSpec(), Qt::UTC);
    EXPECT_EQ(rows->front().lastUpdate.timeSpec(), Qt::LocalTime);

    RawFile file(path());
    // Enums are stored by name, the flag as 1, and a UTC date as ISO text with a trailing Z and
    // milliseconds even when they are zero.
    EXPECT_EQ(file.value(QStringLiteral("SELECT type, active, expire FROM profile_entries")),
              QStringLiteral("local|1|2030-01-02T03:04:05.000Z"));
}

TEST_F(DbTables, EmptyNameIsRefusedAndNothingIsWritten) {
    auto refused = insert(sample(QStringLiteral("a"), QString()));
    ASSERT_FALSE(refused);
    // The kind is invalidData rather than sql: the length rule is reported as a validation error
    // with the column name, not as a constraint failure from SQLite.
    EXPECT_EQ(refused.error().kind, DbErrorKind::invalidData);
    EXPECT_EQ(refused.error().column, QStringLiteral("name"));
    EXPECT_EQ(refused.error().message, QStringLiteral("Must at least be 1 characters long."));
    EXPECT_TRUE(profiles()->empty());

    // The same check applies to an update that sets the name.
    ASSERT_TRUE(insert(sample(QStringLiteral("a"), QStringLiteral("ok"))));
    ProfileEntriesCompanion rename;
    // A null QString still counts as a present value, so the length check applies. An absent slot
    // would leave the stored name alone.
    rename.name = QString();
    auto update = run([rename](DbConnection& c) {
        return c.update(rename, QStringLiteral("id = ?"), {QStringLiteral("a")});
    });
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error().message, QStringLiteral("Must at least be 1 characters long."));
    EXPECT_EQ(profiles()->front().name, QStringLiteral("ok"));
}

TEST_F(DbTables, InsertNeedsTheRequiredColumns) {
    // Pairs a column's SQL name with a function that empties the matching slot. Assigning {} makes
    // the slot absent, which is different from a present NULL.
    struct Case {
        const char* column;
        std::function<void(ProfileEntriesCompanion&)> drop;
    };
    const std::vector<Case> cases = {
        {"id", [](auto& c) { c.id = {}; }},
        {"type", [](auto& c) { c.type = {}; }},
        {"active", [](auto& c) { c.active = {}; }},
        {"name", [](auto& c) { c.name = {}; }},
        {"last_update", [](auto& c) { c.lastUpdate = {}; }},
    };
    for (const auto& testCase : cases) {
        // Starts from a complete companion each time, so exactly one required column is missing
        // and the reported column must be that one.
        auto c = sample(QStringLiteral("a"), QStringLiteral("n"));
        testCase.drop(c);
        auto refused = insert(c);
        ASSERT_FALSE(refused) << testCase.column;
        EXPECT_EQ(refused.error().kind, DbErrorKind::invalidData) << testCase.column;
        EXPECT_EQ(refused.error().column, QString::fromLatin1(testCase.column));
    }
    EXPECT_TRUE(profiles()->empty());

    // The slots are mode, pkgName, flags and rowid. Only the missing package is reported, because
    // flags has a column default.
    auto noPackage = insert(AppProxyEntriesCompanion{AppProxyMode::include, {}, {}, {}});
    ASSERT_FALSE(noPackage);
    EXPECT_EQ(noPackage.error().column, QStringLiteral("pkg_name"));
}

TEST_F(DbTables, UpdateIntervalIsStoredAsWholeSecondsTruncated) {
    auto withInterval = sample(QStringLiteral("a"), QStringLiteral("a"));
    // 90.9 seconds become about 90,900,000 microseconds. The column keeps whole seconds, so 90 is
    // stored, where rounding would give 91, and reading it back yields exactly 90 seconds. Row b
    // never sets the slot and gets NULL, read as nullopt.
    withInterval.updateInterval =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(90.9));
    ASSERT_TRUE(insert(withInterval));
    ASSERT_TRUE(insert(sample(QStringLiteral("b"), QStringLiteral("b"))));

    RawFile file(path());
    EXPECT_EQ(file.rows(QStringLiteral("SELECT update_interval FROM profile_entries ORDER BY id")),
              (QStringList{"90", "NULL"}));
    const auto rows = profiles();
    EXPECT_EQ(rows->at(0).updateInterval, std::chrono::microseconds(90s));
    EXPECT_EQ(rows->at(1).updateInterval, std::nullopt);
}

TEST_F(DbTables, DateTimesAreReadWithAndWithoutOffset) {
    // POSIX zone strings count hours west of UTC as positive, so -3:30 means three and a half
    // hours ahead. Fixing the zone makes the local times below independent of the machine.
    const velqor::testing::ScopedTimeZone zone("IRST-3:30");
    const QDateTime local = QDateTime::currentDateTime();
    ASSERT_TRUE(insert(ProfileEntriesCompanion::insert(QStringLiteral("a"), ProfileType::remote,
                                                       false, QStringLiteral("a"), local)));
    RawFile file(path());
    // Another tool's texts: with an offset, without offset, with "Z".
    file.exec(QStringLiteral(
        "INSERT INTO profile_entries (id, type, active, name, last_update, expire) VALUES "
        "('b', 'remote', 0, 'b', '2024-01-02T03:04:05.000 +03:30', '2024-01-02 03:04:05'),"
        "('c', 'remote', 0, 'c', '2024-01-02T03:04:05-0100', '2024-01-02T03:04:05.123456Z')"));
    const auto rows = profiles();
    ASSERT_TRUE(rows) << rows.error().toString().toStdString();

    EXPECT_EQ(rows->at(0).lastUpdate.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
    EXPECT_EQ(rows->at(0).lastUpdate.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(rows->at(0).lastUpdate.time(), local.time());

    const QDateTime b = rows->at(1).lastUpdate;
    EXPECT_EQ(b.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(b.time(), QTime(3, 4, 5));  // back in the same zone
    // 03:04:05 at +03:30 is 23:34:05 UTC on the previous day.
    EXPECT_EQ(b.toUTC(), QDateTime(QDate(2024, 1, 1), QTime(23, 34, 5), Qt::UTC));
    // The stored text has no offset and is taken as UTC, not as local time; otherwise it would be
    // three and a half hours off.
    EXPECT_EQ(rows->at(1).expire->timeSpec(), Qt::UTC);
    EXPECT_EQ(*rows->at(1).expire, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

    // An offset without a colon is accepted too: 03:04:05 at -0100 is 04:04:05 UTC.
    EXPECT_EQ(rows->at(2).lastUpdate.toUTC(),
              QDateTime(QDate(2024, 1, 2), QTime(4, 4, 5), Qt::UTC));
    // QDateTime holds milliseconds, so the fraction .123456 is read as 123.
    EXPECT_EQ(*rows->at(2).expire, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 123), Qt::UTC));
}

TEST_F(DbTables, RowsThatCannotBeReadFailTheQuery) {
    RawFile file(path());
    run([](DbConnection& c) { return c.userVersion(); });  // creates the tables
    // Written through the raw file because a companion takes a ProfileType and could not carry
    // this text. The table itself has no check on type, so the row is stored and the error appears
    // on reading.
    file.exec(
        QStringLiteral("INSERT INTO profile_entries (id, type, active, name, last_update) VALUES "
                       "('a', 'subscription', 0, 'a', '2024-01-02T03:04:05Z')"));
    auto badType = profiles();
    ASSERT_FALSE(badType);
    EXPECT_EQ(badType.error().kind, DbErrorKind::mapping);
    EXPECT_EQ(badType.error().column, QStringLiteral("type"));

    // Repairs type in the same statement, so the date is now the value that stops the mapping.
    file.exec(QStringLiteral("UPDATE profile_entries SET type = 'local', last_update = 'soon'"));
    EXPECT_EQ(profiles().error().column, QStringLiteral("last_update"));

    file.exec(QStringLiteral("INSERT INTO app_proxy_entries (mode, pkg_name) VALUES ('all', 'x')"));
    EXPECT_EQ(appProxies().error().column, QStringLiteral("mode"));

    // NULL where the row type needs a value.
    auto nullName = run([](DbConnection& c) -> tl::expected<AppProxyEntry, DbError> {
        // The table declares pkg_name NOT NULL, so the NULL comes from a SELECT of constants. That
        // always yields one row, which makes front() valid, and its other two values are readable,
        // leaving pkg_name as the sole cause.
        auto rows =
            c.select(QStringLiteral("SELECT 'include' AS mode, NULL AS pkg_name, 0 AS flags"));
        return AppProxyEntriesTable::map(rows->front());
    });
    ASSERT_FALSE(nullName);
    EXPECT_EQ(nullName.error().column, QStringLiteral("pkg_name"));
}

TEST_F(DbTables, AppProxyKeyIsModeAndPackage) {
    ASSERT_TRUE(
        insert(AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("p"))));
    ASSERT_TRUE(
        insert(AppProxyEntriesCompanion::insert(AppProxyMode::exclude, QStringLiteral("p"), 2)));
    // The second insert shared the package but not the mode and was accepted. This one repeats
    // both, so it conflicts although its flags differ.
    auto conflict =
        insert(AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("p"), 1));
    ASSERT_FALSE(conflict);
    EXPECT_EQ(conflict.error().kind, DbErrorKind::sql);
    // This is SQLite's extended result code, which tells a primary key conflict from other
    // constraint failures.
    EXPECT_EQ(conflict.error().sqliteCode, SQLITE_CONSTRAINT_PRIMARYKEY);

    // Without flags the column's default 0 applies.
    EXPECT_EQ(*appProxies(), (std::vector<AppProxyEntry>{{AppProxyMode::include, "p", 0},
                                                         {AppProxyMode::exclude, "p", 2}}));
}

TEST_F(DbTables, UpsertsMergeWithTheStoredRow) {
    // The second member is the update part. In it the plain column name means the stored row and
    // excluded means the proposed one, so the flags are combined bit by bit.
    const auto merge = DbUpsert{
        {},
        AppProxyEntriesCompanion::custom({QStringLiteral("\"flags\" | excluded.\"flags\""), {}})};
    // There is no stored row yet, so 4 goes in unchanged. The next call conflicts and stores 4 | 1
    // = 5.
    ASSERT_TRUE(insert(AppProxyEntriesCompanion::insert(AppProxyMode::include, "a", 4), merge));
    ASSERT_TRUE(insert(AppProxyEntriesCompanion::insert(AppProxyMode::include, "a", 1), merge));
    // Without an update part the proposed values replace the stored ones.
    ASSERT_TRUE(
        insert(AppProxyEntriesCompanion::insert(AppProxyMode::exclude, "b", 6), DbUpsert{}));
    // 2 is chosen below the stored 6 in a telling way: combining would leave 6 | 2 = 6, while
    // replacing leaves 2.
    ASSERT_TRUE(
        insert(AppProxyEntriesCompanion::insert(AppProxyMode::exclude, "b", 2), DbUpsert{}));
    EXPECT_EQ(*appProxies(), (std::vector<AppProxyEntry>{{AppProxyMode::include, "a", 5},
                                                         {AppProxyMode::exclude, "b", 2}}));
}

TEST_F(DbTables, UpdateWritesOnlyPresentSlots) {
    auto c = sample(QStringLiteral("a"), QStringLiteral("a"));
    c.url = QStringLiteral("https://x");
    c.upload = qint64(5);
    ASSERT_TRUE(insert(c));
    ProfileEntriesCompanion change;
    change.active = true;
    // A slot has three states. Here active is present with a value, upload is present as NULL and
    // overwrites the 5, and url and name are absent, so their stored values stay.
    change.upload = std::nullopt;  // present NULL
    auto changed = run([change](DbConnection& c) {
        return c.update(change, QStringLiteral("id = ?"), {QStringLiteral("a")});
    });
    // The update answers with the number of rows it changed.
    EXPECT_EQ(changed, 1);
    const auto row = profiles()->front();
    EXPECT_TRUE(row.active);
    EXPECT_EQ(row.upload, std::nullopt);
    EXPECT_EQ(row.url, QStringLiteral("https://x"));
    EXPECT_EQ(row.name, QStringLiteral("a"));
}

TEST_F(DbTables, RowsMapWithATablePrefixInJoinedSelects) {
    ASSERT_TRUE(insert(sample(QStringLiteral("a"), QStringLiteral("A"))));
    auto joined = run([](DbConnection& c) -> tl::expected<ProfileEntry, DbError> {
        QStringList columns;
        // SQLite result columns carry their alias, so each column is renamed to the form p.name,
        // for example p.id. Mapping with the prefix p then finds them, and columns of another
        // joined table with the same names could not be confused with them.
        for (const auto& name : ProfileEntriesTable::schema().columnNames()) {
            columns << QStringLiteral("p.%1 AS \"p.%1\"").arg(name);
        }
        auto rows =
            c.select(QStringLiteral("SELECT %1 FROM profile_entries p").arg(columns.join(", ")));
        return ProfileEntriesTable::map(rows->front(), QStringLiteral("p"));
    });
    ASSERT_TRUE(joined) << joined.error().toString().toStdString();
    EXPECT_EQ(joined->name, QStringLiteral("A"));
}

TEST_F(DbTables, StatementsTakeTheirValuesBoundNeverSpliced) {
    // Spliced into the SQL, the quote would end the literal and the rest would run as further
    // statements. Bound as a value, it is stored and compared as ordinary text.
    const QString hostile = QStringLiteral("x'); DROP TABLE profile_entries; --");
    ASSERT_TRUE(insert(sample(hostile, hostile)));
    auto found = run([hostile](DbConnection& c) {
        return c.select(QStringLiteral("SELECT name FROM profile_entries WHERE id = ?"), {hostile});
    });
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().at(0).text(), hostile);
    // One statement per call; a second one in the text is refused.
    auto two = run([](DbConnection& c) {
        return c.execute(
            QStringLiteral("DELETE FROM profile_entries; DROP TABLE app_proxy_entries"));
    });
    ASSERT_FALSE(two);
    // The row is still there, so the call was refused before its first statement, the DELETE, took
    // effect.
    EXPECT_EQ(profiles()->size(), 1u);
    // The number of values must match the placeholders.
    EXPECT_FALSE(run([](DbConnection& c) {
        // SQLite itself treats an unbound placeholder as NULL and would run this, so the mismatch
        // has to be detected before the statement is stepped.
        return c.execute(QStringLiteral("DELETE FROM profile_entries WHERE id = ?"));
    }));
}

TEST(DbRowTypes, TextFormsEqualityAndCopies) {
    const AppProxyEntry entry{AppProxyMode::exclude, QStringLiteral("org.x"), 5};
    EXPECT_EQ(
        entry.toString(),
        QStringLiteral("AppProxyEntry(mode: AppProxyMode.exclude, pkgName: org.x, flags: 5)"));
    // The single argument replaces flags.
    EXPECT_EQ(entry.copyWith(6).flags, 6);
    // Converting an entry makes its three columns present, but rowid stays absent because an entry
    // does not carry one.
    EXPECT_EQ(entry.toCompanion().toString(),
              QStringLiteral("AppProxyEntriesCompanion(mode: Value(AppProxyMode.exclude), "
                             "pkgName: Value(org.x), flags: Value(5), rowid: Value.absent())"));
    EXPECT_EQ(AppProxyEntriesCompanion::insert(AppProxyMode::include, "p").toString(),
              QStringLiteral("AppProxyEntriesCompanion(mode: Value(AppProxyMode.include), "
                             "pkgName: Value(p), flags: Value.absent(), rowid: Value.absent())"));

    auto c = ProfileEntriesCompanion::insert(
        QStringLiteral("i"), ProfileType::remote, true, QStringLiteral("n"),
        QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
    c.updateInterval = std::chrono::microseconds(5400s);
    // A present NULL prints as Value(null), while an untouched slot prints as Value.absent(); the
    // expected text contains both. The 5400 seconds above print as 1:30:00.000000.
    c.url = std::nullopt;
    EXPECT_EQ(c.toString(),
              QStringLiteral(
                  "ProfileEntriesCompanion(id: Value(i), type: Value(ProfileType.remote), active: "
                  "Value(true), name: Value(n), url: Value(null), lastUpdate: Value(2024-01-02 "
                  "03:04:05.006Z), updateInterval: Value(1:30:00.000000), upload: Value.absent(), "
                  "download: Value.absent(), total: Value.absent(), expire: Value.absent(), "
                  "webPageUrl: Value.absent(), supportUrl: Value.absent(), populatedHeaders: "
                  "Value.absent(), profileOverride: Value.absent(), userOverride: Value.absent(), "
                  "rowid: Value.absent())"));
    // The first argument of this copyWith is the name; slots not passed are taken over from the
    // original.
    const auto renamed = c.copyWith(QStringLiteral("m"));
    EXPECT_EQ(renamed.name.value(), QStringLiteral("m"));
    EXPECT_EQ(renamed.id, c.id);

    // Type and active are not set here, so the expected text also fixes the defaults: remote and
    // false, with the unset optional fields printed as null.
    ProfileEntry a;
    a.id = QStringLiteral("i");
    a.name = QStringLiteral("n");
    a.lastUpdate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    EXPECT_TRUE(a.toString().startsWith(QStringLiteral(
        "ProfileEntry(id: i, type: ProfileType.remote, active: false, name: n, url: null, "
        "lastUpdate: 2024-01-02 03:04:05.000Z, updateInterval: null,")));
    // Same instant, different time specification. QDateTime would call the two equal, so the
    // entry's comparison has to look at the specification as well.
    ProfileEntry sameInstantLocal = a;
    sameInstantLocal.lastUpdate = a.lastUpdate.toLocalTime();
    EXPECT_NE(a, sameInstantLocal);  // UTC and local differ, as the rows would
    ProfileEntry copy = a;
    EXPECT_EQ(a, copy);
    // Equal entries must hash equally, or lookups in hashed containers would miss them.
    EXPECT_EQ(qHash(a), qHash(copy));
}

}  // namespace
