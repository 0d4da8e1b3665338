/*
 * Checks the holder behind the proxies page, which follows one group from the repository, sorts it
 * by the chosen mode and mirrors it into a list model. Groups and stream failures go in through
 * the fake repository; state, list model, log and uncaught errors are read back. Its actions,
 * choosing a proxy and testing delays, depend on the state at the time of the call. A change of
 * the sort mode, a restart signal or the service state makes it build again with a new
 * subscription.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/features/proxy/notifier/ProxyHoldersFixture.h"
#include "core/model/Failures.h"
#include "features/proxy/notifier/ProxiesOverviewNotifierProvider.h"
#include "features/proxy/notifier/ProxiesSortNotifierProvider.h"
#include "tavrincore/CoreRestartSignalProvider.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

class ProxiesOverviewNotifierTest : public testing::ProxyHoldersFixture {
  protected:
    // Watches the overview like the proxies page does.
    void watch() {
        page = std::make_unique<Subscription>(container.subscribe(proxiesOverviewNotifierProvider));
        settle();
    }
    ProxiesOverviewNotifier& overview() {
        return container.notifier(proxiesOverviewNotifierProvider);
    }
    AsyncValue<ProxiesOverviewNotifier::Group> state() {
        return container.read(proxiesOverviewNotifierProvider);
    }
    // Two layers may be empty: the state may have no value, and a value may hold no group. Both
    // give an empty list. The state is returned by value, so it is kept in a local while the
    // reference points into it.
    std::vector<std::string> shownTags() {
        std::vector<std::string> tags;
        const auto current = state();
        const auto& held = current.value();
        if (held && *held) {
            for (const auto& item : (*held)->items()) {
                tags.push_back(item.tag());
            }
        }
        return tags;
    }
    // Gives nullopt when the state has no error, so a comparison with a failure also proves that
    // there is one.
    std::optional<ProxyFailure> failure() {
        const auto current = state();
        const auto& error = current.error();
        return error ? Failures::fromAnyError<ProxyFailure>(*error) : std::nullopt;
    }
    void send(const tvcore::OutboundGroup& group) {
        repository->groups->add(ProxyRepository::GroupResult(group));
    }

    // Resetting this takes the page's watcher away, which is how the lifetime test leaves the
    // page.
    std::unique_ptr<Subscription> page;
};

// Without a connection the repository isn't watched at all, and asking for a test completes
// quietly instead of throwing.
TEST_F(ProxiesOverviewNotifierTest, WhileNotConnectedTheStateIsServiceNotRunning) {
    watch();
    EXPECT_TRUE(state().hasError());
    EXPECT_EQ(failure(), ProxyFailure(ServiceNotRunning{}));
    EXPECT_EQ(repository->watchProxiesCalls, 0);

    // The test button sends nothing then.
    runTask(overview().urlTest());
    EXPECT_TRUE(repository->urlTests.isEmpty());
}

TEST_F(ProxiesOverviewNotifierTest, ShowsEachGroupSortedByDelay) {
    setRunning(true);
    watch();
    EXPECT_TRUE(state().isLoading());
    EXPECT_EQ(repository->watchProxiesCalls, 1);

    auto first = group({{"300", 300}, {"untested", 0}, {"120", 120}, {"nested", 0}});
    // The fixture's group() never marks an item as a group, so it is done here. "nested" and
    // "untested" both have delay 0, and only this flag sends one to the front and the other to the
    // end.
    first.mutable_items(3)->set_isgroup(true);
    send(first);
    ASSERT_TRUE(state().isData());
    EXPECT_EQ(shownTags(), (std::vector<std::string>{"nested", "120", "300", "untested"}));
    EXPECT_EQ(overview().items()->rowCount(), 4);
    EXPECT_TRUE(overview().hasGroup());

    // A list without a group is data, not an error.
    repository->groups->add(ProxyRepository::GroupResult(std::nullopt));
    ASSERT_TRUE(state().isData());
    // The state has a value, but there is no group in it, which is not the same as loading or an
    // error.
    EXPECT_FALSE(*state().value());
    EXPECT_FALSE(overview().hasGroup());
    EXPECT_EQ(overview().items()->rowCount(), 0);
}

// An error does not end the subscription: the group sent next on the same stream replaces it with
// data.
TEST_F(ProxiesOverviewNotifierTest, AStreamFailureIsTheErrorUntilTheNextGroup) {
    setRunning(true);
    watch();
    repository->groups->add(tl::unexpected(unexpected(QStringLiteral("stream broke"))));
    EXPECT_TRUE(state().hasError());
    EXPECT_EQ(failure(), unexpected(QStringLiteral("stream broke")));
    EXPECT_EQ(messages(QStringLiteral("ProxiesOverviewNotifier"), LoggerLevel::warning),
              QStringList{QStringLiteral("error receiving proxies")});

    send(group({{"a", 1}}));
    EXPECT_TRUE(state().isData());
    EXPECT_EQ(shownTags(), std::vector<std::string>{"a"});
}

TEST_F(ProxiesOverviewNotifierTest, RebuildsOnSortRestartSignalAndServiceRunning) {
    setRunning(true);
    watch();
    // The delays rise in the order given, so the delay order leaves b, B, a as they are, and the
    // name order below has to differ.
    send(group({{"b", 1}, {"B", 2}, {"a", 3}}));
    EXPECT_EQ(shownTags(), (std::vector<std::string>{"b", "B", "a"}));

    runTask(container.notifier(proxiesSortNotifierProvider).update(ProxiesSort::name));
    settle();
    // A new sort mode doesn't reorder the group at hand; the holder subscribes again, so the test
    // has to send the group a second time.
    EXPECT_EQ(repository->watchProxiesCalls, 2);
    send(group({{"b", 1}, {"B", 2}, {"a", 3}}));
    EXPECT_EQ(shownTags(), (std::vector<std::string>{"B", "a", "b"}));
    // The mode is stored by its name, not by its number.
    EXPECT_EQ(platform.plain->values.value(QStringLiteral("proxies_sort_mode")),
              platform::PreferenceValue(QStringLiteral("name")));

    container.notifier(coreRestartSignalProvider).restart();
    settle();
    EXPECT_EQ(repository->watchProxiesCalls, 3);

    setRunning(false);
    EXPECT_EQ(failure(), ProxyFailure(ServiceNotRunning{}));
    // The old subscription is gone: a group now changes nothing.
    send(group({{"late", 1}}));
    EXPECT_TRUE(state().hasError());
}

// After the repository accepts the choice, the holder marks it in the group it already has,
// without waiting for the stream to send a new one. Both the group's selected tag and the items'
// flags have to follow.
TEST_F(ProxiesOverviewNotifierTest, ChangingTheProxyMarksTheChoiceAtOnce) {
    setRunning(true);
    watch();
    send(group({{"a", 1}, {"b", 2}}));
    // The spies start once the group is shown, so they see only what the choice itself does to the
    // list.
    QSignalSpy resets(overview().items(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(overview().items(), &QAbstractItemModel::dataChanged);

    runTask(overview().changeProxy(QStringLiteral("select"), QStringLiteral("b")));
    ASSERT_EQ(repository->selections.size(), 1u);
    EXPECT_EQ(repository->selections[0],
              std::make_pair(QStringLiteral("select"), QStringLiteral("b")));
    ASSERT_TRUE(state().isData());
    const auto& shown = **state().value();
    EXPECT_EQ(shown.selected(), "b");
    EXPECT_TRUE(shown.items(1).isselected());
    EXPECT_FALSE(shown.items(0).isselected());
    EXPECT_EQ(overview().items()->selectedTag(), QStringLiteral("b"));
    // The choice must refresh tiles in place. No outbound was selected before, so there is no old
    // tile to refresh either.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 1);  // only b's tile

    // A tag no longer in the group is still sent, and changes nothing shown.
    runTask(overview().changeProxy(QStringLiteral("select"), QStringLiteral("gone")));
    EXPECT_EQ(repository->selections.size(), 2u);
    EXPECT_EQ((*state().value())->selected(), "b");
    EXPECT_EQ(changes.count(), 1);
}

// The failure reaches an awaiting caller as an exception, and the choice is marked only on
// success, so the group still has none.
TEST_F(ProxiesOverviewNotifierTest, AFailedChoiceIsThrownAndChangesNothing) {
    setRunning(true);
    watch();
    send(group({{"a", 1}, {"b", 2}}));
    repository->selectResult = tl::unexpected(unexpected(QStringLiteral("refused")));

    EXPECT_THROW(runTask(overview().changeProxy(QStringLiteral("select"), QStringLiteral("b"))),
                 TypedFailureException<ProxyFailure>);
    EXPECT_EQ((*state().value())->selected(), "");
    EXPECT_EQ(messages(QStringLiteral("ProxiesOverviewNotifier"), LoggerLevel::warning),
              QStringList{QStringLiteral("error selecting outbound")});

    // From a view, the failure ends in the uncaught-error handler.
    overview().changeProxyFromView(QStringLiteral("select"), QStringLiteral("b"));
    settle();
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_TRUE(uncaught[0].text.startsWith(QStringLiteral("ProxyFailure.unexpected(")))
        << uncaught[0].text.toStdString();
}

// Still loading, so there is no group to choose from; the call completes without sending anything.
TEST_F(ProxiesOverviewNotifierTest, NoChoiceIsSentBeforeThereIsAValue) {
    setRunning(true);
    watch();
    runTask(overview().changeProxy(QStringLiteral("select"), QStringLiteral("a")));
    EXPECT_TRUE(repository->selections.empty());
}

TEST_F(ProxiesOverviewNotifierTest, TestsTheSelectGroupOnlyWhileShowingData) {
    setRunning(true);
    watch();
    runTask(overview().urlTest());  // loading
    EXPECT_TRUE(repository->urlTests.isEmpty());

    // The group on display is tagged "other", yet the request goes to "select": the target is
    // fixed and not taken from the state.
    send(group({{"a", 1}}, "other"));
    runTask(overview().urlTest());
    EXPECT_EQ(repository->urlTests, QStringList{QStringLiteral("select")});

    repository->urlTestResult = tl::unexpected(unexpected(QStringLiteral("no test")));
    EXPECT_THROW(runTask(overview().urlTest()), TypedFailureException<ProxyFailure>);
    EXPECT_EQ(messages(QStringLiteral("ProxiesOverviewNotifier"), LoggerLevel::error),
              QStringList{QStringLiteral("error testing group")});
    // Third request in all: one that succeeded, one that threw and this one, whose failure goes to
    // the handler.
    overview().urlTestFromView();
    settle();
    EXPECT_EQ(uncaught.size(), 1u);

    // An error state can still carry the last group, so the check must ask for data and not merely
    // for a value. The number of requests stays at 3.
    repository->groups->add(tl::unexpected(unexpected(QStringLiteral("broke"))));
    runTask(overview().urlTest());  // error (keeping the last group): nothing sent
    EXPECT_EQ(repository->urlTests.size(), 3);
}

TEST_F(ProxiesOverviewNotifierTest, LivesFifteenSecondsAfterTheLastWatcherLeaves) {
    setRunning(true);
    watch();
    send(group({{"a", 1}}));
    // The fake scheduler drives the time, so nothing waits for real. Leaving is settled before the
    // clock moves.
    page.reset();
    settle();
    scheduler.advance(14s);
    settle();
    EXPECT_TRUE(container.exists(proxiesOverviewNotifierProvider));

    // Coming back in time keeps the group.
    watch();
    EXPECT_TRUE(state().isData());
    // Leaving again starts a full new period: the 14 seconds from before don't count, and the
    // holder goes after another 15.
    page.reset();
    settle();
    scheduler.advance(15s);
    settle();
    EXPECT_FALSE(container.exists(proxiesOverviewNotifierProvider));

    // A holder built after that starts from nothing, without the old group.
    watch();
    EXPECT_TRUE(state().isLoading());
    EXPECT_FALSE(state().hasValue());
}

}  // namespace
}  // namespace velqor
