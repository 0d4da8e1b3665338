/*
 * Runs the data access object for per-app proxy rows against a real SQLite file in a temporary
 * folder. A row belongs to a mode and a package name and carries a sum of marks: 1 for a user
 * selection, 2 for a forced deselection, 4 for an automatic selection. Tests put rows in with
 * plain inserts, call one operation, and read the table back with plain SQL, so the result does
 * not rest on the object's own queries. The rules that recur are that a change stays within its
 * mode, a row whose last mark goes is deleted, and a failed change leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "core/async/Stream.h"
#include "core/db/Db.h"
#include "core/db/tables/AppProxyEntriesCompanion.h"
#include "features/per_app_proxy/data/AppProxyDao.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::drainEvents;
using velqor::testing::processEventsUntil;
using velqor::testing::runTask;

namespace {

using enum AppProxyMode;

// "name:flags" of one mode's rows, sorted by name.
using Rows = std::map<QString, qint64>;

class AppProxyDaoTest : public ::testing::Test {
  protected:
    // Inserts without the object under test, so any flag value can be set up, even ones that
    // toggling would not produce, such as 3 or 7. A failed ASSERT here leaves only this helper;
    // the calling test goes on.
    void seed(AppProxyMode mode, const Rows& rows) {
        for (const auto& [name, flags] : rows) {
            auto inserted = runTask(db->run([mode, name = name, flags = flags](DbConnection& c) {
                return c.insert(AppProxyEntriesCompanion::insert(mode, name, flags));
            }));
            ASSERT_TRUE(inserted) << inserted.error().toString().toStdString();
        }
    }

    Rows rows(AppProxyMode mode) {
        auto selected = runTask(db->run([mode](DbConnection& c) {
            return c.select(
                QStringLiteral("SELECT pkg_name, flags FROM app_proxy_entries WHERE mode = ?"),
                {appProxyModeName(mode)});
        }));
        EXPECT_TRUE(selected);
        Rows out;
        for (const auto& row : *selected) {
            out[*row.at(0).text()] = *row.at(1).integer();
        }
        return out;
    }

    // Awaits a task whose value is of no interest and reports the database error as text if it
    // failed. It takes the task by value because running it uses it up.
    template <typename T>
    void ok(QCoro::Task<tl::expected<T, DbError>> task) {
        auto result = runTask(std::move(task));
        ASSERT_TRUE(result) << result.error().toString().toStdString();
    }

    // The order of these three matters: the database path is built from the folder, and the object
    // takes the database. Destruction runs the other way, so the folder goes last.
    QTemporaryDir dir;
    std::shared_ptr<Db> db = std::make_shared<Db>(dir.filePath(QStringLiteral("db.sqlite")));
    AppProxyDao dao{db};
};

// Without an automatic mark a toggle adds a row with 1, or deletes the row if there is one,
// whatever user marks it has. With the automatic mark the row stays and only the user marks move:
// 4 becomes 5, 5 becomes 6, and 6 or 7 go back to 4.
TEST_F(AppProxyDaoTest, UpdatePkgTogglesByTheRowsMarks) {
    struct Case {
        const char* what;
        std::optional<qint64> before;
        std::vector<std::optional<qint64>> after;  // after each toggle; none: no row
    };
    const std::vector<Case> cases = {
        {"no row: ticked, then gone", std::nullopt, {1, std::nullopt}},
        {"automatic cycles 4, 5, 6, 4", 4, {5, 6, 4}},
        {"user mark from an import: gone", 2, {std::nullopt}},
        {"both user marks from an import: gone", 3, {std::nullopt}},
        {"automatic and both user marks: back to automatic", 7, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left, so a case without a starting value really begins
        // with no row.
        ok(dao.clearAll(include));
        if (c.before) {
            seed(include, {{"p", *c.before}});
        }
        // The toggles build on each other: each expected value is also the starting point of the
        // next call.
        for (const auto& expected : c.after) {
            ok(dao.updatePkg(include, QStringLiteral("p")));
            const auto now = rows(include);
            if (expected) {
                EXPECT_EQ(now, (Rows{{"p", *expected}}));
            } else {
                EXPECT_TRUE(now.empty());
            }
        }
    }
    EXPECT_TRUE(rows(exclude).empty());
}

// The names carry their flags, so the lists can be read as bit tests: f3 is 1 + 2 and appears
// under both user marks, f7 under all three.
TEST_F(AppProxyDaoTest, GetPkgsByFlagTakesRowsCarryingTheBit) {
    seed(include, {{"f1", 1}, {"f2", 2}, {"f3", 3}, {"f4", 4}, {"f5", 5}, {"f6", 6}, {"f7", 7}});
    seed(exclude, {{"x1", 1}});
    // Sorting keeps the checks independent of the order in which the database returns the rows.
    auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    EXPECT_EQ(sorted(*runTask(dao.getPkgsByFlag(PkgFlag::userSelection, include))),
              (QStringList{"f1", "f3", "f5", "f7"}));
    EXPECT_EQ(sorted(*runTask(dao.getPkgsByFlag(PkgFlag::forceDeselection, include))),
              (QStringList{"f2", "f3", "f6", "f7"}));
    EXPECT_EQ(sorted(*runTask(dao.getPkgsByFlag(PkgFlag::autoSelection, include))),
              (QStringList{"f4", "f5", "f6", "f7"}));
    EXPECT_EQ(*runTask(dao.getPkgsByFlag(PkgFlag::userSelection, exclude)), QStringList{"x1"});
}

TEST_F(AppProxyDaoTest, ClearOperationsActOnOneModeOnly) {
    const Rows other{{"a", 4}, {"b", 5}, {"c", 6}, {"d", 1}};
    seed(exclude, other);

    seed(include, {{"a", 4}, {"b", 5}, {"c", 6}, {"d", 1}});
    // Takes 4 off each row: a goes from 4 to 0 and is deleted, b from 5 to 1, c from 6 to 2, and d
    // keeps its 1.
    ok(dao.clearAutoSelected(include));
    EXPECT_EQ(rows(include), (Rows{{"b", 1}, {"c", 2}, {"d", 1}}));

    // Needed before the next seed, as b would otherwise remain and show up in the expected rows.
    ok(dao.clearAll(include));
    seed(include, {{"c", 6}, {"e", 2}, {"d", 1}});
    // Takes 2 off each row: c goes from 6 to 4, e from 2 to 0 and is deleted, d is untouched.
    ok(dao.revertForceDeselection(include));
    EXPECT_EQ(rows(include), (Rows{{"c", 4}, {"d", 1}}));

    ok(dao.clearAll(include));
    EXPECT_TRUE(rows(include).empty());
    EXPECT_EQ(rows(exclude), other);
}

TEST_F(AppProxyDaoTest, ApplyAutoSelectionReplacesTheAutomaticMarks) {
    seed(include, {{"a", 1}, {"b", 4}, {"c", 6}});
    seed(exclude, {{"b", 4}});
    // Old automatic marks go and the named packages gain 4: a goes from 1 to 5, b loses its only
    // mark and its row, c drops from 6 to 2, and x is new with 4. The exclude row of the same name
    // b must stay.
    ok(dao.applyAutoSelection({QStringLiteral("a"), QStringLiteral("x")}, include));
    EXPECT_EQ(rows(include), (Rows{{"a", 5}, {"c", 2}, {"x", 4}}));
    EXPECT_EQ(rows(exclude), (Rows{{"b", 4}}));

    // No names: only the old automatic marks go.
    ok(dao.applyAutoSelection({}, include));
    EXPECT_EQ(rows(include), (Rows{{"a", 1}, {"c", 2}}));
}

TEST_F(AppProxyDaoTest, ImportReplacesUserMarksAndKeepsAutomaticOnes) {
    seed(include, {{"p", 6}, {"ticked", 1}, {"auto-ticked", 5}, {"zero", 0}});
    seed(exclude, {{"gone", 2}, {"kept", 4}});
    PerAppProxyBackup backup;
    backup.include.selected = {"p", "both", "new"};
    backup.include.deselected = {"both"};
    backup.exclude.deselected = {"kept"};
    // User marks are replaced and automatic ones kept. In include p loses 2 and gains 1, so 6
    // becomes 5; auto-ticked falls from 5 to 4; ticked and zero end without marks and are deleted;
    // both is in the two lists and gets 1 + 2 = 3. In exclude gone disappears and kept goes from 4
    // to 6.
    ok(dao.importPkgs(backup));
    EXPECT_EQ(rows(include), (Rows{{"p", 5}, {"auto-ticked", 4}, {"both", 3}, {"new", 1}}));
    EXPECT_EQ(rows(exclude), (Rows{{"kept", 6}}));
}

TEST_F(AppProxyDaoTest, AFailingStepRollsTheWholeChangeBack) {
    seed(include, {{"a", 4}, {"b", 5}});
    // A trigger that refuses the final inserts of an automatic selection.
    ok(db->run([](DbConnection& c) {
        return c.execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON app_proxy_entries WHEN NEW.pkg_name = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    // By the rules above this call also drops the old automatic marks. Without a rollback a would
    // be gone and b left at 1, although the new name was refused.
    const auto failed = runTask(dao.applyAutoSelection({QStringLiteral("bad")}, include));
    ASSERT_FALSE(failed);
    EXPECT_EQ(rows(include), (Rows{{"a", 4}, {"b", 5}}));

    PerAppProxyBackup backup;
    backup.include.selected = {"bad"};
    // The same trigger stops the import. Had its other changes been kept, b would have lost its
    // user mark and stand at 4.
    ASSERT_FALSE(runTask(dao.importPkgs(backup)));
    EXPECT_EQ(rows(include), (Rows{{"a", 4}, {"b", 5}}));
}

TEST_F(AppProxyDaoTest, WatchFilterForDisplayFollowsCommittedWritesOfTheNamedRows) {
    seed(include, {{"a", 1}, {"hidden", 1}});
    seed(exclude, {{"a", 2}});
    auto stream = dao.watchFilterForDisplay(include, {"a", "b"});
    std::vector<std::vector<AppProxyEntry>> seen;
    auto subscription = stream->listen([&](const auto& rows) { seen.push_back(rows); });
    // The first list comes without any write and shows the present rows. The package hidden is not
    // among the names, b is named but has no row yet, and the exclude row of a belongs to the
    // other mode.
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], (std::vector<AppProxyEntry>{{include, "a", 1}}));

    ok(dao.updatePkg(include, QStringLiteral("b")));
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].size(), 2u);

    // A name with quotes and backslashes is matched as it is.
    const QString odd = QStringLiteral("we\"ird\\name");
    // The name holds a double quote and a backslash, the characters that would need escaping if
    // the names were passed on inside a quoted text.
    seed(include, {{odd, 4}});
    auto oddStream = dao.watchFilterForDisplay(include, {odd});
    std::vector<std::vector<AppProxyEntry>> oddSeen;
    auto oddSubscription = oddStream->listen([&](const auto& rows) { oddSeen.push_back(rows); });
    ASSERT_TRUE(processEventsUntil([&] { return !oddSeen.empty(); }));
    EXPECT_EQ(oddSeen[0], (std::vector<AppProxyEntry>{{include, odd, 4}}));
}

// With no names nothing can ever match, so the stream gives one empty list and ends instead of
// following the table.
TEST_F(AppProxyDaoTest, WatchFilterForDisplayWithoutNamesGivesOneEmptyList) {
    auto stream = dao.watchFilterForDisplay(include, {});
    int lists = 0;
    bool empty = false;
    bool ended = false;
    auto subscription = stream->listen(
        [&](const auto& rows) {
            ++lists;
            empty = rows.empty();
        },
        {}, [&] { ended = true; });
    // A write after listening has begun must not bring a second list.
    ok(dao.updatePkg(include, QStringLiteral("a")));
    ASSERT_TRUE(processEventsUntil([&] { return ended; }));
    // Runs what is still queued after the end, so that a late extra list would be counted.
    drainEvents();
    EXPECT_EQ(lists, 1);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(ended);
}

}  // namespace
