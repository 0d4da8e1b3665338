/*
 * Drives the connect button's model through taps and reported statuses. From disconnected, a tap
 * sets the pending mark, refreshes the account session and only then toggles the connection; from
 * connected, it asks for confirmation first. The fake session holds each refresh at a gate, so a
 * test can look at the button midway and continue with release(). Timeouts move only through the
 * fake scheduler, while settle() lets queued work reach the model.
 */
#include <gtest/gtest.h>

#include "app/features/connection/notifier/ConnectionTestFixture.h"
#include "core/async/Completer.h"
#include "core/router/RootNavKey.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/home/widget/ConnectionButtonModel.h"
#include "features/home/widget/DisconnectConfirmationDialogModel.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "support/FakeDialogPresenter.h"

namespace velqor::testing {
namespace {

// The active proxy with a latency set by the test.
class FakeActiveProxy : public ActiveProxyNotifier {
  public:
    void show(int delay) {
        tvcore::OutboundInfo outbound;
        outbound.set_tag("auto");
        outbound.set_urltestdelay(delay);
        setData(outbound);
    }

  protected:
    // Starts at delay 0, so a fresh connection counts as not measured until a test calls show().
    void performBuild() override { show(0); }
};

// Counts the session refreshes; each waits until the test releases it.
class FakeAccountSession : public AccountSessionLink {
  public:
    void recheckOnForeground() override {}
    QCoro::Task<bool> reverify() override {
        ++refreshes;
        // The copy stored in gates shares its state with this one, so completing that copy in
        // release() resumes this coroutine.
        Completer<void> gate;
        gates.push_back(gate);
        co_await gate.future();
        // The answer is true even when ended is set, so a refused session is visible only through
        // sessionEnded().
        co_return true;
    }
    Subscription listenErrors(std::function<void(const AnyError&)>) override { return {}; }
    bool sessionEnded() const override { return ended; }
    void release() {
        // Completing a gate can resume code that calls reverify() again and adds to gates. Looping
        // over a moved-out list keeps the iteration valid and leaves the new gate closed for the
        // next release().
        auto open = std::move(gates);
        gates.clear();
        for (auto& gate : open) {
            gate.complete();
        }
    }

    int refreshes = 0;
    // Set by a test: the refresh met a refused session (a sign-out follows).
    bool ended = false;
    std::vector<Completer<void>> gates;
};

// The confirmation is passed as a plain function, which cannot capture the fixture, so its counter
// and answer are globals that SetUp resets for each test.
int gConfirmations = 0;
bool gConfirmAnswer = false;

QCoro::Task<bool> answerConfirmation(ProviderContainer&) {
    ++gConfirmations;
    co_return gConfirmAnswer;
}

class ConnectionButtonModelTest : public ConnectionTestFixture {
  protected:
    void SetUp() override {
        auto all = overrides();
        all.push_back(activeProxyNotifierProvider.overrideWith(
            [] { return std::make_unique<FakeActiveProxy>(); }));
        all.push_back(accountSessionLinkProvider.overrideWithValue(
            std::static_pointer_cast<AccountSessionLink>(session)));
        // A container's overrides are given at construction, so the one built by the base class is
        // replaced. This comes before the base SetUp, which loads the preferences and watches the
        // toasts of whichever container it finds.
        holders = std::make_unique<ProviderContainer>(std::move(all),
                                                      std::vector<ProviderObserver*>{}, &scheduler);
        ConnectionTestFixture::SetUp();
        gConfirmations = 0;
        gConfirmAnswer = false;
        button = std::make_unique<ConnectionButtonModel>();
        button->attach(*holders, &answerConfirmation);
    }
    void TearDown() override {
        // The button is attached to the container, so it is destroyed before the base class
        // releases that container.
        button.reset();
        ConnectionTestFixture::TearDown();
    }

