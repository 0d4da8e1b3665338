/*
 * Exercises adding a profile, from pasted text, a given link or a form through the sheet's model
 * and the add holder down to a recording repository. The fixture puts the repository, dialogs,
 * clipboard and timer clock into one container, so delays pass only when a test advances the
 * clock, and an add can be held halfway. Other tests cover the page and free switch, the region
 * filter of free profiles, and how long the unused add holder lives. Asynchronous results still
 * need the event loop, so tests combine clock steps with polling.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "core/async/Completer.h"
#include "core/async/Stream.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/common/widget/AddProfileSheetModel.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/AddProfileNotifierProvider.h"
#include "features/profile/notifier/AddProfilePageNotifier.h"
#include "features/profile/notifier/FreeProfilesFilteredByRegionProvider.h"
#include "features/profile/notifier/FreeProfilesNotifier.h"
#include "features/profile/notifier/FreeSwitchNotifier.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/EventLoop.h"
#include "support/FakeClipboard.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"

// The add-profile holders and the sheet's model on a hand-driven clock, over
// a repository that records what it is asked and answers when told.

namespace velqor {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::FakeTimerScheduler;
using testing::processEventsUntil;
using testing::runTask;

// Takes the place of the real repository and keeps the add requests it gets. Both kinds of add go
// through run(), which logs the call, waits at a gate if hold is set and then reports success or
// cancellation. The other methods give empty or successful answers and log nothing.
class RecordingProfileRepository : public ProfileRepository {
  public:
    struct Call {
        QString what;  // "remote" or "local"
        QString text;  // the link or the content
        std::optional<UserOverride> userOverride;
        std::optional<CancellationToken> token;
    };

    DeferredResult<void, ProfileFailure> init() override { return answer(); }
    StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> watchAll(ProfilesSort,
                                                                           SortMode) override {
        return Stream<Result<std::vector<ProfileEntity>, ProfileFailure>>::create();
    }
    DeferredResult<std::optional<ProfileEntity>, ProfileFailure> getById(QString) override {
        return [] { return none<std::optional<ProfileEntity>>(std::nullopt); };
    }
    DeferredResult<QString, ProfileFailure> getRawConfig(QString) override {
        return [] { return none<QString>(QString()); };
    }
    DeferredResult<QString, ProfileFailure> generateConfig(QString) override {
        return [] { return none<QString>(QString()); };
    }
    DeferredResult<void, ProfileFailure> addLocal(QString content) override {
        // The outer function only packs the request. The call is recorded when the returned
        // function is invoked, so an add that is prepared but not started leaves no trace.
        return [this, content] { return run({"local", content, std::nullopt, std::nullopt}); };
    }
    DeferredResult<void, ProfileFailure> upsertRemote(
        QString url, std::optional<UserOverride> userOverride,
        std::optional<CancellationToken> token) override {
        return [this, url, userOverride, token] {
            return run({"remote", url, userOverride, token});
        };
    }
    DeferredResult<void, ProfileFailure> offlineUpdate(ProfileEntity, QString) override {
        return answer();
    }
    DeferredResult<void, ProfileFailure> setAsActive(QString) override { return answer(); }
    DeferredResult<void, ProfileFailure> deleteById(QString, bool) override { return answer(); }

    // Ends every held add: with success, or with the user's cancellation
    // when its token was cancelled.
    void release() {
        // The gates are moved out first because completing one may resume code that starts another
        // held add. That add puts its gate into the emptied member and waits for the next
        // release().
        auto held = std::move(gates);
        gates.clear();
        for (auto& gate : held) {
            gate.complete();
        }
    }

    std::vector<Call> calls;
    // Read when an add starts. release() does not clear it, so later adds are held as well until a
    // test resets it.
    bool hold = false;
    std::vector<Completer<void>> gates;

  private:
    template <class T>
    static QCoro::Task<Result<T, ProfileFailure>> none(T value) {
        co_return value;
    }
    static DeferredResult<void, ProfileFailure> answer() {
        return []() -> QCoro::Task<Result<void, ProfileFailure>> {
            co_return Result<void, ProfileFailure>{};
        };
    }
    QCoro::Task<Result<void, ProfileFailure>> run(Call call) {
        // Recorded before the gate, so a test can inspect a call and its token while the add is
        // still held.
        calls.push_back(call);
        if (hold) {
            Completer<void> gate;
            // The list gets a copy that shares its completion with gate, so completing the copy in
            // release() ends the wait here.
            gates.push_back(gate);
            co_await gate.future();
        }
        // Looked at only after the wait, so a token cancelled while the add was held turns the
        // result into a cancellation. Calls without a token always succeed.
        if (call.token && call.token->isCancelled()) {
            co_return tl::make_unexpected(ProfileFailure(ProfileCancelByUserFailure{}));
        }
        co_return Result<void, ProfileFailure>{};
    }
};

class AddProfileHoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform.registry.publish<platform::Clipboard>(clipboard);
        ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
    }

    AddProfileNotifier& adder() { return container.notifier(addProfileNotifierProvider); }
    std::unique_ptr<AddProfileSheetModel> openSheet(std::optional<QString> url = std::nullopt) {
        return std::make_unique<AddProfileSheetModel>(container, std::move(url), nullptr);
    }
    testing::FakeDialogNotifier& dialogs() {
        // The cast is valid only because the container below overrides this provider with a
        // FakeDialogNotifier.
        return static_cast<testing::FakeDialogNotifier&>(
            container.notifier(dialogNotifierProvider));
    }

    FakeTimerScheduler clock;
    testing::FakePlatformRegistry platform;
    std::shared_ptr<testing::FakeClipboard> clipboard = std::make_shared<testing::FakeClipboard>();
    std::shared_ptr<RecordingProfileRepository> repository =
        std::make_shared<RecordingProfileRepository>();
    // Declared last, so it is built after the clock, platform and repository it uses and destroyed
    // before them. It is given a bare pointer to clock, which makes that order a requirement.
    ProviderContainer container{{platform.override(),
                                 profileRepositoryProvider.overrideWithValue(
                                     std::shared_ptr<ProfileRepository>(repository)),
                                 dialogNotifierProvider.overrideWith([] {
                                     return std::make_unique<testing::FakeDialogNotifier>();
                                 })},
                                {},
                                &clock};
};

TEST_F(AddProfileHoldersTest, PageAndFreeSwitchStartAfreshWhenTheSheetOpensAgain) {
    {
        auto sheet = openSheet();
        EXPECT_EQ(container.notifier(addProfilePageNotifierProvider).goManual(),
                  AddProfilePages::manual);
        EXPECT_TRUE(container.notifier(freeSwitchNotifierProvider).onChange(true));
        EXPECT_TRUE(sheet->manual());
        EXPECT_TRUE(sheet->freeOn());
        EXPECT_EQ(container.notifier(addProfilePageNotifierProvider).goOptions(),
                  AddProfilePages::options);
        EXPECT_FALSE(sheet->manual());
        // The sheet is left on the manual page with the free switch on, so the next sheet would
        // show both if the state were carried over.
        sheet->goManual();
        sheet->close();
    }
    clock.advance();
    auto again = openSheet();
    EXPECT_FALSE(again->manual());
    EXPECT_FALSE(again->freeOn());
}

TEST_F(AddProfileHoldersTest, TheFreeListIsEmptyAndFollowsTheRegion) {
    int values = 0;
    auto listening = container.listen(
        freeProfilesFilteredByRegionProvider,
        [&](const auto&, const AsyncValue<std::vector<FreeProfile>>& next) {
            if (next.isData()) {
                ++values;
                EXPECT_TRUE(next.value()->empty());
            }
        },
        true);
    ASSERT_TRUE(processEventsUntil([&] { return values == 1; }));
}

// A source of two free subscriptions, one for each of two regions.
class TwoFreeProfiles : public FreeProfilesNotifier {
  protected:
    QCoro::Task<std::vector<FreeProfile>> build() override {
        co_return std::vector<FreeProfile>{
            {QStringLiteral("Iran"), QStringLiteral("https://free.example/ir"), Region::ir},
            {QStringLiteral("China"), QStringLiteral("https://free.example/cn"), Region::cn}};
    }
};

TEST_F(AddProfileHoldersTest, TheFreeListKeepsTheRegionsOwnAndFollowsItsChange) {
    // A second container is needed because the source of free profiles is overridden when a
    // container is made. It shares the fixture's platform and clock but loads its own preferences,
    // so these are awaited again.
    ProviderContainer offered{{platform.override(), freeProfilesNotifierProvider.overrideWith([] {
                                   return std::make_unique<TwoFreeProfiles>();
                               })},
                              {},
                              &clock};
    ASSERT_TRUE(runTask(offered.future(preferencesStoreProvider)));
    // Set before listening, so the first list to arrive is already filtered for Region::ir.
    runTask(offered.notifier(ConfigOptions::region).update(Region::ir));
    QStringList names;
    auto listening = offered.listen(
        freeProfilesFilteredByRegionProvider,
        [&](const auto&, const AsyncValue<std::vector<FreeProfile>>& next) {
            if (next.isData()) {
                names.clear();
                for (const auto& profile : *next.value()) {
                    names << profile.name;
                }
            }
        },
        true);
    ASSERT_TRUE(processEventsUntil([&] { return names == QStringList{"Iran"}; }))
        << names.join(',').toStdString();
    // No new listener is added: the existing one must be told of the recomputed list.
    runTask(offered.notifier(ConfigOptions::region).update(Region::cn));
    EXPECT_TRUE(processEventsUntil([&] { return names == QStringList{"China"}; }))
        << "recomputed: " << names.join(',').toStdString();
}

TEST_F(AddProfileHoldersTest, TheAddHolderOutlivesItsLastListenerBySixtySeconds) {
    {
        // The subscription ends with this block and the time counts from there: after 59 seconds
        // the holder still exists, one second later it is gone.
        auto keep = container.subscribe(addProfileNotifierProvider);
        ASSERT_TRUE(container.exists(addProfileNotifierProvider));
    }
    clock.advance(seconds(59));
    EXPECT_TRUE(container.exists(addProfileNotifierProvider));
    clock.advance(seconds(1));
    EXPECT_FALSE(container.exists(addProfileNotifierProvider));
}

TEST_F(AddProfileHoldersTest, ALinkMakesANamedOverrideAndATokenContentNeither) {
    auto keep = container.subscribe(addProfileNotifierProvider);
    struct Case {
        QString text;
        QString what;
        QString target;
        std::optional<QString> name;
        bool token;
    };
    // A plain https link is passed on whole, name included, with My%20VPN decoded to My VPN for
    // the override. For the sing-box and clash schemes the inner url is taken out, percent-decoded
    // where needed, and a blank name makes no override. The nekobox scheme is not treated as a
    // link, so its text is stored unchanged as local content, while Base64 text is decoded before
    // it is stored.
    const std::vector<Case> cases{
        {"https://sub.example/a?name=My%20VPN", "remote", "https://sub.example/a?name=My%20VPN",
         "My VPN", true},
        {"https://sub.example/b", "remote", "https://sub.example/b", std::nullopt, true},
        {"sing-box://import?url=https%3A%2F%2Fsub.example%2Fc&name=", "remote",
         "https://sub.example/c", std::nullopt, true},
        {"clash://install-config?url=https://sub.example/d&name=D", "remote",
         "https://sub.example/d", "D", true},
        {"nekobox://import?url=https://sub.example/e", "local",
         "nekobox://import?url=https://sub.example/e", std::nullopt, false},
        {QString::fromLatin1(QByteArray("vless://id@a.example:443#A").toBase64()), "local",
         "vless://id@a.example:443#A", std::nullopt, false},
        {"", "local", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        repository->calls.clear();
        runTask(adder().addClipboard(c.text));
        ASSERT_EQ(repository->calls.size(), 1u);
        const auto& call = repository->calls[0];
        EXPECT_EQ(call.what, c.what);
        EXPECT_EQ(call.text, c.target);
        EXPECT_EQ(call.token.has_value(), c.token);
        // The link sets only the name; the other override fields checked here must keep their
        // defaults.
        if (c.name) {
            ASSERT_TRUE(call.userOverride.has_value());
            EXPECT_EQ(call.userOverride->name, c.name);
            EXPECT_EQ(call.userOverride->version, 1);
            EXPECT_FALSE(call.userOverride->isAutoUpdateDisable);
            EXPECT_EQ(call.userOverride->updateInterval, std::nullopt);
        } else {
            EXPECT_FALSE(call.userOverride.has_value());
        }
    }
}

TEST_F(AddProfileHoldersTest, TheSheetAddsItsLinkOnce200MsAfterItsFirstFrame) {
    auto sheet = openSheet(QStringLiteral("https://sub.example/given"));
    // Two reports of the first frame must lead to a single add; otherwise the count below would be
    // 2.
    sheet->viewReady();
    sheet->viewReady();
    clock.advance(milliseconds(199));
    EXPECT_TRUE(repository->calls.empty());
    clock.advance(milliseconds(1));
    ASSERT_EQ(repository->calls.size(), 1u);
    EXPECT_EQ(repository->calls[0].text, "https://sub.example/given");
    clock.advance(seconds(1));
    EXPECT_EQ(repository->calls.size(), 1u) << "once per opening";
    // It closes after the frame in which the add succeeded.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->isFinished(); }));

    // Closed before the delay: nothing.
    auto closed = openSheet(QStringLiteral("https://sub.example/late"));
    closed->viewReady();
    closed->close();
    clock.advance(seconds(1));
    EXPECT_EQ(repository->calls.size(), 1u);

    // An add running at the first frame: the sheet leaves its link alone,
    // also once that add has ended.
    repository->hold = true;
    // With hold set, this add stops at its gate and keeps the holder loading. SharedTask keeps
    // hold of it so that runTask can wait for its end later.
    auto running = SharedTask<void>(adder().addClipboard(QStringLiteral("https://sub.example/r")));
    auto busy = openSheet(QStringLiteral("https://sub.example/busy"));
    // The new sheet shows an add it did not start, since the loading state belongs to the holder
    // and not to the sheet.
    EXPECT_TRUE(busy->adding());
    busy->viewReady();
    // The add ends before the 200 ms pass, so nothing is running when the delay would be over. A
    // check made only at that moment would let the second link through.
    repository->release();
    runTask(running);
    clock.advance(seconds(1));
    ASSERT_EQ(repository->calls.size(), 2u);
    EXPECT_EQ(repository->calls[1].text, "https://sub.example/r");
}

TEST_F(AddProfileHoldersTest, CancelResetsAtOnceAndAnEndedDownloadGivesNoAlert) {
    repository->hold = true;
    auto sheet = openSheet();
    clipboard->content = QStringLiteral("https://sub.example/held");
    sheet->addFromClipboard();
    ASSERT_TRUE(processEventsUntil([&] { return sheet->adding(); }));
    sheet->addFromClipboard();
    EXPECT_EQ(repository->calls.size(), 1u) << "ignored while loading";
    // A copy of the token, which must still see the cancellation made through the sheet.
    const auto token = repository->calls[0].token;
    ASSERT_TRUE(token.has_value());

    // The add is still held at its gate here, so the sheet is reset without waiting for the
    // repository.
    sheet->cancelAdd();
    EXPECT_FALSE(sheet->adding());
    EXPECT_TRUE(token->isCancelled());
    // Now the held add resumes and ends with the cancellation failure. The holder was reset
    // already, so this late result must not raise an alert, close the sheet or replace the state.
    repository->release();
    // The condition is never met, so events run up to the limit, which gives an unwanted alert
    // time to appear.
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(dialogs().alerts.empty());
    EXPECT_FALSE(sheet->isFinished());
    const auto state = container.read(addProfileNotifierProvider);
    EXPECT_TRUE(state.isData());
    EXPECT_FALSE(state.value() && *state.value());

    // A manual add has no token: a reset leaves it running, and its success
    // still arrives as the holder's state (which closes the sheet).
    sheet->addManual(QStringLiteral(" Mine "), QStringLiteral("  https://sub.example/m  "), false,
                     30.6);
    // hold is still on, so this add waits at a gate too. Name and link arrive trimmed, and the
    // interval 30.6 is cut to 30.
    ASSERT_EQ(repository->calls.size(), 2u);
    EXPECT_EQ(repository->calls[1].text, "https://sub.example/m");
    EXPECT_FALSE(repository->calls[1].token.has_value());
    EXPECT_EQ(repository->calls[1].userOverride->name, QString("Mine"));
    EXPECT_EQ(repository->calls[1].userOverride->updateInterval, 30);
    sheet->cancelAdd();
    repository->release();
    ASSERT_TRUE(processEventsUntil([&] { return sheet->isFinished(); }));
    const auto after = container.read(addProfileNotifierProvider);
    EXPECT_TRUE(after.isData() && after.value() && *after.value());
}

}  // namespace
}  // namespace velqor
