/*
 * Runs the periodic refresh of remote profiles end to end and checks its downloads, toasts,
 * outcomes, log lines and stored check time. A fixture test writes the preference file, opens the
 * provider container over it, inserts profiles and then listens; with the intro done, listening
 * starts a check, so the earlier steps must come first. Profile ages, the scheduler and the
 * expected time texts share one fake clock, so time passes only when a test advances it. The
 * server records each request, which shows what a check refreshed. The last two tests call the
 * static time and due rules directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/http_client/AppHttpClient.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/profile/data/ProfileDataSourceProvider.h"
#include "features/profile/data/ProfileEntityMapper.h"
#include "features/profile/data/ProfileParser.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/profile/data/ProfileRepositoryImpl.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ForegroundProfilesUpdateNotifierProvider.h"
#include "features/settings/data/ConfigOptionRepository.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "support/DefaultOptionsProfileRepository.h"
#include "support/EventLoop.h"
#include "support/FakeSecureStore.h"
#include "support/FakeTimerScheduler.h"
#include "support/LoopbackHttpServer.h"
#include "support/PendingTask.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"
#include "support/ScriptedProfileCore.h"

namespace velqor {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::LoopbackHttpServer;
using testing::processEventsUntil;
using Reply = LoopbackHttpServer::Reply;

// Log assertions read the messages under this name, so their counts leave out lines written by
// other loggers.
const QString refreshLogger = QStringLiteral("ForegroundProfilesUpdateNotifier");

// Gives the fake clock's time as local time, because the stored check time carries no zone. The
// cast cuts to whole milliseconds, which matches the three fraction digits of the stored text, so
// the two can be compared as equal strings.
QDateTime wallTime(const testing::FakeTimerScheduler& clock) {
    return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              clock.currentTime().time_since_epoch())
                                              .count(),
                                          Qt::LocalTime);
}

// The periodic refresh over the real profile storage and subscription
// parser (downloading from a loopback server), a scripted core, a real
// preference file, and a hand-driven clock for the scheduler.
class ForegroundProfilesUpdateTest : public ::testing::Test {
  protected:
    // The request path scripts the reply, so a test picks a download's fate by the path it gives
    // to addRemote(): "/hang" leaves the request open, "/missing" fails with 404, and other paths
    // return a one-line subscription.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server.handler = [](const LoopbackHttpServer::Request& request) {
            if (request.target.startsWith("/hang")) {
                return Reply::hang();
            }
            if (request.target.startsWith("/missing")) {
                return Reply::withStatus(404);
            }
            return Reply::ok("vless://a@h:1#A\n");
        };
    }

    // The order matters: the subscription goes before the container it listens to. Both must go
    // before the members are destroyed, since `toasts` and `outcomes` are declared after them and
    // would otherwise die first, while callbacks that write to them still exist.
    void TearDown() override {
        subscription.reset();
        holders.reset();
    }

    // Writes the preference file as an earlier run left it.
    void writePreferences(bool introCompleted, std::optional<QString> lastCheck = std::nullopt) {
        // Without `lastCheck` the key is left out altogether, which the refresh reports as
        // "previous run: [null]".
        QJsonObject values{{QStringLiteral("intro_completed"), introCompleted}};
        if (lastCheck) {
            values.insert(ForegroundProfilesUpdateNotifier::lastCheckKey(), *lastCheck);
        }
        // Truncating drops the content of an older file. The file is flushed and closed when
        // `file` leaves scope, so open() reads the complete text.
        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(values).toJson());
    }

    QString preferencesPath() const { return dir.filePath(QStringLiteral("preferences.json")); }

    // The time text of the latest check as the preference file holds it.
    std::optional<QString> lastCheckInFile() const {
        // Reads the disk rather than the `preferences` object, so a match proves that the time was
        // really saved.
        QFile file(preferencesPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        // Empty or malformed JSON gives an empty object here, and a missing key an undefined
        // value, so both end as no time instead of an error. A poll that meets a half-written file
        // simply tries again.
        const auto value = QJsonDocument::fromJson(file.readAll())
                               .object()
                               .value(ForegroundProfilesUpdateNotifier::lastCheckKey());
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    }

    // Opens the holders over the preference file and the storage.
    void open() {
        // The stores are published before the container exists, so that providers which look them
        // up in the registry find them.
        preferences = std::make_shared<platform::JsonFilePreferenceStore>(preferencesPath());
        registry.publish<platform::PreferenceStore>(preferences);
        registry.publish<platform::SecureStore>(std::make_shared<testing::FakeSecureStore>());
        // The container gets the fake clock as its scheduler, which puts its timers under the
        // test's control. The directories point into the temporary folder, and the repository is
        // built by buildRepository() around the scripted core.
        holders = std::make_unique<ProviderContainer>(
            std::vector<Override>{
                platformRegistryProvider.overrideWithValue(&registry),
                appDirectoriesProvider.overrideWithValue(
                    Directories{dir.path(), QDir::tempPath(), dir.path()}),
                profileRepositoryProvider.overrideWith(
                    [this](Ref ref) { return buildRepository(std::move(ref), this); }),
            },
            std::vector<ProviderObserver*>{}, &clock);
        // Both futures are completed here, so later code in a test can use the container without
        // waiting for storage or preferences to load.
        ASSERT_TRUE(testing::runTask(holders->future(preferencesStoreProvider)));
        ASSERT_TRUE(testing::runTask(holders->future(profileRepositoryProvider)));
        // The container is the connection's context object, so the connection ends with it and the
        // lambda cannot run after holders.reset().
        QObject::connect(holders->read(inAppNotificationControllerProvider).get(),
                         &InAppNotificationController::toastRequested, holders.get(),
                         [this](const Toast& toast) { toasts << toast.message; });
    }

    // A static coroutine that takes the fixture as a parameter: parameters are kept in the
    // coroutine frame across suspensions, while the captures of a lambda coroutine live in the
    // lambda object and may be gone on resumption. The fixture must outlive the container, which
    // TearDown() ensures.
    static QCoro::Task<std::shared_ptr<ProfileRepository>> buildRepository(
        Ref ref, ForegroundProfilesUpdateTest* test) {
        co_await ref.watchFuture(appDirectoriesProvider);
        auto parser = std::make_shared<ProfileParser>(test->client, [] { return false; });
        auto repository = testing::defaultOptionsProfileRepository(
            ref.watch(profileDataSourceProvider), ref.watch(profilePathResolverProvider),
            test->core.core(), ProfileRepositoryImpl::Parser::of(parser));
        // init() returns a callable, and calling that gives the task, hence the two pairs of
        // parentheses. EXPECT is used because the ASSERT macros contain a plain `return`, which a
        // coroutine does not allow.
        const auto ready = co_await repository->init()();
        EXPECT_TRUE(ready);
        co_return repository;
    }

    // Stores a remote profile at the server's `path`, last updated `age` ago
    // (by the test's clock), refreshed every `interval` (none: auto update
    // disabled).
    QString addRemote(const QString& name, const QString& path, minutes age,
                      std::optional<seconds> interval, bool active = false) {
        // Inserts straight into the data source, so adding a profile sends no request and
        // `server.requests` holds only what checks download.
        RemoteProfileEntity profile;
        profile.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        profile.active = active;
        profile.name = name;
        profile.url = server.url(path).toString();
        // The age is counted back from the fake clock: hours(2) becomes 7200 seconds before its
        // present time. Advancing the clock later makes the profile older by the same amount.
        profile.lastUpdate = wallTime(clock).addSecs(-seconds(age).count());
        // A profile without options has no interval, so it is refreshed only by a forced check.
        if (interval) {
            profile.options = ProfileOptions{*interval};
        }
        profile.populatedHeaders = PopulatedHeaders::object();
        EXPECT_TRUE(testing::runTask(holders->read(profileDataSourceProvider)
                                         ->insert(ProfileEntityMapper::toInsertEntry(profile))));
        return profile.id;
    }

    // A local profile has no address to download from. It is stored beside the remote ones to show
    // that even a forced check passes over it.
    void addLocal(const QString& name, minutes age) {
        LocalProfileEntity profile;
        profile.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        profile.name = name;
        profile.lastUpdate = wallTime(clock).addSecs(-seconds(age).count());
        profile.populatedHeaders = PopulatedHeaders::object();
        EXPECT_TRUE(testing::runTask(holders->read(profileDataSourceProvider)
                                         ->insert(ProfileEntityMapper::toInsertEntry(profile))));
    }

    // Listens as the root view does.
    void listen() {
        // Listening builds the notifier. Loading and error states are dropped, so `outcomes` holds
        // one entry per reported profile, in the order they were refreshed.
        subscription = std::make_unique<Subscription>(
            holders->listen(foregroundProfilesUpdateNotifierProvider,
                            [this](const auto&, const AsyncValue<ProfileUpdateOutcome>& next) {
                                if (next.isData()) {
                                    outcomes.push_back(*next.value());
                                }
                            }));
    }

    ForegroundProfilesUpdateNotifier& notifier() {
        return holders->notifier(foregroundProfilesUpdateNotifierProvider);
    }

    // True once the latest check has written its time (the clock's now).
    bool waitForCheckAtNow(int timeoutMs = 5000) {
        // The expected text is fixed before the wait, which works because the fake clock stands
        // still while events are processed. If the file already holds this very time, the wait
        // succeeds at once, so the clock must have moved since the previous check.
        const QString expected = ForegroundProfilesUpdateNotifier::formatCheckTime(wallTime(clock));
        return processEventsUntil([&] { return lastCheckInFile() == expected; }, timeoutMs);
    }

    // Moves the clock in one-minute steps up to `total`, letting each check
    // that starts finish before the next step.
    void advanceBy(minutes total) {
        // Small steps keep each check at its own minute: one large jump would leave several timers
        // due at the same final time. A new "cycle [" line reveals that a check began, and its
        // time must reach the file before the clock moves on. A failed ASSERT leaves only this
        // helper, not the calling test.
        for (minutes step(0); step < total; ++step) {
            const auto before = server.requests.size();
            const auto checks = cycleCount();
            clock.advance(minutes(1));
            testing::drainEvents(1);
            if (cycleCount() != checks) {
                ASSERT_TRUE(waitForCheckAtNow()) << "check at minute " << step.count() + 1;
            }
            // Only steps that caused a download are noted, once each however many profiles were
            // refreshed. A check at minute 15 that sends two requests adds a single 15.
            if (server.requests.size() != before) {
                refreshedAt.push_back(std::chrono::duration_cast<minutes>(clock.now()));
            }
        }
    }

    // Checks are counted by their log lines because a check that finds nothing due sends no
    // request.
    int cycleCount() const {
        return log.messages(refreshLogger).filter(QStringLiteral("cycle [")).size();
    }

    // Paths are in order of arrival, so comparing the list also checks the order in which profiles
    // were refreshed.
    QStringList targets() const {
        QStringList paths;
        for (const auto& request : server.requests) {
            paths << QString::fromUtf8(request.target);
        }
        return paths;
    }

    QTemporaryDir dir;
    testing::ScopedLogRecorder log;
    // Declared before `holders`, which keeps a pointer to it, so it is destroyed later. The same
    // holds for `registry`.
    testing::FakeTimerScheduler clock;
    LoopbackHttpServer server;
    std::shared_ptr<AppHttpClient> client = std::make_shared<AppHttpClient>(
        seconds(15), QStringLiteral("Velqor/1.0.0 (linux) like ClashMeta v2ray sing-box"));
    testing::ScriptedProfileCore core;
    platform::PluginRegistry registry{nullptr};
    std::shared_ptr<platform::JsonFilePreferenceStore> preferences;
    std::unique_ptr<ProviderContainer> holders;
    std::unique_ptr<Subscription> subscription;
    QStringList toasts;
    std::vector<ProfileUpdateOutcome> outcomes;
    // Minutes on the fake clock, filled by advanceBy() alone; the check that listen() starts is
    // not in it.
    std::vector<minutes> refreshedAt;
};

// With no stored time nothing can make the check too soon, and a profile two hours old with a
// one-hour interval is due. The previous run is logged as null because it is read before this
// check stores its own time.
TEST_F(ForegroundProfilesUpdateTest, FirstCheckAfterTheIntroRunsAtOnceAndStoresItsTime) {
    writePreferences(true);
    open();
    addRemote(QStringLiteral("Due"), QStringLiteral("/due"), hours(2), hours(1));
    listen();

    ASSERT_TRUE(waitForCheckAtNow());
    EXPECT_EQ(targets(), QStringList{QStringLiteral("/due")});
    EXPECT_EQ(toasts, QStringList{QStringLiteral("\"Due\" updated successfully")});
    EXPECT_EQ(outcomes, (std::vector<ProfileUpdateOutcome>{{QStringLiteral("Due"), true}}));
    const auto messages = log.messages(refreshLogger);
    EXPECT_TRUE(messages.contains(QStringLiteral("intro done, starting")))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("cycle [0]")));
    EXPECT_TRUE(messages.contains(QStringLiteral("running, previous run: [null]")));
}

// The scheduler starts a check at once after a restart, so it is the stored time that holds back
// the downloads here.
TEST_F(ForegroundProfilesUpdateTest, RestartWithinTheLimitIsTooSoonAndRewritesTheTime) {
    // The previous run's check ended five minutes ago.
    const QString previous =
        ForegroundProfilesUpdateNotifier::formatCheckTime(wallTime(clock).addSecs(-5 * 60));
    writePreferences(true, previous);
    open();
    addRemote(QStringLiteral("Due"), QStringLiteral("/due"), hours(2), hours(1));
    listen();

    ASSERT_TRUE(waitForCheckAtNow());
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(
        log.messages(refreshLogger).filter(QStringLiteral("too soon! previous run: [")).size() == 1)
        << log.messages(refreshLogger).join('\n').toStdString();
    // The skipped check still stores its time, so the next one is measured from now and not from
    // the earlier run.
    EXPECT_NE(lastCheckInFile(), previous);

    // The next check, about 15 minutes later, refreshes.
    advanceBy(minutes(16));
    // Sixteen steps go one minute past the check at 15, which is 15 minutes after the rewritten
    // time and no longer too soon.
    EXPECT_EQ(targets(), QStringList{QStringLiteral("/due")});
    EXPECT_EQ(refreshedAt, std::vector<minutes>{minutes(15)});
}

TEST_F(ForegroundProfilesUpdateTest, IntervalIsHonouredAndDisabledAutoUpdateWaitsForAForce) {
    writePreferences(true);
    open();
    // Twelve-hour interval, last updated eleven hours (and a minute) ago: due
    // in an hour.
    addRemote(QStringLiteral("Twelve"), QStringLiteral("/twelve"), hours(11) + minutes(1),
              hours(12));
    // Auto update disabled, last updated long ago.
    addRemote(QStringLiteral("Manual"), QStringLiteral("/manual"), hours(500), std::nullopt);
    // An interval of zero is always due.
    addRemote(QStringLiteral("Zero"), QStringLiteral("/zero"), hours(0), seconds(0));
    addLocal(QStringLiteral("Pasted"), hours(500));
    listen();

    ASSERT_TRUE(waitForCheckAtNow());
    EXPECT_EQ(targets(), QStringList{QStringLiteral("/zero")});
    // The two skipped profiles are "Twelve" and "Manual". "Pasted" is not counted, since a local
    // profile is left out without a skip message.
    EXPECT_EQ(log.messages(refreshLogger).filter(QStringLiteral("skipping profile [")).size(), 2);

    // Checks at 15, 30 and 45 minutes skip "Twelve"; the one at one hour
    // refreshes it.
    server.requests.clear();
    // "Twelve" starts 661 minutes old and is due at 720. The check at minute 45 sees 706 and skips
    // it, the one at minute 60 sees 721 and refreshes it. The spare minute keeps the result from
    // resting on exact equality.
    advanceBy(minutes(61));
    EXPECT_EQ(targets().filter(QStringLiteral("/twelve")).size(), 1);
    EXPECT_EQ(targets().filter(QStringLiteral("/manual")).size(), 0);
    // "Zero" took the interval of its refreshed download (none), so only
    // "Twelve" is refreshed, at one hour.
    EXPECT_EQ(refreshedAt, std::vector<minutes>{minutes(60)});

    // A forced check refreshes every remote profile, never the local one.
    server.requests.clear();
    toasts.clear();
    // The forced check comes at minute 66, between the regular ones at 60 and 75, so its downloads
    // cannot be those of a scheduled check.
    advanceBy(minutes(5));
    testing::PendingTask<void> forced(notifier().trigger());
    ASSERT_TRUE(forced.wait());
    QStringList forcedTargets = targets();
    // Sorted because this test is about which profiles are refreshed, not about their order.
    forcedTargets.sort();
    EXPECT_EQ(forcedTargets, (QStringList{QStringLiteral("/manual"), QStringLiteral("/twelve"),
                                          QStringLiteral("/zero")}));
    EXPECT_EQ(toasts.size(), 3);
    EXPECT_FALSE(toasts.join(' ').contains(QStringLiteral("Pasted")));
    EXPECT_TRUE(log.messages(refreshLogger)
                    .filter(QStringLiteral("[FORCED] running, previous run: ["))
                    .size() == 1);
    EXPECT_EQ(lastCheckInFile(),
              ForegroundProfilesUpdateNotifier::formatCheckTime(wallTime(clock)));
}

TEST_F(ForegroundProfilesUpdateTest, TriggerDuringARecentRunIsIgnoredAndForcesTheNextCheck) {
    writePreferences(true);
    open();
    // Fresh, with a long interval, first in the list (active): refreshed only
    // when forced.
    addRemote(QStringLiteral("Fresh"), QStringLiteral("/fresh"), hours(0), hours(24), true);
    // Always due, but its download never ends: the first check keeps running.
    addRemote(QStringLiteral("Slow"), QStringLiteral("/hang"), hours(1), seconds(0));
    listen();
    // Waits for the request and not for a stored time, because a run that hangs never gets to
    // store one. The single request also shows that "Fresh" was passed over.
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 1; }));

    clock.advance(minutes(2));
    // Two minutes into the run it still counts as active, so the trigger completes without
    // starting another one. Its force is remembered for the next check.
    testing::PendingTask<void> ignored(notifier().trigger());
    EXPECT_TRUE(ignored.done());
    testing::drainEvents(2);
    EXPECT_EQ(targets(), QStringList{QStringLiteral("/hang")});

    // After five minutes the run is abandoned and the next check starts at
    // once, forced by the earlier trigger.
    clock.advance(minutes(3));
    // The advances of two and three minutes add up to the five after which a run is given up. Only
    // the presence of "/fresh" is tested, since the new run goes on to request "/hang" again.
    ASSERT_TRUE(processEventsUntil([&] { return targets().contains(QStringLiteral("/fresh")); }));
    // The previous run is still null: the abandoned check stored no time.
    EXPECT_EQ(log.messages(refreshLogger)
                  .filter(QStringLiteral("[FORCED] running, previous run: [null]"))
                  .size(),
              1)
        << log.messages(refreshLogger).join('\n').toStdString();
}

TEST_F(ForegroundProfilesUpdateTest, FailedProfileGivesItsErrorToastAndTheNextOneGoesOn) {
    writePreferences(true);
    open();
    // The active profile comes first in the list.
    addRemote(QStringLiteral("Broken"), QStringLiteral("/missing"), hours(5), hours(1), true);
    addRemote(QStringLiteral("Works"), QStringLiteral("/works"), hours(5), hours(1));
    listen();

    ASSERT_TRUE(waitForCheckAtNow());
    EXPECT_EQ(targets(), (QStringList{QStringLiteral("/missing"), QStringLiteral("/works")}));
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("Failed to update \"Broken\""),
                                   QStringLiteral("\"Works\" updated successfully")}));
    // A failed download is reported as an outcome with false, so it arrives as data and does not
    // put the notifier in an error state.
    EXPECT_EQ(outcomes, (std::vector<ProfileUpdateOutcome>{{QStringLiteral("Broken"), false},
                                                           {QStringLiteral("Works"), true}}));
    // The state keeps just the latest outcome, so the earlier failure of "Broken" is no longer
    // visible in it.
    const auto state = holders->read(foregroundProfilesUpdateNotifierProvider);
    ASSERT_TRUE(state.isData());
    EXPECT_EQ(*state.value(), (ProfileUpdateOutcome{QStringLiteral("Works"), true}));
}

TEST_F(ForegroundProfilesUpdateTest, BeforeTheIntroOnlyATriggerRunsAndTheIntroStartsTheScheduler) {
    writePreferences(false);
    open();
    addRemote(QStringLiteral("Due"), QStringLiteral("/due"), hours(2), hours(1));
    listen();
    EXPECT_TRUE(log.messages(refreshLogger).contains(QStringLiteral("intro in process, skipping")));

    // An hour would hold several regular checks, so no request and no stored time show that the
    // scheduler is not running.
    advanceBy(minutes(60));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(lastCheckInFile(), std::nullopt);
    EXPECT_TRUE(holders->read(foregroundProfilesUpdateNotifierProvider).isLoading());

    // A trigger needs no running scheduler, and like a regular check it stores its time, which the
    // check after the intro then finds.
    testing::PendingTask<void> forced(notifier().trigger());
    ASSERT_TRUE(forced.wait());
    EXPECT_EQ(targets(), QStringList{QStringLiteral("/due")});
    EXPECT_EQ(lastCheckInFile(),
              ForegroundProfilesUpdateNotifier::formatCheckTime(wallTime(clock)));

    // The intro ends: the holder is rebuilt and its scheduler checks at once,
    // too soon after the forced check.
    clock.advance(minutes(1));
    testing::runTask(holders->notifier(Preferences::introCompleted).update(true));
    // The minute that passed since the forced check gives this one a different time text, so the
    // wait cannot succeed on the value already in the file.
    ASSERT_TRUE(waitForCheckAtNow());
    EXPECT_TRUE(log.messages(refreshLogger).contains(QStringLiteral("intro done, starting")));
    EXPECT_EQ(log.messages(refreshLogger).filter(QStringLiteral("too soon!")).size(), 1);
    // The one request is that of the forced check; the scheduler's first check downloaded nothing.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST(ForegroundProfilesUpdateCheckTime, ReadsWithOrWithoutFractionAndNothingElse) {
    const QDateTime base(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    struct Case {
        const char* text;
        // No value means that the text must be refused.
        std::optional<QDateTime> expected;
    };
    // Digits beyond milliseconds are cut, so .250123 reads as 250 ms, while .5 means 500 ms.
    // Missing seconds count as zero, which is 7 seconds before `base`. A zone or offset is
    // refused, since the text stands for local time, and so are impossible dates and hours.
    for (const auto& c : {
             Case{"2026-03-04T05:06:07", base},
             Case{"2026-03-04T05:06:07.250", base.addMSecs(250)},
             Case{"2026-03-04T05:06:07.250123", base.addMSecs(250)},
             Case{"2026-03-04T05:06:07.5", base.addMSecs(500)},
             Case{"2026-03-04 05:06:07.000", base},
             Case{"2026-03-04T05:06", base.addSecs(-7)},
             Case{"2026-03-04T05:06:07Z", std::nullopt},
             Case{"2026-03-04T05:06:07+02:00", std::nullopt},
             Case{"2026-02-30T05:06:07", std::nullopt},
             Case{"2026-03-04T25:06:07", std::nullopt},
             Case{"yesterday", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(ForegroundProfilesUpdateNotifier::parseCheckTime(QString::fromUtf8(c.text)),
                  c.expected)
            << c.text;
    }
    // 42 ms must be written as .042: without the leading zero, .42 would read back as 420 ms.
    const QDateTime written = base.addMSecs(42);
    EXPECT_EQ(ForegroundProfilesUpdateNotifier::formatCheckTime(written),
              QStringLiteral("2026-03-04T05:06:07.042"));
    EXPECT_EQ(ForegroundProfilesUpdateNotifier::parseCheckTime(
                  ForegroundProfilesUpdateNotifier::formatCheckTime(written)),
              written);
}

// Which remote profiles a check refreshes: a profile is due exactly at its
// interval, not a millisecond before.
TEST(ForegroundProfilesUpdateDue, AtTheIntervalAndNotBefore) {
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), Qt::LocalTime);
    // 12 × 3600 × 1000 milliseconds.
    constexpr qint64 twelveHoursMs = 43200000;
    struct Case {
        const char* what;
        std::optional<seconds> interval;  // none: auto update disabled
        std::optional<qint64> ageMs;      // none: never updated (invalid time)
        bool forced;
        bool due;
    };
    // The pairs around each limit differ by 1 ms, so rounding ages to whole seconds would show:
    // 999 ms is not yet one second. Force overrides both a limit not yet reached and a missing
    // interval. An interval of zero is due even at age 0, whereas no interval is not due even
    // after 1800000000 ms, or 500 hours.
    for (const auto& c : {
             Case{"exactly the interval", hours(12), twelveHoursMs, false, true},
             Case{"1 ms before the interval", hours(12), twelveHoursMs - 1, false, false},
             Case{"1 ms past the interval", hours(12), twelveHoursMs + 1, false, true},
             Case{"eleven hours of twelve", hours(12), 39600000, false, false},
             Case{"1 ms before, forced", hours(12), twelveHoursMs - 1, true, true},
             Case{"a one-second interval, exactly", seconds(1), 1000, false, true},
             Case{"a one-second interval, 1 ms before", seconds(1), 999, false, false},
             Case{"interval zero, just updated", seconds(0), 0, false, true},
             Case{"auto update disabled, long ago", std::nullopt, 1800000000, false, false},
             Case{"auto update disabled, forced", std::nullopt, 0, true, true},
             Case{"no valid last update", hours(12), std::nullopt, false, false},
         }) {
        RemoteProfileEntity profile;
        // A default QDateTime is invalid, so there is no age to compare; without force such a
        // profile is not due, although it has an interval.
        profile.lastUpdate = c.ageMs ? now.addMSecs(-*c.ageMs) : QDateTime();
        if (c.interval) {
            profile.options = ProfileOptions{*c.interval};
        }
        // `now` is passed in, so the result depends on neither a clock nor the fixture.
        EXPECT_EQ(ForegroundProfilesUpdateNotifier::isDue(profile, c.forced, now), c.due) << c.what;
    }
}

}  // namespace
}  // namespace velqor
