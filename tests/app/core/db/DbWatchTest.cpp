/*
 * Checks when a watched query runs again and what it then reports. A watch names its tables and a
 * query; writes go through the same Db as jobs, and the tests pump the event loop until the watch
 * shows the expected value or error. Signal spies count the runs, so a needless re-run shows up
 * even where the value stays the same. Where a count must be final, settle() comes first.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "DbTestSupport.h"
#include "core/db/Db.h"

using namespace velqor;
using velqor::testing::awaitTask;
using velqor::testing::processEventsUntil;

namespace {

// Two independent users of one table, as two data-access objects would be.
auto countProfiles() {
    return [](DbConnection& c) -> tl::expected<qint64, DbError> {
        auto rows = c.select(QStringLiteral("SELECT COUNT(*) FROM profile_entries"));
        if (!rows) {
            return tl::make_unexpected(rows.error());
        }
        return *rows->front().at(0).integer();
    };
}

auto activeNames() {
    return [](DbConnection& c) -> tl::expected<QStringList, DbError> {
        auto rows =
            c.select(QStringLiteral("SELECT name FROM profile_entries WHERE active = ?"), {true});
        if (!rows) {
            return tl::make_unexpected(rows.error());
        }
        QStringList names;
        for (const auto& row : *rows) {
            names << *row.at(0).text();
        }
        return names;
    };
}

// Makes a job that can run later, so it captures its arguments by value. The id doubles as the
// name, which is why activeNames() answers ids in these tests.
auto insertProfile(QString id, bool active) {
    return [id, active](DbConnection& c) {
        return c.insert(ProfileEntriesCompanion::insert(id, ProfileType::remote, active, id,
                                                        QDateTime::currentDateTime()));
    };
}

class DbWatches : public ::testing::Test {
  protected:
    // Lets every re-run already asked for finish and deliver: the worker runs
    // jobs in order, so once a later job is back the earlier ones are too;
    // each round also hands on the change signals and results it brought.
    void settle() {
        for (int round = 0; round < 2; ++round) {
            awaitTask(db_.run(countProfiles()));
            // Lets the watches ask for their re-runs now, ahead of the next round's job, which
            // then comes back after them.
            velqor::testing::drainEvents();
        }
    }

    QTemporaryDir dir_;
    Db db_{dir_.filePath(QStringLiteral("db.sqlite"))};
};

TEST_F(DbWatches, AWriteThroughOneUserReRunsTheWatchesOfAnother) {
    auto count = db_.watch({QStringLiteral("profile_entries")}, countProfiles());
    auto active = db_.watch({QStringLiteral("profile_entries")}, activeNames());
    // Attached before the event loop runs, so the first run's update is counted as well.
    QSignalSpy countUpdates(count.get(), &DbWatchBase::updated);
    // Both first runs must be back before the write, or a first run could already see the new rows
    // and the count of updates would differ.
    ASSERT_TRUE(processEventsUntil([&] { return count->value() && active->value(); }));
    EXPECT_EQ(*count->value(), 0);

    // A transaction of two inserts is seen as one change, after its commit.
    auto written = awaitTask(db_.transaction([](DbConnection& c) -> tl::expected<void, DbError> {
        // The job is called directly with this connection, not posted, so the insert belongs to
        // the open transaction.
        if (auto a = insertProfile(QStringLiteral("a"), false)(c); !a) {
            return tl::make_unexpected(a.error());
        }
        return insertProfile(QStringLiteral("b"), true)(c).map([](qint64) {});
    }));
    ASSERT_TRUE(written);
    // An empty optional compares unequal to 2, so this also waits while there is no value.
    ASSERT_TRUE(processEventsUntil([&] { return count->value() == 2; }));
    ASSERT_TRUE(processEventsUntil([&] { return active->value() == QStringList{"b"}; }));
    settle();
    // One update for each insert would make it 3.
    EXPECT_EQ(countUpdates.count(), 2);  // the first run and the one change

    // Deleting every row (no WHERE) is a change too.
    awaitTask(db_.run(
        [](DbConnection& c) { return c.execute(QStringLiteral("DELETE FROM profile_entries")); }));
    // SQLite can empty a table in one go without calling its update hook for the rows, so this
    // DELETE may take another path than one with a WHERE.
    ASSERT_TRUE(processEventsUntil([&] { return count->value() == 0; }));
}

TEST_F(DbWatches, OnlyCommittedWritesToTheWatchedTablesCount) {
    auto count = db_.watch({QStringLiteral("profile_entries")}, countProfiles());
    ASSERT_TRUE(processEventsUntil([&] { return count->value().has_value(); }));
    // Both spies start after the first result, so whatever they count comes from the jobs below.
    QSignalSpy changes(&db_, &Db::tablesChanged);
    QSignalSpy updates(count.get(), &DbWatchBase::updated);

    // Another table.
    awaitTask(db_.run([](DbConnection& c) {
        return c.insert(AppProxyEntriesCompanion::insert(AppProxyMode::include, "p"));
    }));
    // A rolled-back transaction.
    auto failed = awaitTask(db_.transaction([](DbConnection& c) -> tl::expected<int, DbError> {
        (void)insertProfile(QStringLiteral("a"), false)(c);
        return tl::make_unexpected(DbError{DbErrorKind::internal, QStringLiteral("stop"), {}, {}});
    }));
    ASSERT_FALSE(failed);
    // A read.
    awaitTask(db_.run(countProfiles()));
    settle();

    // Three jobs and the reads in settle() give one signal, that of the committed insert into the
    // other table.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QSet<QString>>(), QSet<QString>{"app_proxy_entries"});
    // The value alone would not tell: it would be 0 after a needless re-run too.
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(*count->value(), 0);
}

TEST_F(DbWatches, ChangesDuringARunLeadToOneMoreRun) {
    auto count = db_.watch({QStringLiteral("profile_entries")}, countProfiles());
    QSignalSpy updates(count.get(), &DbWatchBase::updated);
    // Sent before the first run's result is back.
    for (int i = 0; i < 5; ++i) {
        // post does not wait for the job, so all five are sent before this thread handles a
        // result.
        db_.post(insertProfile(QString::number(i), false), [](auto) {});
    }
    ASSERT_TRUE(processEventsUntil([&] { return count->value() == 5; }));
    settle();
    EXPECT_EQ(*count->value(), 5);
    // A run for each insert would give up to 6 updates. The bound is an upper one because timing
    // decides how many inserts a run already sees.
    EXPECT_LE(updates.count(), 3);  // first run, at most one run behind, the final one
}

TEST_F(DbWatches, AFailedRunIsReportedAndTheWatchGoesOn) {
    auto watch = db_.watch({QStringLiteral("profile_entries")},
                           [](DbConnection& c) -> tl::expected<std::vector<ProfileEntry>, DbError> {
                               auto rows =
                                   c.select(QStringLiteral("SELECT * FROM profile_entries"));
                               if (!rows) {
                                   return tl::make_unexpected(rows.error());
                               }
                               // The SELECT itself succeeds on a bad row; the failure comes from
                               // mapping its columns to a ProfileEntry.
                               return ProfileEntriesTable::mapAll(*rows);
                           });
    QSignalSpy failures(watch.get(), &DbWatchBase::failed);
    ASSERT_TRUE(processEventsUntil([&] { return watch->value().has_value(); }));
    // Raw SQL goes round the typed insert, which takes a ProfileType, and so can store a type that
    // does not map.
    awaitTask(db_.run([](DbConnection& c) {
        return c.execute(QStringLiteral(
            "INSERT INTO profile_entries (id, type, active, name, last_update) VALUES "
            "('a', 'nope', 0, 'a', '2024-01-02T00:00:00Z')"));
    }));
    ASSERT_TRUE(processEventsUntil([&] { return failures.count() == 1; }));
    EXPECT_EQ(watch->error()->kind, DbErrorKind::mapping);
    awaitTask(db_.run([](DbConnection& c) {
        return c.execute(QStringLiteral("UPDATE profile_entries SET type = 'local'"));
    }));
    // The UPDATE is itself the change that starts the next run; its success must clear the error
    // as well as bring the row.
    ASSERT_TRUE(processEventsUntil([&] { return !watch->error() && watch->value()->size() == 1; }));
}

}  // namespace
