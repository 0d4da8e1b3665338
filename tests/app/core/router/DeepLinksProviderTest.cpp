/*
 * Checks that app links wait for the sign-in state before they reach the add-profile sheet. The
 * fixture publishes a scripted link service and builds the router over it; a test sends links,
 * sets the sign-in status and settles, then reads the links handed to the sheet opener. A link
 * sent while the status is loading is held: signed in releases it, signed out drops it. The last
 * test drives the gate that holds links by itself, over a plain stream.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/router/AddProfileSheetOpener.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/RouterInputs.h"
#include "core/router/SignInGatedLinks.h"
#include "core/state/Holders.h"
#include "platform/links/DeepLinkService.h"
#include "platform/plugins/PluginRegistry.h"
#include "support/EventLoop.h"
#include "support/FakeTimerScheduler.h"
#include "support/TestValueNotifier.h"

namespace velqor {
namespace {

using testing::TestValueNotifier;

const NotifierProvider<TestValueNotifier<SignInStatus>> linkTestSignIn{
    "linkTestSignIn",
    [] { return std::make_unique<TestValueNotifier<SignInStatus>>(SignInStatus::loading); }};

// A deep-link service whose links the test sends.
class ScriptedDeepLinks : public platform::DeepLinkService {
  public:
    void setLinkHandler(LinkHandler handler) override { handler_ = std::move(handler); }
    void setRaiseHandler(RaiseHandler) override {}
    void send(const QString& link) {
        // A link sent before a handler is set is lost, so the first test asserts listened() before
        // it sends.
        if (handler_) {
            handler_(link);
        }
    }
    bool listened() const { return static_cast<bool>(handler_); }

  private:
    LinkHandler handler_;
};

// The router over the real deep-link holder and a sign-in state that starts
// loading, as at every start (the first keychain read).
class DeepLinksAtStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The service has to be published before the router is first read, since building the
        // router is what leads to a handler being set on the service.
        registry.publish<platform::DeepLinkService>(service);
        router();
    }

    AppRouterNotifier& router() { return container.notifier(appRouterProvider); }
    void signIn(SignInStatus status) { container.notifier(linkTestSignIn).set(status); }
    // The event loop, then the frame after which the sheet opens.
    void settle() {
        testing::drainEvents(3);
        clock.advance();
    }

    testing::FakeTimerScheduler clock;
    std::shared_ptr<ScriptedDeepLinks> service = std::make_shared<ScriptedDeepLinks>();
    platform::PluginRegistry registry{nullptr};
    std::shared_ptr<QStringList> sheets = std::make_shared<QStringList>();
    // Is given bare pointers to the registry and the clock, so it is declared after them and
    // destroyed before them. The opener holds its own reference to the list of sheets.
    ProviderContainer container{
        {platformRegistryProvider.overrideWithValue(&registry),
         routerIsMobileProvider.overrideWith([](Ref) -> std::optional<bool> { return false; }),
         routerSignInStatusProvider.overrideWith([](Ref ref) { return ref.watch(linkTestSignIn); }),
         routerRefreshPreferencesProvider.overrideWith([](Ref) {
             return std::pair{true, 1};
         }),
         addProfileSheetOpenerProvider.overrideWithValue(
             [sheets = sheets](const QString& link) { sheets->append(link); })},
        {},
        &clock};
};

TEST_F(DeepLinksAtStartTest, ALinkBeforeTheFirstSignInValueWaitsForIt) {
    ASSERT_TRUE(service->listened());
    service->send(QStringLiteral("clash://install-config?url=http%3A%2F%2Fa.example%2Fs"));
    settle();
    EXPECT_TRUE(sheets->isEmpty()) << "not delivered while the sign-in state loads";

    signIn(SignInStatus::signedIn);
    settle();
    EXPECT_EQ(*sheets,
              QStringList{QStringLiteral("clash://install-config?url=http%3A%2F%2Fa.example%2Fs")});

    // Later links go straight through.
    service->send(QStringLiteral("sing-box://import?url=x"));
    settle();
    EXPECT_EQ(sheets->size(), 2);
    EXPECT_EQ(sheets->back(), QStringLiteral("sing-box://import?url=x"));
}

TEST_F(DeepLinksAtStartTest, AFirstValueOfSignedOutDropsTheHeldLink) {
    service->send(QStringLiteral("clash://install-config?url=x"));
    signIn(SignInStatus::signedOut);
    settle();
    EXPECT_EQ(router().location(), QStringLiteral("/login"));
    // Signing in afterwards must not bring the link back: it is neither handed to the sheet nor
    // left as the router's pending link.
    signIn(SignInStatus::signedIn);
    settle();
    EXPECT_TRUE(sheets->isEmpty()) << "taken while signed out, and dropped";
    EXPECT_TRUE(router().pendingAppLink().isEmpty());
}

TEST(SignInGatedLinks, KeepsTheNewestLinksInOrderUntilOpened) {
    auto stream = Stream<QString>::create();
    QStringList delivered;
    auto listening = stream->listen([&](const QString& link) { delivered << link; });
    SignInGatedLinks gate(stream);
    // Adds two more links than the gate holds. The oldest two, 0 and 1, are dropped, so delivery
    // starts at "2" and ends at maxHeld + 1, the last number added.
    for (int i = 0; i < SignInGatedLinks::maxHeld + 2; ++i) {
        gate.add(QString::number(i));
    }
    testing::drainEvents(2);
    EXPECT_TRUE(delivered.isEmpty());
    gate.open();
    EXPECT_TRUE(delivered.isEmpty()) << "from the event loop, not inside open()";
    testing::drainEvents(2);
    ASSERT_EQ(delivered.size(), SignInGatedLinks::maxHeld);
    EXPECT_EQ(delivered.front(), QStringLiteral("2"));
    EXPECT_EQ(delivered.back(), QString::number(SignInGatedLinks::maxHeld + 1));
    // Once the gate is open, add() passes a link on at once: the check below runs without draining
    // events, unlike the one for the held links.
    gate.add(QStringLiteral("late"));
    EXPECT_EQ(delivered.back(), QStringLiteral("late"));
}

}  // namespace
}  // namespace velqor
