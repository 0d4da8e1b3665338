/*
 * Checks how the sort mode of the proxies list is read from the preferences, changed and stored.
 * The fixtures differ only in the value they store before the holder is first read, since that
 * first read decides the starting mode.
 */
#include <gtest/gtest.h>

#include "app/features/proxy/notifier/ProxyHoldersFixture.h"
#include "features/proxy/notifier/ProxiesSortNotifierProvider.h"

namespace velqor {
namespace {

using testing::runTask;

class ProxiesSortNotifierTest : public testing::ProxyHoldersFixture {
  protected:
    // The value must be in place before SetUp() asks for the preferences store, and the
    // constructor runs earlier than that.
    explicit ProxiesSortNotifierTest(std::optional<QString> stored = std::nullopt) {
        if (stored) {
            platform.plain->values.insert(QStringLiteral("proxies_sort_mode"), *stored);
        }
    }
};

// "fastest" is the name of no mode.
class UnreadableSortTest : public ProxiesSortNotifierTest {
  protected:
    UnreadableSortTest() : ProxiesSortNotifierTest(QStringLiteral("fastest")) {}
};

class StoredSortTest : public ProxiesSortNotifierTest {
  protected:
    StoredSortTest() : ProxiesSortNotifierTest(QStringLiteral("usage")) {}
};

TEST_F(ProxiesSortNotifierTest, DefaultsToDelayAndStoresTheChoiceByName) {
    EXPECT_EQ(container.read(proxiesSortNotifierProvider), ProxiesSort::delay);
    EXPECT_EQ(messages(QStringLiteral("ProxiesSortNotifier"), LoggerLevel::info),
              QStringList{QStringLiteral("sort proxies by: [delay]")});

    auto& notifier = container.notifier(proxiesSortNotifierProvider);
    EXPECT_TRUE(runTask(notifier.update(ProxiesSort::unsorted)));
    EXPECT_EQ(container.read(proxiesSortNotifierProvider), ProxiesSort::unsorted);
    EXPECT_EQ(platform.plain->values.value(QStringLiteral("proxies_sort_mode")),
              platform::PreferenceValue(QStringLiteral("unsorted")));

    // This call isn't awaited, so its work is left to settle() before the result is read.
    notifier.updateByIndex(1);
    settle();
    EXPECT_EQ(notifier.sortName(), QStringLiteral("name"));
    // Valid indexes run from 0 to 3. Any other is ignored, and the mode stays at 1.
    notifier.updateByIndex(7);  // no such mode
    EXPECT_EQ(notifier.sortIndex(), 1);
}

TEST_F(UnreadableSortTest, AnUnknownStoredNameReadsAsDelay) {
    EXPECT_EQ(container.read(proxiesSortNotifierProvider), ProxiesSort::delay);
}

// usage is not the default, so seeing it proves that the stored name was read.
TEST_F(StoredSortTest, AStoredNameIsReadBack) {
    EXPECT_EQ(container.read(proxiesSortNotifierProvider), ProxiesSort::usage);
}

}  // namespace
}  // namespace velqor
