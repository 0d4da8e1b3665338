/*
 * Runs the profile holders for the active profile, the list, its sort order and updates over real
 * storage in a temporary directory, with a scripted core and parser and a fake connection. add()
 * stores a profile through the repository and waits until the active-profile holder shows it; the
 * tests then act through the notifiers and look at the values that come back, the toasts, the
 * alerts and the log. Row deletions and connection calls go to one shared list, which makes their
 * order comparable. Tests change parser, core and connection to script what the next operation
 * meets.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/model/Failures.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/profile/notifier/HasAnyProfileProvider.h"
#include "features/profile/notifier/ProfilesNotifierProvider.h"
#include "features/profile/notifier/ProfilesSortNotifier.h"
#include "features/profile/notifier/UpdateProfileNotifierProvider.h"
#include "support/DefaultOptionsProfileRepository.h"
#include "support/EventLoop.h"
#include "support/FakeClipboard.h"
#include "support/FakeConnectionRepository.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/ForwardingProfileDataSource.h"
#include "support/LogAndToastRecorder.h"
#include "support/RunTask.h"
#include "support/ScriptedProfileCore.h"
#include "support/ScriptedProfileParser.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// The profile storage, telling `calls` when a row is deleted.
class DeletionReportingStorage : public testing::ForwardingProfileDataSource {
  public:
    // The list is borrowed and has to outlive this storage. The fixture passes the one of its fake
    // connection, so deletions and disconnects land in a single sequence.
    DeletionReportingStorage(std::shared_ptr<ProfileDataSource> inner, QStringList* calls)
        : ForwardingProfileDataSource(std::move(inner)), calls_(calls) {}

    // Writes the entry before the row is deleted, whether or not the deletion then succeeds.
    QCoro::Task<tl::expected<void, DbError>> deleteById(QString id, bool wasActive) override {
        *calls_ << QStringLiteral("delete row ") + id;
        return inner_->deleteById(std::move(id), wasActive);
    }

  private:
    QStringList* calls_;
};

// Keeps the profile each reconnect was given.
class ReconnectRecordingRepository : public testing::FakeConnectionRepository {
  public:
    // Keeps a copy first, since the entity is moved into the base call that supplies the result.
    DeferredResult<void, ConnectionFailure> reconnect(ProfileEntity profile,
                                                      bool disableMemoryLimit) override {
        reconnected.push_back(profile);
        return FakeConnectionRepository::reconnect(std::move(profile), disableMemoryLimit);
    }
    std::vector<ProfileEntity> reconnected;
};

// The profile holders over the real storage in a private directory, a
// scripted core and parser, and a fake connection repository.
class ProfileHoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        platform.registry.publish<platform::Clipboard>(clipboard);
        holders = std::make_unique<ProviderContainer>(overrides(), std::vector<ProviderObserver*>{},
                                                      &scheduler);
        // Waiting for the preferences store and the repository here lets the tests start with both
        // loaded, and a failure to build either shows up in SetUp.
        ASSERT_TRUE(runTask(holders->future(preferencesStoreProvider)));
        ASSERT_TRUE(runTask(holders->future(profileRepositoryProvider)));
        recorded.watchToasts(*holders);
    }

    void TearDown() override {
        // Ends the subscriptions while the container they belong to still exists.
        subscriptions.clear();
        holders.reset();
    }

    std::vector<Override> overrides() {
        return {
            platform.override(),
            appDirectoriesProvider.overrideWithValue(
                Directories{dir.path(), QDir::tempPath(), dir.path()}),
            profileRepositoryProvider.overrideWith(
                [this](Ref ref) { return buildRepository(std::move(ref), this); }),
            connectionRepositoryProvider.overrideWithValue(connection),
            dialogNotifierProvider.overrideWith(
                [] { return std::make_unique<testing::FakeDialogNotifier>(); }),
        };
    }

    // A static coroutine with the fixture as a parameter: parameters are kept in the coroutine
    // frame across co_await, while the captures of a lambda coroutine would end with the lambda
    // object.
    static QCoro::Task<std::shared_ptr<ProfileRepository>> buildRepository(
        Ref ref, ProfileHoldersTest* test) {
        co_await ref.watchFuture(appDirectoriesProvider);
        auto storage = std::make_shared<DeletionReportingStorage>(
            ref.watch(profileDataSourceProvider), &test->connection->calls);
        auto repository = testing::defaultOptionsProfileRepository(
            storage, ref.watch(profilePathResolverProvider), test->core.core(),
            test->parser.parser());
        // init() returns a deferred operation, and the second pair of parentheses starts it. A
        // failure is thrown, so the provider ends in an error instead of handing out a repository
        // that was not initialised.
        const auto ready = co_await repository->init()();
        if (!ready) {
            Failures::throwFailure(ready.error());
        }
        co_return repository;
    }

    std::shared_ptr<ProfileRepository> repository() {
        return runTask(holders->future(profileRepositoryProvider));
    }
    // Adds a subscription (or a pasted profile) and waits until it is active.
    QString add(const QString& url = {}) {
        const auto done = url.isEmpty()
                              ? runTask(repository()->addLocal(QStringLiteral("vless://a@b:1"))())
                              : runTask(repository()->upsertRemote(url)());
        EXPECT_TRUE(done);
        // Recognises the new profile by its name, so a test has to give parser.name a fresh value
        // before each further add(); with the old name the wait would end at once on the profile
        // that was active before. The outer optional is empty without a loaded value, the inner
        // one without an active profile.
        EXPECT_TRUE(processEventsUntil([&] {
            const auto active = holders->read(activeProfileProvider).value();
            return active && *active && (*active)->name() == parser.name;
        }));
        return activeId();
    }
    // Gives an empty string both while no value is loaded and when no profile is active.
    QString activeId() {
        const auto active = holders->read(activeProfileProvider).value();
        return active && *active ? (*active)->id() : QString();
    }
    // To be called with an active profile loaded, as both optionals are dereferenced directly.
    ProfileEntity activeProfile() { return **holders->read(activeProfileProvider).value(); }

    // The subscription is kept in the fixture so that the holder lives through the test. The
    // reported status reaches it through the event loop, hence the wait.
    void connect() {
        subscriptions.push_back(holders->subscribe(connectionNotifierProvider));
        connection->report(ConnectionStatus::connected());
        ASSERT_TRUE(processEventsUntil(
            [&] { return holders->notifier(connectionNotifierProvider).isConnected(); }));
    }
    testing::FakeDialogNotifier& dialogs() {
        return static_cast<testing::FakeDialogNotifier&>(holders->notifier(dialogNotifierProvider));
    }
    QStringList lines(const QString& logger) const { return recorded.lines(logger); }

    // Records the log and the toasts; declared first, it outlives the holders.
    testing::LogAndToastRecorder recorded;
    QTemporaryDir dir;
    testing::FakePlatformRegistry platform;
    std::shared_ptr<testing::FakeClipboard> clipboard = std::make_shared<testing::FakeClipboard>();
    testing::FakeTimerScheduler scheduler;
    testing::ScriptedProfileCore core;
    testing::ScriptedProfileParser parser;
    std::shared_ptr<ReconnectRecordingRepository> connection =
        std::make_shared<ReconnectRecordingRepository>();
    std::unique_ptr<ProviderContainer> holders;
    std::vector<Subscription> subscriptions;
};

// Tests append a digit for further subscriptions: "2" turns token=1 into token=12, a different
// link and so a separate profile.
const QString kHolderLink = QStringLiteral("https://sub.example.com/s?token=1");

// What the two kept-alive watchers hand on, step by step.
TEST_F(ProfileHoldersTest, ActiveAndAnyProfileHandOnOnlyChanges) {
    std::vector<QString> active;
    std::vector<bool> any;
    subscriptions.push_back(holders->listen(
        activeProfileProvider,
        [&active](const auto&, const AsyncValue<std::optional<ProfileEntity>>& next) {
            // Loading and error states are passed over, so the two vectors hold data values alone.
            if (next.isData()) {
                active.push_back(*next.value() ? (**next.value()).id() : QStringLiteral("none"));
            }
        },
        true));
    subscriptions.push_back(holders->listen(
        hasAnyProfileProvider,
        [&any](const auto&, const AsyncValue<bool>& next) {
            if (next.isData()) {
                any.push_back(*next.value());
            }
        },
        true));
    ASSERT_TRUE(processEventsUntil([&] { return !active.empty() && !any.empty(); }));
    EXPECT_EQ(active, std::vector<QString>{"none"});
    EXPECT_EQ(any, std::vector<bool>{false});

    const QString first = add(kHolderLink);
    parser.name = QStringLiteral("second");
    const QString second = add();
    ASSERT_TRUE(runTask(repository()->setAsActive(first)()));
    // Four values: none, the first profile added, the second added, the first chosen again.
    // Waiting for at least four and comparing exactly afterwards also catches a value handed on
    // twice.
    ASSERT_TRUE(processEventsUntil([&] { return active.size() >= 4; }));
    // Let any straggling value arrive before counting.
    runTask(repository()->getById(first)());
    EXPECT_EQ(active, (std::vector<QString>{"none", first, second, first}));
    // One change from false to true: the second add and the switch back leave the answer as it
    // was, so nothing more is handed on.
    EXPECT_EQ(any, (std::vector<bool>{false, true}));
    EXPECT_TRUE(lines("ActiveProfile").contains("watching active profile"));
}

// Adds b, a and c in that order, so c is both the newest and the active profile and stays in front
// in the three orders below.
TEST_F(ProfileHoldersTest, TheListFollowsTheSortOrder) {
    parser.name = QStringLiteral("b");
    add(kHolderLink);
    parser.name = QStringLiteral("a");
    add(kHolderLink + "2");
    parser.name = QStringLiteral("c");
    add(kHolderLink + "3");
    subscriptions.push_back(holders->subscribe(profilesNotifierProvider));
    // Gives an empty list while nothing is loaded, so the waits below can call it at any time.
    const auto names = [&] {
        QStringList out;
        for (const auto& profile : holders->read(profilesNotifierProvider)
                                       .value()
                                       .value_or(std::vector<ProfileEntity>{})) {
            out << profile.name();
        }
        return out;
    };
    // Active first, then by last update, newest first.
    ASSERT_TRUE(processEventsUntil([&] { return names().size() == 3; }));
    EXPECT_EQ(names(), QStringList({"c", "a", "b"}));
    holders->notifier(profilesSortNotifierProvider).changeSort(ProfilesSort::name);
    // Changing the sort keeps the mode, so names run downwards, b before a. Toggling then puts a
    // before b, which is the same list as at the start; that is why c, b, a is awaited in between.
    ASSERT_TRUE(processEventsUntil([&] { return names() == QStringList({"c", "b", "a"}); }));
    holders->notifier(profilesSortNotifierProvider).toggleMode();
    ASSERT_TRUE(processEventsUntil([&] { return names() == QStringList({"c", "a", "b"}); }));
}

// The active profile is disconnected before its row goes; another profile
// leaves the connection alone.
TEST_F(ProfileHoldersTest, DeletingTheActiveProfileDisconnectsFirst) {
    const QString other = add(kHolderLink);
    parser.name = QStringLiteral("second");
    const QString active = add();
    connect();
    auto& list = holders->notifier(profilesNotifierProvider);
    const auto stored = runTask(repository()->getById(other)());
    runTask(list.deleteProfile(**stored));
    EXPECT_FALSE(connection->calls.contains("disconnect"));
    EXPECT_EQ(connection->calls.last(), "delete row " + other);

    runTask(list.deleteProfile(activeProfile()));
    // A missing entry gives -1. Without the check on the next line, -1 + 1 would point at index 0,
    // and a deletion at the head of the list would pass although no disconnect had happened.
    const auto from = connection->calls.indexOf("disconnect");
    ASSERT_GE(from, 0);
    EXPECT_EQ(connection->calls.indexOf("delete row " + active), from + 1);
    EXPECT_EQ(recorded.toasts,
              QStringList({"Profile deleted successfully", "Profile deleted successfully"}));
    EXPECT_TRUE(
        lines("ProfilesNotifier").contains("successfully deleted profile, was active? [true]"));
}

TEST_F(ProfileHoldersTest, SelectingAndExportingGoThroughTheRepository) {
    const QString first = add(kHolderLink);
    parser.name = QStringLiteral("second");
    add();
    auto& list = holders->notifier(profilesNotifierProvider);
    runTask(list.selectActiveProfile(first));
    ASSERT_TRUE(processEventsUntil([&] { return activeId() == first; }));
    EXPECT_TRUE(lines("ProfilesNotifier").contains("changing active profile to: [" + first + "]"));

    runTask(list.exportConfigToClipboard(activeProfile()));
    EXPECT_EQ(clipboard->content, core.generated);
    EXPECT_EQ(recorded.toasts.last(), "Added to clipboard successfully");

    // A generation that fails leaves exportConfigToClipboard() as an exception for the caller,
    // besides the log line.
    core.generateMode = testing::ScriptedProfileCore::Mode::fails;
    EXPECT_THROW(runTask(list.exportConfigToClipboard(activeProfile())), FailureException);
    EXPECT_TRUE(lines("ProfilesNotifier").contains("error generating config"));
}

// Updating the active profile while connected reconnects with the refreshed
// row, whose override the new download changed.
TEST_F(ProfileHoldersTest, UpdatingTheActiveProfileReconnectsWithItsRefreshedValue) {
    const QString id = add(kHolderLink);
    connect();
    // Taken before the parser changes, so the notifier is given an outdated value. The override
    // seen by the reconnect has to come from the row as the update wrote it.
    const auto before = *activeProfile().remote();
    parser.profileOverride = QStringLiteral("{\"enable-fragment\":true}");
    // Keeps the holder of this id alive for as long as the reference below is used.
    auto sub = holders->subscribe(updateProfileNotifierProvider(id));
    auto& update = holders->notifier(updateProfileNotifierProvider(id));
    runTask(update.updateProfile(before));
    ASSERT_EQ(connection->reconnected.size(), 1u);
    EXPECT_EQ(connection->reconnected[0].profileOverride(),
              QStringLiteral("{\"enable-fragment\":true}"));
    EXPECT_TRUE(holders->read(updateProfileNotifierProvider(id)).isData());
    EXPECT_EQ(recorded.toasts.last(), "Profile updated successfully");
}

TEST_F(ProfileHoldersTest, OneUpdateAtATimeAndAFailureShowsItsAlert) {
    const QString id = add(kHolderLink);
    auto sub = holders->subscribe(updateProfileNotifierProvider(id));
    auto& update = holders->notifier(updateProfileNotifierProvider(id));
    const auto profile = *activeProfile().remote();
    // Drops the call made by add(), so that the updates alone are counted.
    parser.calls.clear();
    // The task starts running at the call, so isUpdating() is true before anything is awaited. The
    // second update returns without calling the parser, which leaves one entry.
    auto first = update.updateProfile(profile);
    EXPECT_TRUE(update.isUpdating());
    runTask(update.updateProfile(profile));
    runTask(std::move(first));
    EXPECT_EQ(parser.calls, QStringList({"updateRemote " + kHolderLink}));
    EXPECT_TRUE(connection->reconnected.empty());  // not connected: nothing to restart

    parser.failure = ProfileFailure(ProfileNotFoundFailure{});
    runTask(update.updateProfile(profile));
    EXPECT_TRUE(holders->read(updateProfileNotifierProvider(id)).hasError());
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs().alerts.empty(); }));
    EXPECT_EQ(dialogs().alerts.back().type, "Failed to update profile");
    EXPECT_TRUE(lines("UpdateProfileNotifier").contains("failed to update profile"));
}

// A reconnect that fails shows its own alert; the update stays loading until
// that alert is closed, and then counts as done.
TEST_F(ProfileHoldersTest, AFailedReconnectKeepsTheUpdateLoadingUntilItsAlertCloses) {
    const QString id = add(kHolderLink);
    connect();
    // Keeps the alert open until closeAlerts(), which holds the update at the point where it waits
    // for the alert.
    dialogs().holdAlerts = true;
    connection->reconnectResult =
        tl::make_unexpected(ConnectionFailure(UnexpectedConnectionFailure::ofText("boom")));
    auto sub = holders->subscribe(updateProfileNotifierProvider(id));
    auto& update = holders->notifier(updateProfileNotifierProvider(id));
    auto running = update.updateProfile(*activeProfile().remote());
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs().openAlerts.empty(); }));
    EXPECT_TRUE(update.isUpdating());
    dialogs().closeAlerts();
    runTask(std::move(running));
    // The download itself succeeded, so the failed reconnect does not turn the update into an
    // error.
    EXPECT_TRUE(holders->read(updateProfileNotifierProvider(id)).isData());
}

}  // namespace
}  // namespace velqor
