#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/db/DbRowMemo.h"

namespace velqor {
namespace {

// A memo over memo_rows (id, value) without an INTEGER PRIMARY KEY, so that
// VACUUM may renumber its rowids. The mapping joins id and value and notes
// the ids it maps.
class DbRowMemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(c.ensureOpen());
        exec("CREATE TABLE memo_rows (id TEXT, value)");
        exec("INSERT INTO memo_rows VALUES ('a', 'A'), ('b', 1), ('c', 'C')");
    }

    void exec(const QString& sql, DbConnection* on = nullptr) {
        const auto done = (on != nullptr ? *on : c).execute(sql);
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }

    // The values of one run (or "error").
    QStringList run() {
        mapped.clear();
        auto values = memo.select(c);
        if (!values) {
            return {QStringLiteral("error")};
        }
        QStringList out;
        for (const auto& value : *values) {
            out << *value;
        }
        return out;
    }

    QTemporaryDir dir;
    DbConnection c{dir.filePath(QStringLiteral("db.sqlite")), dir.path()};
    QStringList mapped;
    DbRowMemo<QString> memo{
        QStringLiteral("memo_rows"), QStringLiteral("id"), QStringLiteral("id, value || ?"),
        SqlParams{QStringLiteral("!")}, [this](const DbRow& row) -> tl::expected<QString, DbError> {
            const QString id = row.at(1).toString();
            mapped << id;
            if (id == QLatin1String("broken")) {
                return tl::make_unexpected(DbError{DbErrorKind::mapping, "broken", {}, "id"});
            }
            return id + QLatin1Char('=') + row.at(2).toString();
        }};
};

TEST_F(DbRowMemoTest, OnlyRowsWrittenSinceTheLatestRunAreReadAgain) {
    EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));
    EXPECT_EQ(mapped, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));
    EXPECT_EQ(mapped, QStringList{});

    // A change, a write of the same value, a deletion and an insertion.
    exec("UPDATE memo_rows SET value = 'A2' WHERE id = 'a'");
    exec("UPDATE memo_rows SET value = value WHERE id = 'b'");
    exec("DELETE FROM memo_rows WHERE id = 'c'");
    exec("INSERT INTO memo_rows VALUES ('d', 'D')");
    EXPECT_EQ(run(), (QStringList{"a=A2!", "b=1!", "d=D!"}));
    EXPECT_EQ(mapped, (QStringList{"a", "b", "d"}));

    // The last row deleted and another inserted: SQLite gives it the same rowid.
    exec("DELETE FROM memo_rows WHERE id = 'd'");
    exec("INSERT INTO memo_rows VALUES ('e', 'E')");
    EXPECT_EQ(run(), (QStringList{"a=A2!", "b=1!", "e=E!"}));
    EXPECT_EQ(mapped, QStringList{"e"});

    // Every row deleted at once.
    exec("DELETE FROM memo_rows");
    EXPECT_EQ(run(), QStringList{});
}

TEST_F(DbRowMemoTest, ManyChangedRowsAreReadInOnePassInRowidOrder) {
    exec("DELETE FROM memo_rows");
    for (int i = 0; i < 100; ++i) {
        exec(QStringLiteral("INSERT INTO memo_rows VALUES ('r%1', %1)").arg(i));
    }
    const QStringList first = run();
    ASSERT_EQ(first.size(), 100);
    EXPECT_EQ(first.front(), "r0=0!");
    EXPECT_EQ(first.back(), "r99=99!");

    exec("UPDATE memo_rows SET value = value + 1000 WHERE rowid % 2 = 0");  // one pass
    QStringList expected;
    for (int i = 0; i < 100; ++i) {
        expected << QStringLiteral("r%1=%2!").arg(i).arg(i % 2 == 1 ? i + 1000 : i);
    }
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(mapped.size(), 50);

    exec("UPDATE memo_rows SET value = 'x' WHERE id = 'r7'");  // one look-up
    expected[7] = QStringLiteral("r7=x!");
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(mapped, QStringList{"r7"});
}

// Rows that change without a row change being reported.
TEST_F(DbRowMemoTest, RollbacksVacuumAndOtherConnectionsAreSeen) {
    ASSERT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));

    // Read inside a transaction that is then rolled back.
    auto rolledBack = c.transaction([&]() -> tl::expected<void, DbError> {
        exec("UPDATE memo_rows SET value = 'gone' WHERE id = 'a'");
        EXPECT_EQ(run(), (QStringList{"a=gone!", "b=1!", "c=C!"}));
        return tl::make_unexpected(DbError{DbErrorKind::internal, "undo", {}, {}});
    });
    ASSERT_FALSE(rolledBack);
    EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));

    // The same with a savepoint, and with SQL of its own.
    auto outer = c.transaction([&]() -> tl::expected<void, DbError> {
        auto inner = c.transaction([&]() -> tl::expected<void, DbError> {
            exec("UPDATE memo_rows SET value = 'gone' WHERE id = 'b'");
            EXPECT_EQ(run(), (QStringList{"a=A!", "b=gone!", "c=C!"}));
            return tl::make_unexpected(DbError{DbErrorKind::internal, "undo", {}, {}});
        });
        EXPECT_FALSE(inner);
        EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));
        return {};
    });
    ASSERT_TRUE(outer);
    exec("BEGIN");
    exec("SAVEPOINT s");
    exec("UPDATE memo_rows SET value = 'gone' WHERE id = 'c'");
    EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=gone!"}));
    exec("ROLLBACK TO s");
    EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));
    exec("ROLLBACK");
    EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));

    // VACUUM renumbers the rowids of the rows after a gap.
    exec("DELETE FROM memo_rows WHERE id = 'a'");
    ASSERT_EQ(run(), (QStringList{"b=1!", "c=C!"}));
    exec("VACUUM");
    EXPECT_EQ(run(), (QStringList{"b=1!", "c=C!"}));

    // A write through another connection to the same file.
    DbConnection other(c.filePath(), dir.path());
    ASSERT_TRUE(other.ensureOpen());
    exec("UPDATE memo_rows SET value = 'C2' WHERE id = 'c'", &other);
    EXPECT_EQ(run(), (QStringList{"b=1!", "c=C2!"}));

    // A change of the table's layout.
    exec("ALTER TABLE memo_rows ADD COLUMN extra");
    EXPECT_EQ(run(), (QStringList{"b=1!", "c=C2!"}));
    EXPECT_EQ(mapped, (QStringList{"b", "c"}));
}

TEST_F(DbRowMemoTest, AFailedRunKeepsNothing) {
    run();
    exec("INSERT INTO memo_rows VALUES ('broken', 'x')");
    EXPECT_EQ(run(), QStringList{"error"});
    exec("DELETE FROM memo_rows WHERE id = 'broken'");
    EXPECT_EQ(run(), (QStringList{"a=A!", "b=1!", "c=C!"}));
    EXPECT_EQ(mapped, (QStringList{"a", "b", "c"}));

    DbRowMemo<QString> wrong(QStringLiteral("memo_rows"), QStringLiteral("id"),
                             QStringLiteral("nothing"), {},
                             [](const DbRow&) -> tl::expected<QString, DbError> { return {}; });
    EXPECT_FALSE(wrong.select(c));
}

}  // namespace
}  // namespace velqor
