/*
 * Checks which rows survive when a job fails halfway: by an error value, by an exception, inside a
 * nested transaction, or by leaving a raw BEGIN open. Each test runs its jobs on a Db over a fresh
 * temporary file and then counts the rows in a job of its own, so it sees what outlived the
 * transaction.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "DbTestSupport.h"
#include "core/db/Db.h"

using namespace velqor;
using velqor::testing::awaitTask;

namespace {

class DbTransactions : public ::testing::Test {
  protected:
    qint64 count() {
        return *awaitTask(db_.run([](DbConnection& c) -> tl::expected<qint64, DbError> {
            auto rows = c.select(QStringLiteral("SELECT COUNT(*) FROM app_proxy_entries"));
            if (!rows) {
                return tl::make_unexpected(rows.error());
            }
            // COUNT(*) gives one row even for an empty table, so front() exists.
            return *rows->front().at(0).integer();
        }));
    }

    static tl::expected<qint64, DbError> add(DbConnection& c, const char* name) {
        return c.insert(AppProxyEntriesCompanion::insert(AppProxyMode::include, name));
    }

    // Declared before db_, whose path comes from it; destruction runs the other way, so the
    // database goes before its directory.
    QTemporaryDir dir_;
    Db db_{dir_.filePath(QStringLiteral("db.sqlite"))};
};

TEST_F(DbTransactions, AFailingStepRollsBackTheWholeTransaction) {
    auto failed = awaitTask(db_.transaction([](DbConnection& c) -> tl::expected<void, DbError> {
        if (auto first = add(c, "a"); !first) {
            return tl::make_unexpected(first.error());
        }
        return add(c, "a").map([](qint64) {});  // primary-key conflict
    }));
    ASSERT_FALSE(failed);
    // This is SQLite's extended code; the plain SQLITE_CONSTRAINT would not match.
    EXPECT_EQ(failed.error().sqliteCode, SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_EQ(count(), 0);
}

TEST_F(DbTransactions, AThrowingJobIsAnErrorValueAndRollsBack) {
    // awaitTask rethrows what escapes a task, so reaching the assertion shows that the exception
    // was turned into a value.
    auto thrown = awaitTask(db_.transaction([](DbConnection& c) -> tl::expected<void, DbError> {
        (void)add(c, "a");
        throw std::runtime_error("boom");
    }));
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error().kind, DbErrorKind::internal);
    EXPECT_EQ(thrown.error().message, QStringLiteral("boom"));
    EXPECT_EQ(count(), 0);
}

TEST_F(DbTransactions, NestedTransactionsRollBackOnlyTheirOwnPart) {
    auto done = awaitTask(db_.transaction([](DbConnection& c) -> tl::expected<void, DbError> {
        (void)add(c, "outer");
        auto inner = c.transaction([&c]() -> tl::expected<void, DbError> {
            (void)add(c, "inner");
            return tl::make_unexpected(DbError{DbErrorKind::internal, "no", {}, {}});
        });
        EXPECT_FALSE(inner);
        // Success despite the inner failure: "outer" is committed and "inner" is not, which makes
        // the count 1.
        return {};
    }));
    ASSERT_TRUE(done);
    EXPECT_EQ(count(), 1);
}

TEST_F(DbTransactions, ATransactionLeftOpenIsRolledBackAndReported) {
    auto leaked = awaitTask(db_.run([](DbConnection& c) -> tl::expected<void, DbError> {
        (void)c.execute(QStringLiteral("BEGIN"));
        (void)add(c, "a");
        return {};
    }));
    ASSERT_FALSE(leaked);
    EXPECT_EQ(count(), 0);
    // A second write shows that the connection is usable again; the count is then 1 and not 2,
    // because "a" is gone.
    EXPECT_TRUE(awaitTask(db_.run([](DbConnection& c) { return add(c, "b"); })));
    EXPECT_EQ(count(), 1);
}

}  // namespace
