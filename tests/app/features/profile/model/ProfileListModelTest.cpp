#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <random>
#include <vector>

#include "features/profile/model/ProfileListModel.h"
#include "support/ModelCheck.h"

namespace velqor {
namespace {

const QDateTime kListNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
constexpr qint64 kListGiB = 1073741824;

ProfileEntity listedRemote(const QString& id, bool active = false,
                           std::optional<SubscriptionInfo> info = std::nullopt) {
    RemoteProfileEntity profile;
    profile.id = id;
    profile.active = active;
    profile.name = QStringLiteral("name ") + id;
    profile.url = QStringLiteral("https://sub.example.com/") + id;
    profile.lastUpdate = kListNow;
    profile.subInfo = std::move(info);
    return profile;
}

ProfileEntity listedLocal(const QString& id, bool active = false) {
    LocalProfileEntity profile;
    profile.id = id;
    profile.active = active;
    profile.name = QStringLiteral("name ") + id;
    profile.lastUpdate = kListNow;
    return profile;
}

// `count` profiles p0, p1, ... in that order, the one at `active` first.
std::vector<ProfileEntity> listedWithActive(int count, int active) {
    std::vector<ProfileEntity> list;
    list.push_back(listedRemote(QStringLiteral("p%1").arg(active), true));
    for (int i = 0; i < count; ++i) {
        if (i != active) {
            list.push_back(listedRemote(QStringLiteral("p%1").arg(i)));
        }
    }
    return list;
}

QStringList listedIds(const ProfileListModel& model) {
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids << model.data(model.index(row), ProfileListModel::ProfileIdRole).toString();
    }
    return ids;
}

QStringList listedIds(const std::vector<ProfileEntity>& list) {
    QStringList ids;
    for (const auto& profile : list) {
        ids << profile.id();
    }
    return ids;
}

class ProfileListModelTest : public ::testing::Test {
  protected:
    ProfileListModel model;
    testing::ModelCheck check{&model};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy moves{&model, &QAbstractItemModel::rowsMoved};
    QSignalSpy inserts{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removals{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changes{&model, &QAbstractItemModel::dataChanged};

    void clearSpies() {
        for (auto* spy : {&resets, &moves, &inserts, &removals, &changes}) {
            spy->clear();
        }
    }
};

TEST_F(ProfileListModelTest, ASelectionMovesTwoRowsAndChangesTwo) {
    model.setProfiles(listedWithActive(5000, 100));
    ASSERT_EQ(model.rowCount(), 5000);
    clearSpies();

    // p5 becomes active (to the top), p100 goes back to its place far below.
    const auto next = listedWithActive(5000, 5);
    model.setProfiles(next);

    EXPECT_EQ(listedIds(model), listedIds(next));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(removals.count(), 0);
    EXPECT_LE(moves.count(), 2);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(model.data(model.index(0), ProfileListModel::ActiveRole).toBool());
    EXPECT_FALSE(
        model.data(model.index(model.rowOf("p100")), ProfileListModel::ActiveRole).toBool());

    // The same list again reports nothing.
    clearSpies();
    model.setProfiles(next);
    EXPECT_EQ(moves.count() + changes.count() + resets.count(), 0);
}

TEST_F(ProfileListModelTest, RemovalsInsertionsAndChangesInOneStep) {
    model.setProfiles({listedRemote("a", true), listedRemote("b"), listedLocal("c"),
                       listedRemote("d"), listedRemote("e")});
    clearSpies();

    model.setProfiles(
        {listedRemote("a", true), listedLocal("c"), listedRemote("x"),
         listedRemote("d", false, SubscriptionInfo{0, 0, kListGiB, kListNow.addDays(3)}),
         listedRemote("y")});

    EXPECT_EQ(listedIds(model), (QStringList{"a", "c", "x", "d", "y"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removals.count(), 2);  // b, then e (not one run)
    EXPECT_EQ(inserts.count(), 2);
    EXPECT_EQ(changes.count(), 1);  // d's subscription
    EXPECT_TRUE(model.data(model.index(3), ProfileListModel::HasSubscriptionRole).toBool());

    // Every profile gone, then back: whole-list changes.
    model.setProfiles({});
    EXPECT_EQ(model.rowCount(), 0);
    model.setProfiles({listedRemote("a", true)});
    EXPECT_EQ(listedIds(model), (QStringList{"a"}));
}

TEST_F(ProfileListModelTest, AnotherSortOrderResets) {
    auto list = listedWithActive(300, 0);
    model.setProfiles(list);
    clearSpies();
    std::reverse(list.begin() + 1, list.end());
    model.setProfiles(list);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(listedIds(model), listedIds(list));
}

TEST_F(ProfileListModelTest, RandomEditsEndInTheGivenOrder) {
    std::mt19937 random(20241217);
    std::vector<ProfileEntity> list;
    int nextId = 0;
    for (; nextId < 40; ++nextId) {
        list.push_back(listedRemote(QStringLiteral("r%1").arg(nextId)));
    }
    model.setProfiles(list);
    for (int round = 0; round < 300; ++round) {
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const auto size = list.size();
            switch (random() % 4) {
                case 0:  // a move
                    if (size > 1) {
                        auto moved = list[random() % size];
                        list.erase(std::find(list.begin(), list.end(), moved));
                        list.insert(list.begin() + static_cast<long>(random() % size), moved);
                    }
                    break;
                case 1:  // a removal
                    if (size > 0) {
                        list.erase(list.begin() + static_cast<long>(random() % size));
                    }
                    break;
                case 2:  // an insertion
                    list.insert(list.begin() + static_cast<long>(random() % (size + 1)),
                                listedRemote(QStringLiteral("r%1").arg(nextId++)));
                    break;
                default:  // a rename
                    if (size > 0) {
                        auto& changed = list[random() % size];
                        changed = changed.withName(changed.name() + QStringLiteral("'"));
                    }
                    break;
            }
        }
        model.setProfiles(list);
        ASSERT_EQ(listedIds(model), listedIds(list)) << "round " << round;
        for (int row = 0; row < model.rowCount(); ++row) {
            ASSERT_EQ(model.data(model.index(row), ProfileListModel::NameRole).toString(),
                      list[static_cast<std::size_t>(row)].name());
        }
    }
}

TEST_F(ProfileListModelTest, RolesOfATile) {
    model.setClock([] { return kListNow; });
    model.setProfiles(
        {listedRemote("a", true,
                      SubscriptionInfo{kListGiB, kListGiB, 4 * kListGiB, kListNow.addDays(12)}),
         listedLocal("b")});
    const auto at = [&](int row, int role) { return model.data(model.index(row), role); };

    EXPECT_EQ(at(0, ProfileListModel::AccessibleNameRole).toString(),
              "Active profile name: \"name a\".");
    EXPECT_EQ(at(1, ProfileListModel::AccessibleNameRole).toString(),
              "Select \"name b\" as active profile");
    EXPECT_TRUE(at(0, ProfileListModel::RemoteRole).toBool());
    EXPECT_FALSE(at(1, ProfileListModel::RemoteRole).toBool());
    EXPECT_TRUE(at(0, ProfileListModel::HasSubscriptionRole).toBool());
    EXPECT_NEAR(at(0, ProfileListModel::RatioRole).toDouble(), 0.5, 1e-9);
    EXPECT_EQ(at(0, ProfileListModel::RemainingTextRole).toString(), "12 days remaining");
    EXPECT_FALSE(at(0, ProfileListModel::RemainingAlertRole).toBool());
    EXPECT_FALSE(at(1, ProfileListModel::HasSubscriptionRole).toBool());
    EXPECT_EQ(at(1, ProfileListModel::TrafficTextRole).toString(), "");

    // A later clock gives other texts for the same rows.
    clearSpies();
    model.setClock([] { return kListNow.addDays(13); });
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(at(0, ProfileListModel::RemainingTextRole).toString(), "Expired");
    EXPECT_TRUE(at(0, ProfileListModel::RemainingAlertRole).toBool());

    clearSpies();
    model.setUpdating("b", true);
    model.setUpdating("b", true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(at(1, ProfileListModel::UpdatingRole).toBool());
    model.setUpdating("b", false);
    EXPECT_FALSE(at(1, ProfileListModel::UpdatingRole).toBool());
}

}  // namespace
}  // namespace velqor
