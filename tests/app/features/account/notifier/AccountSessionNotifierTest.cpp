/*
 * Drives the account session notifier inside a real provider container whose sign-in state,
 * account service, stored profiles and timers are all under the test's control. A test fills the
 * shared Script, calls start() to build the container and run the first provisioning, then changes
 * the script, the sign-in state or the time and reads the counters, the call list and the
 * provider's value. Two clocks are separate: advance() fires timers, while Script::now is the wall
 * time the notifier reads. Work runs on the event loop, so each step settles before its effects
 * are checked.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <utility>

#include "core/async/Completer.h"
#include "core/error/AnyErrorException.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/data/AccountProvisioningProvider.h"
#include "features/account/notifier/AccountSessionProvider.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/PendingTask.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::PendingTask;
using testing::processEventsUntil;
using testing::runTask;

const QString kSessionLogger = QStringLiteral("AccountSessionNotifier");

// The sign-in state, set by hand.
class SignInFeed : public AuthNotifier {
  public:
    explicit SignInFeed(bool signedIn) : signedIn_(signedIn) {}
    // Publishes a new state without touching signedIn_, which is only the answer build() gives.
    // Listeners see this as a change of an already built provider.
    void set(bool signedIn) {
        setData(signedIn ? AccountAuth::signedInAs(QStringLiteral("u@example.com"))
                         : AccountAuth::signedOut());
    }

  protected:
    QCoro::Task<AccountAuth> build() override {
        co_return signedIn_ ? AccountAuth::signedInAs(QStringLiteral("u@example.com"))
                            : AccountAuth::signedOut();
    }

  private:
    bool signedIn_;
};

// The service and the stored profiles, scripted. A session start answers
// `answer` (or throws `failure`), or, when `hold` is set, waits until the
// test releases it.
struct Script {
    // Read when a start is answered, not when it begins, so a test may fill it in while a start is
    // held.
    std::optional<SessionState> answer;
    QString failure = QStringLiteral("Could not start session");
    bool hold = false;
    // Filled while a held start waits. There is room for one, so a second held start before
    // release() would replace the first.
    std::optional<Completer<SessionState>> held;
    int starts = 0;
    // Stands for the profile store. The order matters because the first id is what
    // scriptedIdByUrl() reports.
    QStringList ids;  // newest first
    QStringList calls;
    QStringList refusePrune;
    qint64 now = 1'800'000'000'000;

    // Needs a waiting start, since held is dereferenced unchecked. The completer is moved out and
    // the slot emptied before it completes, so that a start which follows from the completion can
    // put its own completer there without it being wiped.
    void release() {
        auto held = std::move(*this->held);
        this->held.reset();
        if (answer) {
            held.complete(*answer);
        } else {
            held.completeError(std::make_exception_ptr(
                AnyErrorException(AnyError::of(ErrorKind::other, failure))));
        }
    }
};

// The shared pointer is taken by value so that the coroutine keeps the script alive across its
// wait, even if the fixture has moved on to a new one. The start is counted before the hold, so
// starts also includes those not yet answered.
QCoro::Task<SessionState> scriptedStart(std::shared_ptr<Script> script) {
    ++script->starts;
    if (script->hold) {
        script->held.emplace();
        co_return co_await script->held->future();
    }
    if (!script->answer) {
        throw AnyErrorException(AnyError::of(ErrorKind::other, script->failure));
    }
    // The script's values are returned as const: QCoro's `return_value`
    // moves from a non-const lvalue, which would empty the script itself.
    co_return *std::as_const(*script).answer;
}

// Records the call first, then imitates its effect on the id list. A refused call is therefore
// still in calls.
QCoro::Task<Result<void, ProfileFailure>> scriptedCall(std::shared_ptr<Script> script,
                                                       QString call) {
    script->calls << call;
    if (call.startsWith(QStringLiteral("add ")) || call.startsWith(QStringLiteral("upsert "))) {
        // The id is numbered by the position of the call: an upsert or add that comes first yields
        // "p1". It goes to the front to keep the newest-first order.
        script->ids.prepend(QStringLiteral("p%1").arg(script->calls.size()));
    }
    if (call.startsWith(QStringLiteral("delete "))) {
        // Seven characters is the length of "delete ", leaving the id.
        const auto id = call.mid(7);
        if (script->refusePrune.contains(id)) {
            co_return tl::unexpected(ProfileFailure(ProfileUnexpectedFailure{}));
        }
        script->ids.removeAll(id);
    }
    co_return Result<void, ProfileFailure>{};
}

// Ignores the address and gives the newest id, which right after an upsert is the one that upsert
// added. That is how "active p1" comes to be expected.
QCoro::Task<std::optional<QString>> scriptedIdByUrl(std::shared_ptr<Script> script, QString) {
    if (script->ids.isEmpty()) {
        co_return std::nullopt;
    }
    co_return std::as_const(*script).ids.first();
}

QCoro::Task<QStringList> scriptedIds(std::shared_ptr<Script> script) {
    co_return std::as_const(*script).ids;
}

// Each function captures the script itself, not the fixture's member, so giving the fixture a new
// script has no effect until start() is called again. The time is read at each call, which lets a
// test move it later.
std::shared_ptr<AccountProvisioning> scripted(std::shared_ptr<Script> script) {
    auto calls = std::make_shared<AccountProvisioning>();
    calls->startSession = [script] { return scriptedStart(script); };
    calls->upsertRemote = [script](QString url) { return scriptedCall(script, "upsert " + url); };
    calls->setAsActive = [script](QString id) { return scriptedCall(script, "active " + id); };
    calls->addLocal = [script](QString text) { return scriptedCall(script, "add " + text); };
    calls->removeProfile = [script](QString id) { return scriptedCall(script, "delete " + id); };
    calls->profileIdByUrl = [script](QString url) { return scriptedIdByUrl(script, url); };
    calls->profileIdsNewestFirst = [script] { return scriptedIds(script); };
    calls->nowMs = [script] { return script->now; };
    return calls;
}

SessionState withSubscription(QString url) {
    SessionState session;
    session.subUrl = std::move(url);
    return session;
}

class AccountSessionNotifierTest : public ::testing::Test {
  protected:
    void start(bool signedIn) {
        // The subscription belongs to the old container and must go before it.
        subscription = Subscription();
        container.reset();
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{platform.override(),
                                  authNotifierProvider.overrideWith([signedIn] {
                                      return std::make_unique<SignInFeed>(signedIn);
                                  }),
                                  accountProvisioningProvider.overrideWithValue(scripted(script))},
            std::vector<ProviderObserver*>{}, &clock);
        // Preferences and the sign-in state are ready before the session provider is first read,
        // so its first build does not depend on how those two loads interleave with it.
        runTask(container->future(preferencesStoreProvider));
        runTask(container->future(authNotifierProvider));
        // Subscribing builds the provider and keeps it listened to, so later sign-in changes
        // rebuild it without another read.
        subscription = container->subscribe(accountSessionProvider);
        settle();
    }
    void settle() {
        // The condition never holds, so the loop runs for its full limit and gives pending
        // continuations time to finish. This suits checks that something did not happen, where
        // there is nothing to wait for.
        processEventsUntil([] { return false; }, 20);
    }
    void signIn(bool signedIn) {
        // The cast is valid only because start() overrides this provider with a SignInFeed.
        static_cast<SignInFeed&>(container->notifier(authNotifierProvider)).set(signedIn);
        settle();
    }
    AccountSessionNotifier& session() { return container->notifier(accountSessionProvider); }
    AsyncValue<std::optional<SessionState>> value() {
        return container->read(accountSessionProvider);
    }
    QStringList retryLines() {
        return log.messages(kSessionLogger).filter(QStringLiteral("retrying"));
    }
    void advance(std::chrono::milliseconds by) {
        // Fires the timers that fall due, then lets the work they started run. It leaves
        // Script::now alone.
        clock.advance(by);
        settle();
    }

    // Members are destroyed in reverse order, so the subscription goes first, then the container,
    // and only then the clock and platform that the container was given. Keep the last two members
    // after the others.
    testing::ScopedLogRecorder log;
    testing::FakePlatformRegistry platform;
    testing::FakeTimerScheduler clock;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<ProviderContainer> container;
    Subscription subscription;
};

TEST_F(AccountSessionNotifierTest, FailingServiceIsRetriedFiveTimesThenLeftAlone) {
    start(true);
    EXPECT_TRUE(value().hasError());
    EXPECT_EQ(script->starts, 1);
    int expectedStarts = 1;
    // Each delay is checked on both sides: nothing 1 ms early, one more start exactly on time.
    // With the first start, the five retries make six.
    for (const int seconds : {2, 4, 8, 16, 32}) {
        advance(std::chrono::seconds(seconds) - 1ms);
        EXPECT_EQ(script->starts, expectedStarts) << seconds;
        advance(1ms);
        EXPECT_EQ(script->starts, ++expectedStarts) << seconds;
    }
    // An hour passes without a seventh start, and no timer is left pending.
    advance(1h);
    EXPECT_EQ(script->starts, 6);
    EXPECT_EQ(retryLines(), (QStringList{
                                "session provision failed; retrying in 2s (attempt 1/5)",
                                "session provision failed; retrying in 4s (attempt 2/5)",
                                "session provision failed; retrying in 8s (attempt 3/5)",
                                "session provision failed; retrying in 16s (attempt 4/5)",
                                "session provision failed; retrying in 32s (attempt 5/5)",
                            }));
    EXPECT_TRUE(value().hasError());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(AccountSessionNotifierTest, SignOutDuringProvisioningLeavesNoRetryBehind) {
    script->hold = true;
    start(true);
    ASSERT_TRUE(script->held);
    signIn(false);
    script->release();  // the late answer: a failure
    settle();
    // The outer optional says the provider has a value, the inner one that this value is "no
    // session". A plain nullopt here would mean the provider has no value at all.
    EXPECT_EQ(value().value(),
              std::optional<std::optional<SessionState>>(std::in_place, std::nullopt));
    EXPECT_TRUE(retryLines().isEmpty());
    EXPECT_EQ(session().retryAttempts(), 0);

    // The next sign-in's first failure waits 2 s.
    script->hold = false;
    // The held start was the first; this sign-in makes the second, and its retry after 2 s the
    // third.
    signIn(true);
    EXPECT_EQ(retryLines(), QStringList{"session provision failed; retrying in 2s (attempt 1/5)"});
    EXPECT_EQ(script->starts, 2);
    advance(2s);
    EXPECT_EQ(script->starts, 3);
}

TEST_F(AccountSessionNotifierTest, SignOutWhileWaitingCancelsTheRetry) {
    start(true);
    ASSERT_EQ(session().retryAttempts(), 1);
    // The first retry fails too and raises the count to 2, so a sign-out that merely stopped the
    // timer without resetting the count would be noticed below.
    advance(2s);
    ASSERT_EQ(session().retryAttempts(), 2);
    signIn(false);
    EXPECT_EQ(session().retryAttempts(), 0);
    advance(1h);
    EXPECT_EQ(script->starts, 2);
    signIn(true);
    EXPECT_EQ(retryLines().last(), "session provision failed; retrying in 2s (attempt 1/5)");
}

// Each row gives the stored ids beforehand and the exact calls expected. A subscription is
// upserted, looked up and made active; a share link is only added. Afterwards the ids other than
// the new one are deleted one by one: {a, b} becomes {p1, a, b} and ends as {p1}. A refused delete
// leaves its id behind and does not stop the next. An answer with neither address fails before any
// call, so the old profile stays.
TEST_F(AccountSessionNotifierTest, ProvisioningInstallsTheOneProfile) {
    struct Case {
        const char* name;
        SessionState answer;
        QStringList stored;
        QStringList refusePrune;
        QStringList calls;
        QStringList left;
        QString failure;  // empty: succeeds
    };
    SessionState vless;
    vless.vless = QStringLiteral("vless://id@host:443");
    const Case cases[] = {
        {"subscription",
         withSubscription("https://sub.example/u"),
         {"a", "b"},
         {},
         {"upsert https://sub.example/u", "active p1", "delete a", "delete b"},
         {"p1"},
         ""},
        {"share link", vless, {"a"}, {}, {"add vless://id@host:443", "delete a"}, {"p1"}, ""},
        {"a prune that fails is passed by",
         vless,
         {"a", "b"},
         {"a"},
         {"add vless://id@host:443", "delete a", "delete b"},
         {"p1", "a"},
         ""},
        {"neither",
         SessionState{},
         {"a"},
         {},
         {},
         {"a"},
         "Worker returned neither sub_url nor vless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script per row restarts the call numbering, so the new profile is "p1" in each row
        // that installs one. It has to be complete before start(), which provisions at once.
        script = std::make_shared<Script>();
        script->answer = c.answer;
        script->ids = c.stored;
        script->refusePrune = c.refusePrune;
        testing::ScopedLogRecorder caseLog;
        start(true);
        EXPECT_EQ(script->calls, c.calls);
        EXPECT_EQ(script->ids, c.left);
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(value().hasValue() && !value().hasError());
            EXPECT_EQ(*value().value(), c.answer);
        } else {
            ASSERT_TRUE(value().hasError());
            EXPECT_TRUE(value().error()->text.contains(c.failure))
                << value().error()->text.toStdString();
        }
        for (const auto& id : c.refusePrune) {
            EXPECT_TRUE(caseLog.find(kSessionLogger, "failed to prune stale profile " + id));
        }
    }
}

TEST_F(AccountSessionNotifierTest, SettingsAreCopiedAndUnchangedListsNotWritten) {
    auto answer = withSubscription("https://sub.example/u");
    answer.config.fakeDnsDefault = false;
    answer.smartProxyDomains = QStringList{"a.example", "b.example"};
    answer.testSites.sites = QStringList{"https://t.example/a"};
    answer.testSites.ipCheckUrl = QStringLiteral("https://ip.example/check");
    script->answer = answer;
    start(true);
    EXPECT_EQ(container->read(ConfigOptions::vpnMode), VpnMode::smart);
    EXPECT_FALSE(container->read(ConfigOptions::enableFakeDns));
    EXPECT_EQ(container->read(ConfigOptions::serverSmartProxyDomains), answer.smartProxyDomains);
    EXPECT_EQ(container->read(ConfigOptions::serverTestSites), answer.testSites.sites);
    EXPECT_EQ(container->read(ConfigOptions::serverIpCheckUrl), answer.testSites.ipCheckUrl);
    // Values equal to the defaults are not written.
    EXPECT_FALSE(platform.plain->values.contains("server-blocked-domains"));
    EXPECT_FALSE(platform.plain->values.contains("server-blocked-platforms"));
    EXPECT_FALSE(platform.plain->values.contains("server-ios-review-mode"));

    // Again with the same answer: the lists are left alone.
    QSignalSpy domains(&container->notifier(ConfigOptions::serverSmartProxyDomains),
                       &NotifierBase::stateChanged);
    ASSERT_TRUE(runTask(session().reverify()));
    signIn(false);
    // The third start: one from start(), one from the re-verification and this one. Signing out
    // makes none.
    signIn(true);
    EXPECT_EQ(script->starts, 3);
    EXPECT_EQ(domains.count(), 0);
}

// Shows that starts are serialized. The hold stays on throughout, so the first release ends only
// the provisioning, and the waiting re-verification then parks a start of its own that needs a
// second release.
TEST_F(AccountSessionNotifierTest, OneProvisioningAndOneReverificationAtATime) {
    script->hold = true;
    start(true);
    ASSERT_EQ(script->starts, 1);
    // A re-verification waits for the running provisioning; a second one
    // answers true at once.
    PendingTask<bool> first(session().reverify());
    PendingTask<bool> second(session().reverify());
    ASSERT_TRUE(second.wait());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(script->starts, 1);

    // Set while the start is already held; release() picks it up.
    script->answer = withSubscription("https://sub.example/u");
    script->release();  // the provisioning
    ASSERT_TRUE(processEventsUntil([&] { return script->held.has_value(); }));
    EXPECT_EQ(script->starts, 2);  // the re-verification's own start
    script->release();
    EXPECT_TRUE(first.get());
    EXPECT_EQ(script->starts, 2);
    EXPECT_FALSE(value().hasError());
}

TEST_F(AccountSessionNotifierTest, BuildAndRetryShareOneProvisioning) {
    start(true);
    ASSERT_EQ(session().retryAttempts(), 1);
    script->hold = true;
    script->answer = withSubscription("https://sub.example/u");
    advance(2s);  // the retry starts a provisioning ...
    ASSERT_EQ(script->starts, 2);
    container->invalidate(accountSessionProvider);  // ... which a rebuild shares
    settle();
    EXPECT_EQ(script->starts, 2);
    script->release();
    settle();
    // A single upsert shows that the shared provisioning also installs its profile once, though
    // both the retry and the rebuild wait for it.
    EXPECT_EQ(script->calls.filter("upsert").size(), 1);
    EXPECT_EQ(*value().value(), script->answer);
    EXPECT_EQ(session().retryAttempts(), 0);
}

TEST_F(AccountSessionNotifierTest, ForegroundRechecksAtMostEveryThirtySeconds) {
    script->answer = withSubscription("https://sub.example/u");
    start(true);
    ASSERT_EQ(script->starts, 1);
    struct Step {
        qint64 afterMs;
        int starts;
    };
    // The waits add up. The first recheck runs at once, since the start-up provisioning does not
    // count against the limit. At 10 s nothing happens, and at 30 s the next one runs, so a
    // skipped recheck does not push the window back. After that 29999 ms is too early and 1 ms
    // more is enough.
    const Step steps[] = {{0, 2}, {10000, 2}, {20000, 3}, {29999, 3}, {1, 4}};
    for (const auto& step : steps) {
        script->now += step.afterMs;
        runTask(session().recheckOnForeground());
        EXPECT_EQ(script->starts, step.starts) << step.afterMs;
    }
    signIn(false);
    // Twice the limit has passed, so only being signed out can hold this recheck back.
    script->now += 60000;
    runTask(session().recheckOnForeground());
    EXPECT_EQ(script->starts, 4);
}

TEST_F(AccountSessionNotifierTest, ReverifyAnswersFalseOnFailureAndKeepsTheValue) {
    script->answer = withSubscription("https://sub.example/u");
    start(true);
    const auto before = value();
    // Without an answer the next start throws. A failed re-verification is reported by its result
    // and the log only; the session from before remains the provider's value.
    script->answer.reset();
    EXPECT_FALSE(runTask(session().reverify()));
    EXPECT_EQ(value().value(), before.value());
    EXPECT_TRUE(log.find(kSessionLogger, "session re-verification failed"));
}

}  // namespace
}  // namespace velqor
