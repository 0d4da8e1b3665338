/*
 * Tests which notice is shown and how a dismissal is remembered. Notices arrive by two paths: a
 * session set by hand through SessionFeed, and an hourly GET of /notice driven by a fake clock. A
 * dismissal is kept as a content hash in the plain preferences, which outlive the container, so a
 * second start plays an application restart. The shown, feed and dismiss helpers work on the
 * container that start builds, so start has to come first.
 */
#include <gtest/gtest.h>

#include "core/error/AnyError.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/notifier/AccountSessionProvider.h"
#include "features/account/notifier/NoticeProvider.h"
#include "support/AccountServiceOverride.h"
#include "support/EventLoop.h"
#include "support/FakeAccountService.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::FakeAccountService;
using testing::processEventsUntil;
using testing::runTask;

const QString kHashesKey = QStringLiteral("dismissed_notice_hashes");

// The defaults let a test vary one field at a time; the third field stays empty in every notice
// built here.
AppNotice noticeOf(QString id, QString message, QString severity = QStringLiteral("warning"),
                   QString url = QStringLiteral("https://x.example")) {
    return AppNotice{std::move(id), std::move(message), QString(), std::move(severity),
                     std::move(url)};
}

SessionState sessionWith(std::optional<AppNotice> notice) {
    SessionState session;
    session.notice = std::move(notice);
    return session;
}

// The account session, set by hand.
class SessionFeed : public AccountSessionNotifier {
  public:
    explicit SessionFeed(std::optional<SessionState> first) : first_(std::move(first)) {}

    void carry(std::optional<SessionState> session) { setData(std::move(session)); }
    void reload() { setLoading(); }
    void fail() { setError(AnyError::of(ErrorKind::other, QStringLiteral("session failed"))); }

  protected:
    // Finishes without waiting, so the session given to start is in place as soon as the
    // provider's future has run.
    QCoro::Task<std::optional<SessionState>> build() override { co_return first_; }

  private:
    std::optional<SessionState> first_;
};

class NoticeNotifierTest : public ::testing::Test {
  protected:
    // A fresh container (an application start) over the same stores.
    void start(std::optional<SessionState> first) {
        // The subscription belongs to the old container, so it is dropped first. The old container
        // is then destroyed explicitly: assignment alone would build the new one while the old
        // still lived, with both on the same stores and clock.
        subscription = Subscription();
        container.reset();
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{platform.override(), accountSessionProvider.overrideWith([first] {
                                      // Captured by value, because the factory is kept in the
                                      // container after start has returned.
                                      return std::make_unique<SessionFeed>(first);
                                  })},
            std::vector<ProviderObserver*>{}, &clock);
        // Preferences and session are both loaded before the notice is subscribed to, so a test
        // can check shown() right after start without waiting.
        runTask(container->future(preferencesStoreProvider));
        runTask(container->future(accountSessionProvider));
        subscription = container->subscribe(noticeProvider);
    }

    std::optional<AppNotice> shown() { return container->read(noticeProvider); }
    SessionFeed& feed() {
        // The cast holds because start overrides this provider with a SessionFeed.
        return static_cast<SessionFeed&>(container->notifier(accountSessionProvider));
    }
    NoticeNotifier& notices() { return container->notifier(noticeProvider); }
    platform::PreferenceValue stored(const QString& key) {
        return platform.plain->values.value(key);
    }
    // A missing key, or a value that is not a list, reads as an empty list.
    QStringList hashes() {
        const auto value = platform.plain->values.value(kHashesKey);
        const auto* list = std::get_if<QStringList>(&value);
        return list ? *list : QStringList();
    }
    void dismiss() { runTask(notices().dismiss()); }
    // Shows `notice` through a session change and dismisses it.
    void showAndDismiss(const AppNotice& notice) {
        feed().carry(sessionWith(notice));
        // A failed ASSERT leaves only this helper: the dismissal is skipped, but the calling test
        // runs on.
        ASSERT_EQ(shown(), notice);
        dismiss();
    }
    // Lets the hourly poll run and waits for its answer to arrive.
    void poll() {
        // Counted before the clock moves, so requests of earlier polls cannot satisfy the wait
        // below.
        const auto before = service.requestsTo("/notice").size();
        clock.advance(3600s);
        ASSERT_TRUE(
            processEventsUntil([&] { return service.requestsTo("/notice").size() > before; }));
        // The count only shows that the request has arrived. A condition that never holds keeps
        // events running for the whole limit, which gives the answer time to reach the notifier.
        processEventsUntil([] { return false; }, 50);
    }

    // Members are destroyed in reverse order: the subscription before the container, and the
    // container before the clock, the platform and the service it works with.
    FakeAccountService service;
    testing::AccountServiceOverride serviceOverride{service.baseAddress()};
    testing::FakePlatformRegistry platform;
    testing::FakeTimerScheduler clock;
    std::unique_ptr<ProviderContainer> container;
    Subscription subscription;
};

