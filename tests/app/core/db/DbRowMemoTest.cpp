#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/db/DbRowMemo.h"

namespace velqor {
namespace {

// Rows of (id, name); the mapping joins them and counts its calls.
class DbRowMemoTest : public ::testing::Test {
  protected:
    std::vector<DbRow> rows(std::initializer_list<std::pair<SqlValue, QString>> values) {
        std::vector<DbRow> out;
        for (const auto& [id, name] : values) {
            out.emplace_back(columns, std::vector<SqlValue>{id, name});
        }
        return out;
    }
    std::vector<QString> run(std::vector<DbRow> input) {
        auto mapped = memo.mapAll(std::move(input));
        EXPECT_TRUE(mapped.has_value());
        return mapped.value_or(std::vector<QString>{});
    }

    std::shared_ptr<const QStringList> columns =
        std::make_shared<const QStringList>(QStringList{"id", "name"});
    QStringList mappedNames;
    bool failOnBroken = true;
    DbRowMemo<QString> memo{
        QStringLiteral("id"), [this](const DbRow& row) -> tl::expected<QString, DbError> {
            const QString name = *row.text(QStringLiteral("name"));
            mappedNames << name;
            if (failOnBroken && name == QLatin1String("broken")) {
                return tl::make_unexpected(DbError{DbErrorKind::mapping, "broken", {}, "name"});
            }
            return row.at(0).toString() + QLatin1Char('=') + name;
        }};
};

TEST_F(DbRowMemoTest, OnlyRowsThatChangedSinceTheLatestRunAreMappedAgain) {
    EXPECT_EQ(run(rows({{"a", "A"}, {"b", "B"}, {"c", "C"}})),
              (std::vector<QString>{"a=A", "b=B", "c=C"}));
    EXPECT_EQ(mappedNames, (QStringList{"A", "B", "C"}));

    // Another order, one value changed, one row gone, one new.
    mappedNames.clear();
    EXPECT_EQ(run(rows({{"c", "C"}, {"a", "A2"}, {"d", "D"}})),
              (std::vector<QString>{"c=C", "a=A2", "d=D"}));
    EXPECT_EQ(mappedNames, (QStringList{"A2", "D"}));

    // A row left out of the latest run is forgotten.
    mappedNames.clear();
    EXPECT_EQ(run(rows({{"b", "B"}, {"c", "C"}})), (std::vector<QString>{"b=B", "c=C"}));
    EXPECT_EQ(mappedNames, (QStringList{"B"}));
}

TEST_F(DbRowMemoTest, RowsWithoutATextKeyAreAlwaysMappedAndAFailureKeepsNothing) {
    run(rows({{nullptr, "N"}, {7, "Seven"}, {"a", "A"}}));
    mappedNames.clear();
    run(rows({{nullptr, "N"}, {7, "Seven"}, {"a", "A"}}));
    EXPECT_EQ(mappedNames, (QStringList{"N", "Seven"}));

    EXPECT_FALSE(memo.mapAll(rows({{"a", "A"}, {"x", "broken"}})).has_value());
    mappedNames.clear();
    run(rows({{"a", "A"}}));
    EXPECT_EQ(mappedNames, QStringList{"A"}) << "the failed run kept nothing";
}

// The same through SQLite, rows read in place: a row is mapped again only
// when its stored bytes changed, a change of kind alone (1 and '1') included.
TEST(DbRowMemoSelectTest, RowsReadInPlaceAreMappedAgainOnlyWhenTheirValuesChanged) {
    QTemporaryDir dir;
    DbConnection c(dir.filePath(QStringLiteral("db.sqlite")), dir.path());
    ASSERT_TRUE(c.ensureOpen());
    ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE memo_rows (id, value)")));
    ASSERT_TRUE(c.execute(QStringLiteral(
        "INSERT INTO memo_rows VALUES ('a', 'A'), ('b', 1), ('c', 'C'), (NULL, 'N')")));
    QStringList mapped;
    DbRowMemo<QString> memo(QStringLiteral("id"),
                            [&mapped](const DbRow& row) -> tl::expected<QString, DbError> {
                                const QString value = row.at(1).toString();
                                mapped << value + QLatin1Char(':') + row.at(1).kindName();
                                return row.at(0).toString() + QLatin1Char('=') + value;
                            });
    const QString sql = QStringLiteral("SELECT id, value FROM memo_rows ORDER BY rowid");
    EXPECT_EQ(memo.select(c, sql).value_or(std::vector<QString>{}),
              (std::vector<QString>{"a=A", "b=1", "c=C", "null=N"}));
    EXPECT_EQ(mapped, (QStringList{"A:text", "1:integer", "C:text", "N:text"}));

    mapped.clear();
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE memo_rows SET value = 'A2' WHERE id = 'a'")));
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE memo_rows SET value = '1' WHERE id = 'b'")));
    EXPECT_EQ(memo.select(c, sql).value_or(std::vector<QString>{}),
              (std::vector<QString>{"a=A2", "b=1", "c=C", "null=N"}));
    EXPECT_EQ(mapped, (QStringList{"A2:text", "1:text", "N:text"}));

    EXPECT_FALSE(memo.select(c, QStringLiteral("SELECT nothing FROM memo_rows")));
}

}  // namespace
}  // namespace velqor