    FakeActiveProxy& proxy() {
        return static_cast<FakeActiveProxy&>(holders->notifier(activeProxyNotifierProvider));
    }
    void settle() {
        // The condition is never true, so the event loop runs for the whole limit. That also makes
        // it usable for checking that something did not happen.
        processEventsUntil([] { return false; }, 20);
    }

    std::shared_ptr<FakeAccountSession> session = std::make_shared<FakeAccountSession>();
    std::unique_ptr<ConnectionButtonModel> button;
};

TEST_F(ConnectionButtonModelTest, ConnectMarksPendingRefreshesTheSessionThenToggles) {
    profiles->add(profile("p1"));
    repository->report(ConnectionStatus::disconnected());
    settle();
    EXPECT_EQ(button->label(), "Tap to connect");
    EXPECT_EQ(button->image(), ConnectionButtonLook::grayLogo);

    button->tap();
    // At once, before the session refresh finishes.
    EXPECT_TRUE(button->pending());
    EXPECT_EQ(button->label(), "Connecting...");
    EXPECT_EQ(button->image(), ConnectionButtonLook::yellowLogo);
    EXPECT_FALSE(button->enabled());
    // No events have run since the tap, so the refresh must start inside tap() itself.
    EXPECT_EQ(session->refreshes, 1);
    settle();
    // With the gate still closed, even a settled event loop must not have started the connect.
    EXPECT_FALSE(repository->calls.contains("connect p1 false"));

    session->release();
    ASSERT_TRUE(
        processEventsUntil([&] { return state().value() == ConnectionStatus::connected(); }));
    EXPECT_FALSE(button->pending());
    // No latency yet: still "Connecting..." with the unmeasured colour.
    EXPECT_EQ(button->label(), "Connecting...");
    EXPECT_EQ(button->glowColor(), ConnectionButtonLook::unmeasured);
    // The new delay reaches the label without settle(), so the model follows the proxy holder
    // directly.
    proxy().show(240);
    EXPECT_EQ(button->label(), "Connected");
    EXPECT_EQ(button->image(), ConnectionButtonLook::greenLogo);
    EXPECT_TRUE(button->enabled());
}

// The service refuses the session during the refresh: the sign-out that
// follows finds nothing to stop, because the connect never starts.
TEST_F(ConnectionButtonModelTest, AConnectWhoseRefreshEndsTheSessionDoesNotConnect) {
    profiles->add(profile("p1"));
    repository->report(ConnectionStatus::disconnected());
    settle();
    button->tap();
    EXPECT_TRUE(button->pending());
    // Must be set before release(), because the model continues as soon as the refresh completes.
    session->ended = true;
    session->release();
    ASSERT_TRUE(processEventsUntil([&] { return !button->pending(); }));
    // Gives a late connect time to show up before its absence is checked.
    settle();
    EXPECT_FALSE(repository->calls.contains("connect p1 false"))
        << repository->calls.join('\n').toStdString();
    EXPECT_EQ(state().value(), ConnectionStatus::disconnected());
}

TEST_F(ConnectionButtonModelTest, PendingEndsAfter30SecondsWhenTheStateNeverMoves) {
    // No profile: the connect does nothing and the state stays disconnected.
    profiles->add(std::nullopt);
    repository->report(ConnectionStatus::disconnected());
    settle();
    button->tap();
    session->release();
    settle();
    EXPECT_TRUE(button->pending());
    // A plain disconnected status leaves the mark set.
    repository->report(ConnectionStatus::disconnected());
    settle();
    EXPECT_TRUE(button->pending());
    // The timer has run since the tap: the mark holds at 29999 ms and ends at 30000.
    scheduler.advance(std::chrono::milliseconds(29999));
    EXPECT_TRUE(button->pending());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(button->pending());
    EXPECT_EQ(button->label(), "Tap to connect");
}

// The button is disabled while pending, but its action is still connect, and tap() follows the
// action. Two taps therefore start two refreshes, and a single release() frees both gates.
TEST_F(ConnectionButtonModelTest, SecondTapWhilePendingFromDisconnectedConnectsAgain) {
    profiles->add(std::nullopt);
    repository->report(ConnectionStatus::disconnected());
    settle();
    button->tap();
    button->tap();
    EXPECT_EQ(session->refreshes, 2);
    session->release();
    settle();
}

TEST_F(ConnectionButtonModelTest, TapsWhileConnectingDisconnectingOrLoadingDoNothing) {
    // No status has been reported yet, so the first tap meets the loading state.
    settle();
    EXPECT_EQ(button->label(), "");  // loading
    EXPECT_EQ(button->glowColor(), ConnectionButtonLook::red);
    button->tap();
    for (const auto& status : {ConnectionStatus::connecting(), ConnectionStatus::disconnecting()}) {
        repository->report(status);
        settle();
        button->tap();
    }
    settle();
    // Checked once at the end, so the counts cover the taps in the loading, connecting and
    // disconnecting states.
    EXPECT_EQ(session->refreshes, 0);
    EXPECT_EQ(gConfirmations, 0);
    EXPECT_FALSE(button->pending());
    EXPECT_TRUE(repository->calls.isEmpty()) << repository->calls.join(", ").toStdString();
}

TEST_F(ConnectionButtonModelTest, DisconnectAsksFirst) {
    connectedWith(profile("p1"));
    settle();
    proxy().show(100);

    gConfirmAnswer = false;
    // Awaits the whole tap, so the question and a possible disconnect are finished before the
    // checks.
    runTask(button->tapAsync());
    EXPECT_EQ(gConfirmations, 1);
    EXPECT_FALSE(repository->calls.contains("disconnect"));
    EXPECT_EQ(state().value(), ConnectionStatus::connected());

    gConfirmAnswer = true;
    runTask(button->tapAsync());
    EXPECT_EQ(gConfirmations, 2);
    EXPECT_TRUE(repository->calls.contains("disconnect"));
    // Disconnecting needs no valid session, so neither tap refreshes it.
    EXPECT_EQ(session->refreshes, 0);
}

TEST_F(ConnectionButtonModelTest, StatusWithAFailureClearsThePendingMark) {
    profiles->add(std::nullopt);
    repository->report(ConnectionStatus::disconnected());
    settle();
    button->tap();
    session->release();
    settle();
    ASSERT_TRUE(button->pending());
    // A plain disconnected status would leave the mark until the timeout; the attached failure is
    // what ends it early.
    repository->report(ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("x")}));
    settle();
    EXPECT_FALSE(button->pending());
    EXPECT_EQ(button->label(), "Tap to connect");
    EXPECT_TRUE(button->enabled());
}

