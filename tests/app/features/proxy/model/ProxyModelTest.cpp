/*
 * Checks the proxy model layer from failure texts up to the Qt list model. Short Item rows become
 * protobuf groups through groupOf(). The sorter tests reorder such a group in place and compare
 * the tags that tagsOf() reads back, while the list model tests hand a copy to the model and look
 * at its roles and signals. The order of the rows matters throughout, since sorting, row updates
 * and resets are all judged by it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "core/localization/Translations.h"
#include "core/model/ErrorPresenter.h"
#include "core/model/Failures.h"
#include "features/proxy/model/OutboundGroupSorter.h"
#include "features/proxy/model/ProxiesSort.h"
#include "features/proxy/model/ProxyFailure.h"
#include "features/proxy/widget/OutboundListModel.h"
#include "support/ErrorValues.h"
#include "support/ModelCheck.h"

namespace velqor {
namespace {

// Rows are written positionally, so the member order is part of the test tables: {"up12", 0,
// false, 12, 0} means 12 uploaded and nothing downloaded. The defaults let {"u1"} stand for an
// untested outbound that is no group and has no traffic.
struct Item {
    std::string tag;
    int delay = 0;
    bool isGroup = false;
    qint64 upload = 0;
    qint64 download = 0;
};

// Keeps the order of the items and fixes the group tag to "select". The choice is written to the
// group alone; the items' own isselected flags stay unset.
tvcore::OutboundGroup groupOf(const std::vector<Item>& items, const std::string& selected = {}) {
    tvcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected(selected);
    for (const auto& item : items) {
        auto* info = group.add_items();
        info->set_tag(item.tag);
        info->set_tagdisplay(item.tag);
        info->set_urltestdelay(item.delay);
        info->set_isgroup(item.isGroup);
        info->set_upload(item.upload);
        info->set_download(item.download);
    }
    return group;
}

// Reduces a group to its order, so a failed comparison prints plain tags instead of whole
// messages.
std::vector<std::string> tagsOf(const tvcore::OutboundGroup& group) {
    std::vector<std::string> tags;
    for (const auto& item : group.items()) {
        tags.push_back(item.tag());
    }
    return tags;
}

TEST(ProxyFailure, TextFormsMarkersAndPresentation) {
    const Translations en;
    const ProxyFailure notRunning = ServiceNotRunning{};
    EXPECT_EQ(notRunning.toString(), QStringLiteral("ProxyFailure.serviceNotRunning()"));
    EXPECT_EQ(notRunning.marker(), FailureMarker::expected);
    EXPECT_EQ(notRunning.present(en),
              (PresentedError{QStringLiteral("Service is not running"), std::nullopt}));

    // The error's text "kaput" belongs to the text form only. The presented message stays general
    // and must not carry it.
    const ProxyFailure unexpected = ProxyUnexpectedFailure{
        {.error = testing::errorWithText(QStringLiteral("kaput")), .stackTrace = std::nullopt}};
    EXPECT_EQ(unexpected.toString(),
              QStringLiteral("ProxyFailure.unexpected(error: kaput, stackTrace: null)"));
    EXPECT_EQ(unexpected.marker(), FailureMarker::unexpected);
    EXPECT_EQ(unexpected.present(en),
              (PresentedError{QStringLiteral("Unexpected error"), std::nullopt}));
    // Kept as an error value (holder states), it still presents as itself.
    EXPECT_EQ(ErrorPresenter::presentShortError(en, Failures::toAnyError(notRunning)),
              QStringLiteral("Service is not running"));
}

TEST(ProxiesSort, NamesLabelsAndTextForms) {
    const Translations en;
    const std::vector<std::pair<ProxiesSort, const char*>> labels{
        {ProxiesSort::unsorted, "Default"},
        {ProxiesSort::name, "Alphabetically"},
        {ProxiesSort::delay, "By delay"},
        {ProxiesSort::usage, "By usage"},
    };
    int index = 0;
    for (const auto& [sort, label] : labels) {
        // The numeric values have to run from 0 in this order, because a mode can also be chosen
        // by index: updateByIndex(1) must mean name.
        EXPECT_EQ(static_cast<int>(sort), index++);
        EXPECT_EQ(present(sort, en), QString::fromUtf8(label));
        EXPECT_EQ(enumFromName<ProxiesSort>(enumName(sort)), sort);
    }
    EXPECT_EQ(toText(ProxiesSort::usage), QStringLiteral("ProxiesSort.usage"));
    // Names are matched with their case, so "Delay" finds nothing although "delay" is a mode.
    EXPECT_EQ(enumFromName<ProxiesSort>(QStringLiteral("Delay")), std::nullopt);
}

struct SortCase {
    const char* name;
    ProxiesSort sort;
    std::vector<Item> items;
    std::vector<std::string> expected;
};

// Groups lead in the delay and name orders, whatever their own delay or name. In the usage order,
// 5 up and 10 down make 15 and beat 12 up alone.
TEST(OutboundGroupSorter, OrdersByTheSortRules) {
    // The UTF-16 case separates two plausible orders. A supplementary character starts with a
    // surrogate between D800 and DBFF, which is below FF21, so it comes first. Comparing the UTF-8
    // bytes would turn this round, as F0 is above EF.
    const std::vector<SortCase> cases{
        {"delay: groups first, tested by delay, untested last",
         ProxiesSort::delay,
         {{"300", 300}, {"untested", 0}, {"120", 120}, {"group", 0, true}},
         {"group", "120", "300", "untested"}},
        {"delay: untested keep their order",
         ProxiesSort::delay,
         {{"u1"}, {"fast", 5}, {"u2"}, {"u3"}, {"slow", 9}},
         {"fast", "slow", "u1", "u2", "u3"}},
        {"delay: a slow group still comes before a fast outbound",
         ProxiesSort::delay,
         {{"fast", 10}, {"group", 900, true}},
         {"group", "fast"}},
        {"usage: sum of upload and download, most used first",
         ProxiesSort::usage,
         {{"up12", 0, false, 12, 0}, {"up5down10", 0, false, 5, 10}, {"idle"}},
         {"up5down10", "up12", "idle"}},
        {"usage: 64-bit sums",
         ProxiesSort::usage,
         {{"small", 0, false, 1, 0}, {"huge", 0, false, 5'000'000'000LL, 5'000'000'000LL}},
         {"huge", "small"}},
        {"name: code-unit order, upper case before lower case",
         ProxiesSort::name,
         {{"b"}, {"B"}, {"a"}, {"Z"}},
         {"B", "Z", "a", "b"}},
        {"name: groups first", ProxiesSort::name, {{"a"}, {"z", 0, true}}, {"z", "a"}},
        {"name: UTF-16 order puts a supplementary character before U+FF21",
         ProxiesSort::name,
         {{"\xEF\xBC\xA1"}, {"\xF0\x9F\x98\x80"}},
         {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1"}},
        {"unsorted: exactly the core's order",
         ProxiesSort::unsorted,
         {{"300", 300}, {"0"}, {"group", 0, true}, {"120", 120}},
         {"300", "0", "group", "120"}},
    };
    for (const auto& c : cases) {
        auto group = groupOf(c.items);
        OutboundGroupSorter::sort(group, c.sort);
        EXPECT_EQ(tagsOf(group), c.expected) << c.name;
    }
}

// Sorting by delay moves b (20) behind a (10). The whole message has to move with it, including
// the nested ipinfo that only b has, not just the fields the sorter compares.
TEST(OutboundGroupSorter, KeepsEveryFieldOfTheMovedOutbounds) {
    auto group = groupOf({{"b", 20, false, 1, 2}, {"a", 10, false, 3, 4}});
    group.mutable_items(0)->mutable_ipinfo()->set_country_code("de");
    OutboundGroupSorter::sort(group, ProxiesSort::delay);
    // Stops the test here if an outbound got lost, since items(1) below needs two entries.
    ASSERT_EQ(group.items_size(), 2);
    EXPECT_EQ(group.items(1).tag(), "b");
    EXPECT_EQ(group.items(1).ipinfo().country_code(), "de");
    EXPECT_EQ(group.items(1).upload(), 1);
    EXPECT_EQ(group.items(1).download(), 2);
}

class OutboundListModelTest : public ::testing::Test {
  protected:
    // Wraps a fresh copy each time, so the model never gets the same pointer twice and has to
    // compare contents to see that nothing changed.
    void show(const tvcore::OutboundGroup& group) {
        model.setGroup(std::make_shared<const tvcore::OutboundGroup>(group));
    }
    QVariant role(int row, OutboundListModel::Role role) const {
        return model.data(model.index(row), role);
    }

    OutboundListModel model;
    // Takes the address of the model, so it must be declared after it; it is then also destroyed
    // first.
    testing::ModelCheck check{&model};
};

TEST_F(OutboundListModelTest, ShowsTheGroupsOutboundsAndItsChoice) {
    // Only the group names "b" as its choice, so SelectedRole has to be worked out from the
    // group's selected tag and not from a flag on the item.
    auto group = groupOf({{"a", 120}, {"b", 0, true}}, "b");
    // The spaces around the name must come through the role untrimmed.
    group.mutable_items(1)->set_groupselectedtagdisplay(" inner ");
    group.mutable_items(0)->mutable_ipinfo()->set_country_code("de");
    show(group);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.groupTag(), QStringLiteral("select"));
    EXPECT_EQ(model.selectedTag(), QStringLiteral("b"));
    EXPECT_EQ(role(0, OutboundListModel::TagRole).toString(), QStringLiteral("a"));
    EXPECT_EQ(role(0, OutboundListModel::UrlTestDelayRole).toInt(), 120);
    EXPECT_EQ(role(0, OutboundListModel::CountryCodeRole).toString(), QStringLiteral("de"));
    EXPECT_FALSE(role(0, OutboundListModel::SelectedRole).toBool());
    EXPECT_TRUE(role(1, OutboundListModel::SelectedRole).toBool());
    EXPECT_TRUE(role(1, OutboundListModel::IsGroupRole).toBool());
    EXPECT_EQ(role(1, OutboundListModel::GroupSelectedTagDisplayRole).toString(),
              QStringLiteral(" inner "));
    EXPECT_EQ(model.roleNames().value(OutboundListModel::SelectedRole), "selected");

    // A null group is valid input: it empties the list and the group tag.
    model.setGroup(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.groupTag(), QString());
}

TEST_F(OutboundListModelTest, ARepublishedGroupRefreshesOnlyTheChangedRowsInPlace) {
    show(groupOf({{"a"}, {"b"}, {"c"}, {"d"}}, "a"));
    // The spies start after the first group is shown, so filling the empty model is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy groupChanges(&model, &OutboundListModel::groupChanged);

    // The choice moves from a to c, and d gets a delay.
    show(groupOf({{"a"}, {"b"}, {"c"}, {"d", 80}}, "c"));
    EXPECT_EQ(resets.count(), 0);
    // Rows 0 (a loses the choice), 2 (c gains it) and 3 (d's delay) change. Neighbouring rows
    // share one signal, which gives the ranges 0 to 0 and 2 to 3; the untouched row 1 keeps them
    // apart.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 0);
    EXPECT_EQ(changes[1][0].toModelIndex().row(), 2);
    EXPECT_EQ(changes[1][1].toModelIndex().row(), 3);
    EXPECT_EQ(groupChanges.count(), 1);
    EXPECT_EQ(role(3, OutboundListModel::UrlTestDelayRole).toInt(), 80);

    // The same group again: nothing to report.
    show(groupOf({{"a"}, {"b"}, {"c"}, {"d", 80}}, "c"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(groupChanges.count(), 1);
}

TEST_F(OutboundListModelTest, OtherRowsResetTheModel) {
    show(groupOf({{"a"}, {"b"}}));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &OutboundListModel::countChanged);

    // The same tags in another order are not an in-place update. The model resets, but still holds
    // two rows, so countChanged stays silent.
    show(groupOf({{"b"}, {"a"}}));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(counts.count(), 0);
    EXPECT_EQ(role(0, OutboundListModel::TagRole).toString(), QStringLiteral("b"));

    // The spies add up: this is the second reset, and the first one that changes the number of
    // rows.
    show(groupOf({{"b"}, {"a"}, {"c"}}));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
}

}  // namespace
}  // namespace velqor