TEST_F(NoticeNotifierTest, LegacyDismissedIdMovesToTheHashList) {
    const auto notice = noticeOf(QStringLiteral("n1"), QStringLiteral("Hello"));
    platform.plain->values.insert(QStringLiteral("dismissed_notice_id"), QStringLiteral("n1"));
    start(sessionWith(notice));

    EXPECT_EQ(shown(), std::nullopt);
    // The notice is hidden at once through the old id, but the hash is written later, so the write
    // has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return !hashes().isEmpty(); }));
    // The store's own list, not one joined text.
    EXPECT_EQ(stored(kHashesKey), platform::PreferenceValue(QStringList{notice.contentHash()}));
    // The old key is left in the store with its value.
    EXPECT_EQ(stored(QStringLiteral("dismissed_notice_id")),
              platform::PreferenceValue(QStringLiteral("n1")));

    // Another notice under another id is not covered by the old key.
    const auto other = noticeOf(QStringLiteral("n2"), QStringLiteral("Other"));
    feed().carry(sessionWith(other));
    EXPECT_EQ(shown(), other);
}

TEST_F(NoticeNotifierTest, DismissHidesAtOnceAndSurvivesARestart) {
    const auto notice = noticeOf(QStringLiteral("n7"), QStringLiteral("Maintenance"));
    start(sessionWith(notice));
    ASSERT_EQ(shown(), notice);

    // Hidden before the write completes.
    platform.plain->failWrites = true;
    // The task starts running when dismiss is called, so the hiding can be checked while the task
    // is still held here. The failed write surfaces only when the task is run to its end.
    auto dismissal = notices().dismiss();
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_THROW(runTask(std::move(dismissal)), std::exception);
    platform.plain->failWrites = false;

    // After the failed write the same notice comes back once a session without it, and then one
    // with it, has been carried.
    feed().carry(sessionWith(std::nullopt));
    feed().carry(sessionWith(notice));
    ASSERT_EQ(shown(), notice);
    dismiss();
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_EQ(hashes(), QStringList{notice.contentHash()});
    // Nothing shown: dismiss does nothing.
    dismiss();
    EXPECT_EQ(hashes(), QStringList{notice.contentHash()});

    // The new container knows only what was stored, so a hidden notice here proves the dismissal
    // was written and not just held in memory.
    start(sessionWith(notice));
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(NoticeNotifierTest, RemembersTheLastTwentyDismissals) {
    start(std::nullopt);
    QList<AppNotice> dismissed;
    // 21 is one above the limit: Notice 1 at index 0 drops out, and indexes 1 to 20 stay, oldest
    // first.
    for (int i = 1; i <= 21; ++i) {
        dismissed << noticeOf(QStringLiteral("n%1").arg(i), QStringLiteral("Notice %1").arg(i));
        showAndDismiss(dismissed.last());
    }
    QStringList expected;
    for (int i = 1; i < 21; ++i) {
        expected << dismissed[i].contentHash();
    }
    EXPECT_EQ(hashes(), expected);

    // The first one fell out and shows again; the others stay hidden.
    feed().carry(sessionWith(dismissed[5]));
    EXPECT_EQ(shown(), std::nullopt);
    feed().carry(sessionWith(dismissed[0]));
    // Has to be on show here, since the dismissal below acts on the notice shown.
    ASSERT_EQ(shown(), dismissed[0]);

    // A hash already stored moves to the end instead of being stored twice.
    const auto first = dismissed[0].contentHash();
    const auto other = dismissed[1].contentHash();
    platform.plain->values.insert(kHashesKey, QStringList{first, other});
    // The list was replaced directly in the store. Getting {other, first} from {first, other}
    // shows that dismiss starts from the stored list and not from the twenty hashes of before.
    dismiss();
    EXPECT_EQ(hashes(), (QStringList{other, first}));
}

TEST_F(NoticeNotifierTest, WhichNoticesStayHidden) {
    const auto notice = noticeOf(QStringLiteral("n1"), QStringLiteral("Hello"));
    start(sessionWith(notice));
    dismiss();

    struct Case {
        const char* name;
        AppNotice next;
        bool shows;
    };
    // The hash depends on the message, the severity and the link but not on the id: "Hello" under
    // n9 stays hidden, while "Hello!" under n1 shows.
    const Case cases[] = {
        {"same texts, another id", noticeOf(QStringLiteral("n9"), QStringLiteral("Hello")), false},
        {"same id, changed message", noticeOf(QStringLiteral("n1"), QStringLiteral("Hello!")),
         true},
        {"changed severity", noticeOf(QStringLiteral("n1"), QStringLiteral("Hello"), "error"),
         true},
        {"changed link", noticeOf(QStringLiteral("n1"), QStringLiteral("Hello"), "warning", ""),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        feed().carry(sessionWith(c.next));
        EXPECT_EQ(shown().has_value(), c.shows);
    }
}

// No session at all says nothing about notices, so the last one stays. Only a session that is
// present and has no notice clears it.
TEST_F(NoticeNotifierTest, SessionChangesWithoutASessionKeepTheValue) {
    const auto notice = noticeOf(QStringLiteral("n1"), QStringLiteral("Hello"));
    start(std::nullopt);
    EXPECT_EQ(shown(), std::nullopt);
    feed().carry(sessionWith(notice));
    EXPECT_EQ(shown(), notice);

    feed().carry(std::nullopt);  // signed out
    EXPECT_EQ(shown(), notice);
    feed().fail();  // an error without a session
    EXPECT_EQ(shown(), notice);
    feed().carry(sessionWith(std::nullopt));  // a session without a notice
    EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(NoticeNotifierTest, HourlyPoll) {
    const auto notice = noticeOf(QStringLiteral("n1"), QStringLiteral("Hello"));
    service.answer("GET", "/notice", FakeAccountService::json(500, R"({"error":"down"})"));
    start(sessionWith(notice));

    // One millisecond short of the hour. Events still run for a while, so a request sent too early
    // would be counted.
    clock.advance(3600s - 1ms);
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(service.requestsTo("/notice").isEmpty());

    // A failing poll keeps the banner.
    clock.advance(1ms);
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsTo("/notice").size() == 1; }));
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(shown(), notice);

    // A new notice replaces it; an answer without one hides it.
    const auto later = noticeOf(QStringLiteral("n2"), QStringLiteral("Later"), "info", "");
    // This answer carries no link, which is why the expected notice has an empty one instead of
    // the helper's default.
    service.answer("GET", "/notice",
                   FakeAccountService::json(
                       200, R"({"notice":{"id":"n2","message":"Later","severity":"info"}})"));
    poll();
    EXPECT_EQ(shown(), later);
    service.answer("GET", "/notice", FakeAccountService::json(200, R"({"notice":null})"));
    poll();
    EXPECT_EQ(shown(), std::nullopt);
    // One failed poll and two answered ones: an error does not stop the hourly timer, and each
    // hour brings a single request.
    EXPECT_EQ(service.requestsTo("/notice").size(), 3);
}

}  // namespace
}  // namespace velqor