// "Disconnect?" open when the connection is lost: the question no longer
// applies and closes, answering no.
TEST_F(ConnectionButtonModelTest, ALostConnectionClosesTheDisconnectQuestion) {
    FakeDialogPresenter window;
    // The presenter must be in place before the tap, since the question is shown through it.
    holders->notifier(rootNavKeyProvider).setCurrentElement(&window);
    ConnectionButtonModel asking;
    // Attached without a confirmation function, unlike the fixture's button, so this model opens
    // the actual dialog.
    asking.attach(*holders);
    connectedWith(profile("p1"));
    settle();
    proxy().show(100);
    asking.tap();
    settle();
    auto* question = window.last<DisconnectConfirmationDialogModel>();
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(question->isFinished());

    repository->report(ConnectionStatus::disconnected(
        UnexpectedConnectionFailure::ofText(QStringLiteral("startService - v2ray exited"))));
    settle();
    EXPECT_TRUE(question->isFinished());
    EXPECT_FALSE(repository->calls.contains("disconnect"));
    EXPECT_EQ(asking.label(), "Tap to connect");
    // The presenter is a local that dies when the test body ends, while the container lives until
    // TearDown, so the pointer to it is cleared here.
    holders->notifier(rootNavKeyProvider).setCurrentElement(nullptr);
}

}  // namespace
}  // namespace velqor::testing
