/*
 * Checks the holder behind the profile details page against a recording repository, fake dialogs
 * and a fake scheduler. open() subscribes to a holder and turns the event loop until its build
 * ends; the tests then edit through the holder, run save() and look at what the repository
 * received, the toasts, the alerts and the log. The subscription in watch keeps the holder alive,
 * so a reference from open() holds until watch is cancelled or replaced. TearDown searches the log
 * records and observed values for the credential planted in the sample documents.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/model/Failures.h"
#include "core/state/Holders.h"
#include "core/state/ProviderObserver.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ProfileDetailsNotifierProvider.h"
#include "support/EventLoop.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogAndToastRecorder.h"
#include "support/ProfileValues.h"
#include "support/RecordingProfileRepository.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;
using Generation = testing::RecordingProfileRepository::Generation;

const char* const kId = "p1";
// A generated configuration: a route section, generated outbounds and one
// server whose credential must never reach a log line.
const char* const kGenerated =
    R"({"outbounds":[{"type":"selector","tag":"s"},{"type":"direct","tag":"direct"},)"
    R"({"type":"vless","tag":"p","uuid":"secret-uuid"}],"route":{}})";
// Compared as exact text, so its spacing counts. The selector, the direct outbound and the route
// section of kGenerated are gone, the vless outbound stays, and an empty endpoints list is written
// although the input had none.
const char* const kReduced =
    R"({"outbounds": [{"type":"vless","tag":"p","uuid":"secret-uuid"}],"endpoints":[] })";

// Every value the holders' observers are shown.
class ValueRecorder : public ProviderObserver {
  public:
    // A provider that shows the observer no value is written as name=<hidden>, which keeps the
    // event in the list that TearDown searches.
    void didAddProvider(const QString& name, const std::optional<QString>& value) override {
        seen << name + QLatin1Char('=') + value.value_or(QStringLiteral("<hidden>"));
    }
    void didUpdateProvider(const QString& name, const std::optional<QString>&,
                           const std::optional<QString>& next) override {
        seen << name + QLatin1Char('=') + next.value_or(QStringLiteral("<hidden>"));
    }
    QStringList seen;
};

class ProfileDetailsNotifierTest : public ::testing::Test {
  protected:
    // The fixture keeps its own pointer to the repository it hands to the container, so a test can
    // script failures and read the saves of the object the holder uses. The container gets raw
    // pointers to the observer and the scheduler, which therefore have to outlive it.
    void SetUp() override {
        repository->profiles.insert(kId, testing::remoteProfile(kId, QStringLiteral("Sub")));
        repository->generated.insert(kId, QString::fromUtf8(kGenerated));
        holders = std::make_unique<ProviderContainer>(
            std::vector<Override>{
                platform.override(),
                profileRepositoryProvider.overrideWithValue(
                    std::shared_ptr<ProfileRepository>(repository)),
                dialogNotifierProvider.overrideWith(
                    [] { return std::make_unique<testing::FakeDialogNotifier>(); }),
            },
            std::vector<ProviderObserver*>{&observer}, &scheduler);
        recorded.watchToasts(*holders);
    }
    void TearDown() override {
        watch.cancel();
        // The container goes before the search, so whatever its disposal logs or shows the
        // observer is searched too.
        holders.reset();
        // The document never reaches a log line or an observer.
        for (const auto& record : recorded.printer->records) {
            EXPECT_FALSE(record.message.contains(QStringLiteral("secret")))
                << record.message.toStdString();
            // The streamed text is evaluated only when the expectation fails, and it can fail only
            // with record.error set, so the dereference never meets an empty error.
            EXPECT_FALSE(record.error && record.error->text.contains(QStringLiteral("secret")))
                << record.error->text.toStdString();
        }
        for (const auto& line : observer.seen) {
            EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
        }
    }

    // Watches the holder of `id` as the page does and waits for its build.
    ProfileDetailsNotifier& open(const QString& id = QString::fromLatin1(kId)) {
        // Assigning watch drops the subscription of an earlier open(). Loading also ends on an
        // error, so a caller that expects data has to check details() or the state itself.
        watch = holders->subscribe(profileDetailsNotifierProvider(id));
        auto& holder = holders->notifier(profileDetailsNotifierProvider(id));
        EXPECT_TRUE(processEventsUntil([&] { return !holder.state().isLoading(); }));
        return holder;
    }
    testing::FakeDialogNotifier& dialogs() {
        return static_cast<testing::FakeDialogNotifier&>(holders->notifier(dialogNotifierProvider));
    }
    QStringList lines(LoggerLevel level) const {
        return recorded.lines(QStringLiteral("ProfileDetailsNotifier"), level);
    }

    // Records the log and the toasts; declared first, it outlives the holders.
    testing::LogAndToastRecorder recorded;
    testing::FakePlatformRegistry platform;
    testing::FakeTimerScheduler scheduler;
    ValueRecorder observer;
    std::shared_ptr<testing::RecordingProfileRepository> repository =
        std::make_shared<testing::RecordingProfileRepository>();
    // Holds pointers to the observer and the scheduler above. Members are destroyed in reverse
    // order, so it has to stay declared after them.
    std::unique_ptr<ProviderContainer> holders;
    Subscription watch;
};

// What the page opens with: the core's configuration reduced; when the core
// cannot generate it, the stored file; when that cannot be read either,
// nothing. Content that cannot be reduced stays as it was.
TEST_F(ProfileDetailsNotifierTest, OpensTheReducedDocumentOrFallsBackToTheStoredFile) {
    struct Case {
        const char* what;
        Generation generation;
        std::optional<QString> raw;
        QString content;
        bool generationLogged;
        bool parseLogged;
    };
    const QString rawFile = QStringLiteral(R"({"outbounds":[{"type":"trojan","tag":"t"}]})");
    // With generation failing and no stored file the content is empty, and the parse error is
    // logged as well, since empty text is not JSON. The last case keeps a vless link unchanged;
    // the link contains "secret", and its log records are still there when TearDown searches them.
    for (const auto& c : {
             Case{"generated", Generation::answers, std::nullopt, QString::fromUtf8(kReduced),
                  false, false},
             Case{"generation fails", Generation::fails, rawFile,
                  QStringLiteral(R"({"outbounds": [{"type":"trojan","tag":"t"}],"endpoints":[] })"),
                  true, false},
             Case{"generation raises", Generation::raises, rawFile,
                  QStringLiteral(R"({"outbounds": [{"type":"trojan","tag":"t"}],"endpoints":[] })"),
                  true, false},
             Case{"both fail", Generation::fails, std::nullopt, QString(), true, true},
             Case{"stored file not JSON", Generation::fails,
                  QStringLiteral("vless://secret-uuid@a.example:443"),
                  QStringLiteral("vless://secret-uuid@a.example:443"), true, true},
         }) {
        SCOPED_TRACE(c.what);
        recorded.printer->records.clear();
        repository->generation = c.generation;
        repository->raw.clear();
        if (c.raw) {
            repository->raw.insert(kId, *c.raw);
        }
        auto& holder = open();
        ASSERT_NE(holder.details(), nullptr);
        EXPECT_EQ(holder.details()->configContent, c.content);
        EXPECT_FALSE(holder.details()->isDetailsChanged);
        EXPECT_FALSE(holder.details()->isSaving());
        EXPECT_EQ(lines(LoggerLevel::error)
                      .contains(QStringLiteral("Error generating config for profile p1")),
                  c.generationLogged);
        EXPECT_EQ(lines(LoggerLevel::error)
                      .contains(QStringLiteral("Error parsing profile-content JSON")),
                  c.parseLogged);
        // Closing the page disposes the holder: the next page builds afresh.
        watch.cancel();
        // Disposal waits for the scheduler once the last subscription has ended, and advancing by
        // zero runs what is already due. Without this step the next open() could meet the old
        // holder with the previous case's content.
        scheduler.advance(std::chrono::milliseconds(0));
        ASSERT_FALSE(holders->exists(profileDetailsNotifierProvider(QString::fromLatin1(kId))));
    }
}

// An unknown id ends the build in an error instead of empty details. From then on edits have
// nothing to change, details() stays null, and save() answers false without reaching the
// repository.
TEST_F(ProfileDetailsNotifierTest, AMissingProfileIsTheNotFoundErrorAndTakesNoEdits) {
    auto& holder = open(QStringLiteral("gone"));
    ASSERT_TRUE(holder.state().hasError());
    const auto failure = Failures::fromAnyError<ProfileFailure>(*holder.state().error());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(std::holds_alternative<ProfileNotFoundFailure>(failure->asVariant()));
    EXPECT_TRUE(lines(LoggerLevel::warning)
                    .contains(QStringLiteral("profile with id: [gone] does not exist")));

    holder.setContent(QStringLiteral("{}"));
    holder.setUserOverride(UserOverride{.name = QStringLiteral("X")});
    EXPECT_EQ(holder.details(), nullptr);
    EXPECT_FALSE(runTask(holder.save()));
    EXPECT_TRUE(repository->saves.empty());
}

TEST_F(ProfileDetailsNotifierTest, ASaveHandsTheReducedDocumentWithTheEdits) {
    auto& holder = open();
    EXPECT_EQ(holder.currentUserOverride(), UserOverride{});
    holder.setUserOverride(UserOverride{.name = QStringLiteral("Renamed"), .updateInterval = 30});
    // Laid out differently from the reduced form, so the exact comparison after the save shows
    // that the text is handed over as typed and not formatted again.
    const QString edited = QStringLiteral(
        "{\n  \"outbounds\": [\n    {\n      \"type\": \"vless\",\n      \"tag\": \"edited\"\n    "
        "}\n  ],\n  \"endpoints\": []\n}");
    holder.setContent(edited);
    ASSERT_TRUE(holder.details()->isDetailsChanged);

    EXPECT_TRUE(runTask(holder.save()));
    ASSERT_EQ(repository->saves.size(), 1U);
    EXPECT_EQ(repository->saves[0].content, edited);
    EXPECT_EQ(repository->saves[0].profile.userOverride(),
              (UserOverride{.name = QStringLiteral("Renamed"), .updateInterval = 30}));
    EXPECT_EQ(repository->saves[0].profile.id(), QString::fromLatin1(kId));
    EXPECT_EQ(recorded.toasts, QStringList{QStringLiteral("Profile updated successfully")});
    EXPECT_TRUE(dialogs().alerts.empty());
    // The fields the save started with are back; the save no longer runs.
    EXPECT_FALSE(holder.details()->isSaving());
    EXPECT_EQ(holder.details()->configContent, edited);
    EXPECT_TRUE(holder.details()->isDetailsChanged);
}

// A save that fails reports itself in the alert and nowhere else; the page
// keeps its edits and can save again. While a save (or its alert) runs a
// second save is refused at once and no edit is taken.
TEST_F(ProfileDetailsNotifierTest, AFailedSaveAlertsAndKeepsTheEditsWhileEditsWaitForIt) {
    auto& holder = open();
    holder.setUserOverride(UserOverride{.name = QStringLiteral("Mine")});
    repository->saveFailure = ProfileFailure(
        ProfileInvalidConfigFailure{QStringLiteral("outbounds[0]: unknown type"), std::nullopt});
    // Both gates are closed before the save starts: holdSaves stops it inside the repository and
    // holdAlerts stops it at the alert, so the test can look at the holder during each of the two
    // waits.
    repository->holdSaves = true;
    dialogs().holdAlerts = true;

    auto running = std::make_shared<std::optional<bool>>();
    // The lambda object dies at the end of this statement while the coroutine goes on. It
    // therefore captures nothing and takes what it needs as parameters, which live in the
    // coroutine frame.
    [](ProfileDetailsNotifier* notifier,
       std::shared_ptr<std::optional<bool>> result) -> QCoro::Task<void> {
        *result = co_await notifier->save();
    }(&holder, running);
    ASSERT_TRUE(processEventsUntil([&] { return repository->openSaves() == 1; }));
    EXPECT_TRUE(holder.isSaving());
    // Saves are held at this point, so this call can return only because it is refused without
    // waiting.
    EXPECT_FALSE(runTask(holder.save()));
    // A copy, because a pointer into the holder would follow its changes and the comparison below
    // could not show one.
    const auto before = *holder.details();
    holder.setContent(QStringLiteral("{}"));
    holder.setUserOverride(UserOverride{.name = QStringLiteral("Lost")});
    EXPECT_EQ(*holder.details(), before);

    repository->releaseSaves();
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs().openAlerts.empty(); }));
    ASSERT_EQ(dialogs().alerts.size(), 1U);
    // The alert names the profile as it is stored, "Sub", and not by the pending rename "Mine".
    EXPECT_EQ(dialogs().alerts[0].type, QStringLiteral("Failed to update \"Sub\""));
    // Still saving until the alert is closed.
    EXPECT_TRUE(holder.isSaving());
    EXPECT_FALSE(running->has_value());
    dialogs().closeAlerts();
    ASSERT_TRUE(processEventsUntil([&] { return running->has_value(); }));

    EXPECT_FALSE(**running);
    EXPECT_TRUE(recorded.toasts.isEmpty());
    EXPECT_FALSE(holder.isSaving());
    EXPECT_TRUE(holder.details()->isDetailsChanged);
    EXPECT_EQ(holder.currentUserOverride().name, QStringLiteral("Mine"));
    // One entry: the refused second call never got as far as the repository.
    EXPECT_EQ(repository->saves.size(), 1U);
}

}  // namespace
}  // namespace velqor
