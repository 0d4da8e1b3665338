/*
 * Checks the pure functions behind the per-app proxy list, with no window, database or container.
 * They turn flags into a sort priority, combine the installed applications with those flags and a
 * query into the rows to show, decide whether a change of flags calls for a new sort, and choose
 * the floating button.
 */
#include <gtest/gtest.h>

#include <vector>

#include "features/per_app_proxy/widget/PerAppProxyAppList.h"

using namespace velqor;
using List = PerAppProxyAppList;

namespace {

// Expects a computed list: it dereferences the optional, so a loading result must not be passed
// in.
QStringList names(const std::optional<QList<AppPackageInfo>>& apps) {
    QStringList out;
    for (const auto& app : *apps) {
        out << app.packageName;
    }
    return out;
}

AppPackageInfo app(const char* packageName, const char* name) {
    return {QString::fromUtf8(packageName), QString::fromUtf8(name), {}};
}

}  // namespace

// The user mark 1 wins over the others, so 3, 5 and 7 all give 1. The automatic mark alone gives
// 2, any other stored row gives 3, including 0, and a package without a row gives 4.
TEST(PerAppProxyAppListTest, PriorityOfFlags) {
    const std::vector<std::pair<std::optional<qint64>, int>> cases = {
        {1, 1}, {3, 1}, {5, 1}, {7, 1}, {4, 2}, {6, 3}, {2, 3}, {0, 3}, {std::nullopt, 4},
    };
    for (const auto& [flags, priority] : cases) {
        // The -1 only labels the case without a row in a failure message.
        SCOPED_TRACE(flags.value_or(-1));
        EXPECT_EQ(List::priority(flags), priority);
    }
}

// Equal priorities keep the lookup order, which is why user comes before autouser and none before
// none2. A query ignores case and leaves the order alone: forced stays ahead of user although its
// priority is 3 against 1.
TEST(PerAppProxyAppListTest, BlankQuerySortsByPriorityAndAQueryFiltersInLookupOrder) {
    const QList<AppPackageInfo> lookup = {app("none", "Zed"),    app("forced", "Browser Two"),
                                          app("auto", "Mail"),   app("user", "browser one"),
                                          app("none2", "Notes"), app("autouser", "Chat")};
    const AppProxyPkgs pkgs{{"forced", 6}, {"auto", 4}, {"user", 1}, {"autouser", 5}};

    for (const QString blank : {"", "   "}) {
        EXPECT_EQ(names(List::compute(true, lookup, pkgs, blank)),
                  (QStringList{"user", "autouser", "auto", "forced", "none", "none2"}));
    }
    EXPECT_EQ(names(List::compute(true, lookup, pkgs, QStringLiteral("BROWSER"))),
              (QStringList{"forced", "user"}));
    EXPECT_EQ(names(List::compute(true, lookup, pkgs, QStringLiteral("x"))), QStringList{});
}

TEST(PerAppProxyAppListTest, LoadingUntilTheMemberIsDataAndTheLookupIsDone) {
    const QList<AppPackageInfo> lookup = {app("a", "A")};
    EXPECT_FALSE(List::compute(false, lookup, {}, {}));
    EXPECT_FALSE(List::compute(true, std::nullopt, {}, {}));
    // An empty lookup is a finished result, an empty list, and must stay distinct from no value,
    // which means loading.
    ASSERT_TRUE(List::compute(true, QList<AppPackageInfo>{}, {}, {}));
    EXPECT_TRUE(List::compute(true, QList<AppPackageInfo>{}, {}, {})->isEmpty());
}

TEST(PerAppProxyAppListTest, OnlyLargerChangesResort) {
    using V = AsyncValue<AppProxyPkgs>;
    const AppProxyPkgs one{{"a", 1}};
    const AppProxyPkgs two{{"a", 1}, {"b", 1}};
    const AppProxyPkgs three{{"a", 1}, {"b", 1}, {"c", 1}};
    struct Case {
        const char* what;
        V previous;
        V next;
        bool resorts;
    };
    // A sort needs data on both sides, a next value that is not empty, and sizes at least two
    // apart. Going from one to two entries is a single tick and leaves the rows where they are;
    // going from one to three sorts again. Three to none differs by three but does not, because
    // the next value is empty.
    const std::vector<Case> cases = {
        {"a single tick", V::data(one), V::data(two), false},
        {"an import", V::data(one), V::data(three), true},
        {"a clear", V::data(three), V::data(one), true},
        {"cleared to empty", V::data(three), V::data({}), false},
        {"from loading", V::loading(), V::data(three), false},
        {"to an error", V::data(one), V::error(AnyError::of(ErrorKind::other, "x")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(List::resorts(c.previous, c.next), c.resorts);
    }
}

TEST(PerAppProxyAppListTest, FloatingButton) {
    // Scrolling to the top takes precedence over the region. Without it, cn offers the automatic
    // selection and other offers no button.
    EXPECT_EQ(List::floatingButton(true, Region::other), List::FloatingButton::scrollToTop);
    EXPECT_EQ(List::floatingButton(true, Region::ir), List::FloatingButton::scrollToTop);
    EXPECT_EQ(List::floatingButton(false, Region::other), List::FloatingButton::none);
    EXPECT_EQ(List::floatingButton(false, Region::cn), List::FloatingButton::autoSelection);
    // The limit itself is excluded: exactly 300 does not show the button.
    EXPECT_FALSE(List::showsScrollToTop(300));
    EXPECT_TRUE(List::showsScrollToTop(300.5));
}
