/*
 * Runs ProfileDao against a real SQLite file in a temporary folder. Rows enter either through the
 * DAO, which keeps names unique and one row active, or through raw SQL when a test needs exact
 * stored values. Results are read back with plain queries or through the DAO's look-ups and watch
 * streams, with the event loop turning until the database answers. The source of digits for
 * duplicate names is replaced by a scripted one, so the generated names can be predicted.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>

#include "core/db/Db.h"
#include "features/profile/data/ProfileDao.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// Every write waits for the disk, which a loaded machine can keep busy for
// seconds: the waits on the database allow for that.
constexpr int kDbLimitMs = 30000;

class ProfileDaoTest : public ::testing::Test {
  protected:
    // Inserts through the data source; the name may change to stay unique.
    void insert(const QString& id, const QString& name, bool active) {
        // The row is always a remote one with an address made from its id, so a test need give
        // only the fields it checks.
        auto entry = ProfileEntriesCompanion::insert(id, ProfileType::remote, active, name,
                                                     QDateTime::currentDateTime());
        entry.url = std::optional<QString>(QStringLiteral("https://h/") + id);
        const auto done = runTask(dao.insert(entry), kDbLimitMs);
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }

    // Goes round the DAO, so none of its rules on names or the active row apply. Running watches
    // still notice the change.
    void exec(const QString& sql) {
        const auto done = runTask(db->run([sql](DbConnection& c) { return c.execute(sql); }));
        ASSERT_TRUE(done) << done.error().toString().toStdString();
    }

    // Returns the first column of each row as text. A failed query is reported by the expectation
    // and then gives an empty list, since a function with a result cannot use ASSERT.
    QStringList column(const QString& sql) {
        const auto rows = runTask(db->run([sql](DbConnection& c) { return c.select(sql); }));
        EXPECT_TRUE(rows);
        QStringList out;
        for (const auto& row : rows.value_or(std::vector<DbRow>{})) {
            out << row.at(0).toString();
        }
        return out;
    }

    // Lists every active row rather than the first, so a second active row shows up as a failure.
    // Rows come in the order they were stored.
    QStringList activeIds() {
        return column(QStringLiteral("SELECT id FROM profile_entries WHERE active ORDER BY rowid"));
    }

    static QStringList idsOf(const std::vector<ProfileEntry>& rows) {
        QStringList ids;
        for (const auto& row : rows) {
            ids << row.id;
        }
        return ids;
    }

    // The first list watchAll delivers.
    QStringList watchedOrder(ProfilesSort sort, SortMode mode) {
        auto stream = dao.watchAll(sort, mode);
        // Left unset until the stream delivers, so an empty list that has arrived differs from no
        // answer yet.
        std::optional<QStringList> ids;
        auto sub =
            stream->listen([&](const std::vector<ProfileEntry>& rows) { ids = idsOf(rows); });
        EXPECT_TRUE(processEventsUntil([&] { return ids.has_value(); }));
        return ids.value_or(QStringList());
    }

    // The order of these members matters: the DAO and the database are destroyed before the folder
    // that holds the file is removed, and the digits exist before the DAO whose callback uses
    // them.
    QTemporaryDir dir;
    std::shared_ptr<Db> db = std::make_shared<Db>(dir.filePath(QStringLiteral("db.sqlite")));
    std::deque<int> digits;
    int digitsAsked = 0;
    // Hands out the scripted digits in turn and falls back to 8 when none are left. The counter
    // lets a test check how many digits were asked for.
    ProfileDao dao{db, [this] {
                       ++digitsAsked;
                       const int next = digits.empty() ? 8 : digits.front();
                       if (!digits.empty()) {
                           digits.pop_front();
                       }
                       return next;
                   }};
};

TEST_F(ProfileDaoTest, InsertMakesNamesUnique) {
    // The second "Work" takes 4 and becomes "Work4". The third also draws 4, finds "Work4" taken,
    // and adds 7 to that name to give "Work47". That makes three digits, and "work" needs none.
    digits = {4, 4, 7};
    insert("a", "Work", false);
    insert("b", "Work", false);
    insert("c", "Work", false);
    insert("d", "work", false);  // names compare exactly
    EXPECT_EQ(column("SELECT name FROM profile_entries ORDER BY rowid"),
              (QStringList{"Work", "Work4", "Work47", "work"}));
    EXPECT_EQ(digitsAsked, 3);
}

TEST_F(ProfileDaoTest, ExactlyOneActiveRowAfterInsertAndEdit) {
    insert("a", "A", true);
    EXPECT_EQ(activeIds(), QStringList{"a"});
    // Storing an active row has to switch off the earlier one, while the inactive row after it
    // must leave the choice alone.
    insert("b", "B", true);
    EXPECT_EQ(activeIds(), QStringList{"b"});
    insert("c", "C", false);
    EXPECT_EQ(activeIds(), QStringList{"b"});

    // Only the fields set in a companion are written, so this change selects the row and leaves
    // its name as it is.
    ProfileEntriesCompanion select;
    select.active = true;
    ASSERT_TRUE(runTask(dao.edit("c", select)));
    EXPECT_EQ(activeIds(), QStringList{"c"});
    // Selecting the active row again must not switch it off along with the others.
    ASSERT_TRUE(runTask(dao.edit("c", select)));  // already active
    EXPECT_EQ(activeIds(), QStringList{"c"});

    ProfileEntriesCompanion rename;
    rename.name = QStringLiteral("Renamed");
    // The change does not mention the active field, so renaming an inactive row must not move the
    // selection.
    ASSERT_TRUE(runTask(dao.edit("a", rename)));
    EXPECT_EQ(activeIds(), QStringList{"c"});
    EXPECT_EQ(column("SELECT name FROM profile_entries WHERE id = 'a'"), QStringList{"Renamed"});
}

TEST_F(ProfileDaoTest, EditOfAMissingRowChangesNothingAndSaysSo) {
    insert("a", "A", true);
    testing::ScopedLogRecorder log;
    ProfileEntriesCompanion change;
    // Asks for the missing row to become active. If the other rows were switched off without
    // noticing that this one is gone, no active row would remain.
    change.active = true;
    change.name = QStringLiteral("Ghost");
    // A missing row is not an error for the caller: the task succeeds and the log message is the
    // only sign.
    ASSERT_TRUE(runTask(dao.edit("gone", change)));
    EXPECT_EQ(log.messages("ProfileDao"), QStringList{"profile with id : [gone] deleted"});
    EXPECT_EQ(activeIds(), QStringList{"a"});
    EXPECT_EQ(column("SELECT name FROM profile_entries"), QStringList{"A"});
}

TEST_F(ProfileDaoTest, DeletePromotesTheEarliestRemainingRow) {
    struct Case {
        QStringList ids;  // stored in this order; ids sort against the order
        QString active;
        QString deleted;
        // What the caller says about the deleted row, passed on as given and not necessarily what
        // is stored.
        bool wasActive;
        QStringList remaining;
        QStringList activeAfter;
    };
    // Promotion follows the order of storing, not the ids: deleting "x" activates "z", although
    // "y" sorts first. It depends on the caller's flag: the fourth case deletes the active row
    // with false and ends with no active row, and the last one deletes nothing but still activates
    // "z".
    for (const auto& c : {
             Case{{"z", "y", "x"}, "z", "z", true, {"y", "x"}, {"y"}},
             Case{{"z", "y", "x"}, "y", "y", true, {"z", "x"}, {"z"}},
             Case{{"z", "y", "x"}, "x", "x", true, {"z", "y"}, {"z"}},
             Case{{"z", "y", "x"}, "y", "y", false, {"z", "x"}, {}},
             Case{{"z"}, "z", "z", true, {}, {}},
             Case{{"z", "y"}, "", "missing", true, {"z", "y"}, {"z"}},
         }) {
        SCOPED_TRACE((c.ids.join(",") + " delete " + c.deleted).toStdString());
        // Each case starts from an empty table, so rows left by the one before cannot be promoted.
        exec("DELETE FROM profile_entries");
        for (const auto& id : c.ids) {
            insert(id, id, id == c.active);
        }
        ASSERT_TRUE(runTask(dao.deleteById(c.deleted, c.wasActive)));
        EXPECT_EQ(column("SELECT id FROM profile_entries ORDER BY rowid"), c.remaining);
        EXPECT_EQ(activeIds(), c.activeAfter);
    }
}

TEST_F(ProfileDaoTest, LookUps) {
    const QString link = QStringLiteral("https://sub.example.com/api/Sub?token=Ab_1%25");
    // Two rows share one link and the local one is stored first, so finding the remote row shows
    // that the type is checked. A single arg call fills both places, and the link's own "%25" is
    // not treated as another placeholder.
    exec(QStringLiteral("INSERT INTO profile_entries (id, type, active, name, url, last_update) "
                        "VALUES ('local', 'local', 0, 'Local', '%1', '2024-01-01T00:00:00.000Z'), "
                        "('remote', 'remote', 0, 'Remote', '%1', '2024-01-01T00:00:00.000Z')")
             .arg(link));
    struct Case {
        QString url;
        std::optional<QString> found;
    };
    // The link has to match exactly. A pattern match would accept the cases with "%" and "_", and
    // a comparison that ignores case would accept the upper and lower case forms.
    for (const auto& c : {
             Case{link, QStringLiteral("remote")},
             Case{"https://sub.example.com/api/Sub", std::nullopt},
             Case{link + "0", std::nullopt},
             Case{link.toUpper(), std::nullopt},
             Case{link.toLower(), std::nullopt},
             Case{"%", std::nullopt},
             Case{"https://sub.example.com/api/Sub?token=Ab%", std::nullopt},
             Case{"https://sub.example.com/api/Sub?token=A__1%25", std::nullopt},
             Case{"", std::nullopt},
         }) {
        SCOPED_TRACE(c.url.toStdString());
        const auto row = runTask(dao.getByUrl(c.url));
        ASSERT_TRUE(row);
        // Two layers are unpacked here: the outer result says whether the query worked, the inner
        // one whether a row was found.
        EXPECT_EQ(row->has_value() ? std::optional<QString>((*row)->id) : std::nullopt, c.found);
    }
    // A local row with that link is never found.
    exec("DELETE FROM profile_entries WHERE id = 'remote'");
    EXPECT_EQ(runTask(dao.getByUrl(link)).value(), std::nullopt);

    const auto byName = runTask(dao.getByName("Local"));
    ASSERT_TRUE(byName && *byName);
    EXPECT_EQ((*byName)->id, "local");
    // Names are compared with their case, so "local" does not find "Local".
    EXPECT_EQ(runTask(dao.getByName("local")).value(), std::nullopt);
    EXPECT_EQ(runTask(dao.getById("local")).value()->name, "Local");
    EXPECT_EQ(runTask(dao.getById("nope")).value(), std::nullopt);

    // A row of an unknown kind cannot be read: the error is the caller's.
    exec(
        "INSERT INTO profile_entries (id, type, active, name, last_update) "
        "VALUES ('odd', 'other', 0, 'Odd', '2024-01-01T00:00:00.000Z')");
    const auto odd = runTask(dao.getById("odd"));
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error().kind, DbErrorKind::mapping);
}

// The active row comes first even though it has expired. Usable rows follow, and rows that are
// expired or used up come last, with the chosen sort applied inside each group. "usedUp" has 60 +
// 50 = 110 of 100, while "u3" with 99 of 100 is still usable, as is "zero", whose total of 0 does
// not count as a limit.
TEST_F(ProfileDaoTest, WatchAllOrder) {
    // Dates are written with different offsets: their text order is not
    // their time order.
    exec(
        "INSERT INTO profile_entries (id, type, active, name, url, last_update, upload, download, "
        "total, expire) VALUES "
        "('act', 'remote', 1, 'M', 'u', '2024-01-01T00:00:00.000Z', 0, 0, 10, "
        "'2000-01-01T00:00:00.000Z'),"
        "('u1', 'remote', 0, 'C', 'u', '2024-03-01T12:00:00.000 +05:00', NULL, NULL, NULL, NULL),"
        "('u2', 'local', 0, 'A', NULL, '2024-03-01T08:30:00.000 +01:00', NULL, NULL, NULL, NULL),"
        "('u3', 'remote', 0, 'B', 'u', '2024-03-01T03:00:00.000 -05:00', 99, 0, 100, "
        "'2999-01-01T00:00:00.000 +03:30'),"
        "('zero', 'remote', 0, 'E', 'u', '2024-03-01T07:15:00.000Z', 5, 5, 0, "
        "'2999-01-01T00:00:00.000Z'),"
        "('usedUp', 'remote', 0, 'D', 'u', '2024-02-01T00:00:00.000Z', 60, 50, 100, "
        "'2999-01-01T00:00:00.000Z'),"
        "('expired', 'remote', 0, '0', 'u', '2024-04-01T00:00:00.000Z', 0, 0, 1000, "
        "'2001-01-01T00:00:00.000 +03:30')");
    struct Case {
        ProfilesSort sort;
        SortMode mode;
        QStringList order;
    };
    // In UTC the updates fall at 07:00 for "u1", 07:15 for "zero", 07:30 for "u2" and 08:00 for
    // "u3", which gives their ascending order. By name, "expired" is called "0" and would sort
    // before the letters, yet it stays behind the usable rows.
    for (const auto& c : {
             Case{ProfilesSort::lastUpdate,
                  SortMode::ascending,
                  {"act", "u1", "zero", "u2", "u3", "usedUp", "expired"}},
             Case{ProfilesSort::lastUpdate,
                  SortMode::descending,
                  {"act", "u3", "u2", "zero", "u1", "expired", "usedUp"}},
             Case{ProfilesSort::name,
                  SortMode::ascending,
                  {"act", "u2", "u3", "u1", "zero", "expired", "usedUp"}},
             Case{ProfilesSort::name,
                  SortMode::descending,
                  {"act", "zero", "u1", "u3", "u2", "usedUp", "expired"}},
         }) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.sort)).arg(int(c.mode)).toStdString());
        EXPECT_EQ(watchedOrder(c.sort, c.mode), c.order);
    }
}

TEST_F(ProfileDaoTest, WatchAllKeepsItsReferenceTime) {
    // Far enough ahead for the first list to arrive before this row expires, and near enough for
    // the test to wait for it.
    const QDateTime soon = QDateTime::currentDateTimeUtc().addMSecs(800);
    exec(QStringLiteral(
             "INSERT INTO profile_entries (id, type, active, name, url, last_update, upload, "
             "download, total, expire) VALUES "
             "('soon', 'remote', 0, 'A', 'u', '2024-01-01T00:00:00.000Z', 0, 0, 10, '%1'),"
             "('later', 'remote', 0, 'B', 'u', '2024-01-01T00:00:00.000Z', 0, 0, 10, "
             "'2999-01-01T00:00:00.000Z')")
             .arg(soon.toString(Qt::ISODateWithMs)));
    auto stream = dao.watchAll(ProfilesSort::name, SortMode::ascending);
    std::vector<QStringList> lists;
    auto sub = stream->listen(
        [&](const std::vector<ProfileEntry>& rows) { lists.push_back(idsOf(rows)); });
    ASSERT_TRUE(processEventsUntil([&] { return !lists.empty(); }));
    // Neither row has expired yet, so the names "A" and "B" decide the order.
    EXPECT_EQ(lists.back(), (QStringList{"soon", "later"}));

    ASSERT_TRUE(processEventsUntil([&] { return QDateTime::currentDateTimeUtc() > soon; }));
    // Touches the rows after the expiry time has passed, which makes the running watch query
    // again. It must still rank "soon" as usable, because it measures against the time it began
    // with.
    exec("UPDATE profile_entries SET download = 1");
    ASSERT_TRUE(processEventsUntil([&] { return lists.size() >= 2; }));
    EXPECT_EQ(lists.back(), (QStringList{"soon", "later"}));
    // A new watch measures against its own time.
    EXPECT_EQ(watchedOrder(ProfilesSort::name, SortMode::ascending),
              (QStringList{"later", "soon"}));
}

TEST_F(ProfileDaoTest, ActiveAndCountStreamsSkipRepeats) {
    insert("a", "A", true);
    // The streams are created after the first row is stored, so their first values are that row
    // and a count of 1.
    auto activeStream = dao.watchActiveProfile();
    auto countStream = dao.watchProfilesCount();
    auto barrier = dao.watchAll(ProfilesSort::name, SortMode::ascending);
    std::vector<std::optional<QString>> actives;
    std::vector<qint64> counts;
    int barrierRuns = 0;
    // Records the name instead of the id, so that the rename shows up as a new value. A missing
    // active row is recorded as empty.
    auto s1 = activeStream->listen([&](const std::optional<ProfileEntry>& row) {
        actives.push_back(row ? std::optional<QString>(row->name) : std::nullopt);
    });
    auto s2 = countStream->listen([&](qint64 n) { counts.push_back(n); });
    auto s3 = barrier->listen([&](const std::vector<ProfileEntry>&) { ++barrierRuns; });
    // Every watch re-runs after each write; the barrier was made last, so
    // once it has answered the other two have too.
    auto settle = [&](int runs) {
        ASSERT_TRUE(processEventsUntil([&] { return barrierRuns >= runs; }, kDbLimitMs))
            << barrierRuns << " of " << runs << " runs";
    };
    // Waiting after each step keeps the writes apart, so no intermediate value is lost by two of
    // them being answered together. The first run is the initial answer and the four writes bring
    // the number to five.
    settle(1);

    insert("b", "B", false);  // the active row stays as it was
    settle(2);
    ProfileEntriesCompanion rename;
    rename.name = QStringLiteral("A2");
    ASSERT_TRUE(runTask(dao.edit("a", rename), kDbLimitMs));  // the count stays
    settle(3);
    // The deleted row was the active one, so "B" is promoted and becomes the next value of the
    // active stream.
    ASSERT_TRUE(runTask(dao.deleteById("a", true), kDbLimitMs));
    settle(4);
    ASSERT_TRUE(runTask(dao.deleteById("b", true), kDbLimitMs));
    settle(5);

    // Storing "B" adds no entry, since the active row did not change. The rename gives "A2", the
    // first deletion "B", and the second leaves no active row.
    EXPECT_EQ(actives,
              (std::vector<std::optional<QString>>{QStringLiteral("A"), QStringLiteral("A2"),
                                                   QStringLiteral("B"), std::nullopt}));
    // Five runs give four values, because the rename leaves the count at 2 and that repeat is not
    // delivered.
    EXPECT_EQ(counts, (std::vector<qint64>{1, 2, 1, 0}));
}

}  // namespace
}  // namespace velqor
