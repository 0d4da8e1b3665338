/*
 * Checks the repository that turns connect, reconnect and disconnect requests into core calls, and
 * core statuses into connection statuses. FakeCore stands in for the core and writes down each
 * call, and the fixture holds the options document and the Warp consent that the repository reads
 * through callbacks. A connect runs in a fixed order: set up the core, ask for Warp terms if
 * needed, store and send the options, then start the profile file. The tests change the fixture
 * between runs and read the recorded calls to see how far that order got.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <stdexcept>

#include "core/async/ReplaySubject.h"
#include "core/localization/Translations.h"
#include "core/model/Failures.h"
#include "features/connection/data/ConnectionRepositoryImpl.h"
#include "support/ProfileValues.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::runTask;
using Outcome = Result<void, ConnectionFailure>;

// The core facade as the repository sees it: every call is recorded as a
// line; results are set per test.
struct FakeCore {
    // Calls are kept in the order they arrive, so comparing the whole list also proves that
    // nothing else was called.
    QStringList calls;
    QStringList sentDocuments;
    Result<void, QString> setupResult;
    Result<void, QString> changeResult;
    Result<void, ConnectionFailure> startResult;
    Result<void, QString> restartResult;
    Result<void, QString> stopResult;
    // Makes changeOptions throw instead of returning an error, a path the repository treats
    // differently from a refusal.
    bool changeThrows = false;
    std::shared_ptr<ReplaySubject<CoreStatus>> statuses = ReplaySubject<CoreStatus>::create();

    // The callbacks hold a pointer to this object, so it must outlive the repository built from
    // them. They read the result fields at the time of the call, so a test may change a result
    // after make().
    ConnectionRepositoryImpl::Core core() {
        ConnectionRepositoryImpl::Core result;
        result.setup = [this]() -> QCoro::Task<Result<void, QString>> {
            calls << "setup";
            return ready(setupResult);
        };
        // This is a plain function that returns a task, not a coroutine, so the recording and the
        // throw happen during the call itself and not when the task is awaited.
        result.changeOptions = [this](QString json) -> QCoro::Task<Result<void, QString>> {
            calls << "changeOptions";
            sentDocuments << json;
            if (changeThrows) {
                throw std::runtime_error("core gone");
            }
            return ready(changeResult);
        };
        result.start = [this](QString path,
                              bool disable) -> QCoro::Task<Result<void, ConnectionFailure>> {
            // The flag is formatted as a number: true is recorded as 1 and false as 0.
            calls << QStringLiteral("start %1 %2").arg(path).arg(disable);
            return ready(startResult);
        };
        result.restart = [this](QString path, bool disable) -> QCoro::Task<Result<void, QString>> {
            calls << QStringLiteral("restart %1 %2").arg(path).arg(disable);
            return ready(restartResult);
        };
        result.stop = [this]() -> QCoro::Task<Result<void, QString>> {
            calls << "stop";
            return ready(stopResult);
        };
        result.watchStatus = [this]() -> StreamPtr<CoreStatus> { return statuses; };
        return result;
    }

    // Being static and taking the value by copy, the coroutine keeps what it needs in its own
    // frame and depends on neither the fake nor the calling lambda.
    template <class T>
    static QCoro::Task<T> ready(T value) {
        co_return value;
    }
};

class ConnectionRepositoryImplTest : public ::testing::Test {
  protected:
    // Builds a repository wired to the fixture's members. The document and the consent are fetched
    // anew through the callbacks, so changes a test makes after this call still count.
    std::shared_ptr<ConnectionRepositoryImpl> make() {
        auto options = std::make_shared<const ConfigOptionRepository>([this] { return document; });
        ConnectionRepositoryImpl::Warp warp;
        warp.consentGiven = [this] { return consent; };
        warp.showTerms = [this]() -> QCoro::Task<bool> {
            ++termsShown;
            return FakeCore::ready(termsAnswer);
        };
        // Changes the consent and the document together, so a document read before this call lacks
        // the token and one read after it has the token.
        warp.agree = [this]() -> QCoro::Task<void> {
            ++agreed;
            consent = true;
            // Agreeing generates the credentials into the options.
            document.warp.accessToken = QStringLiteral("fresh-token");
            return done();
        };
        return std::make_shared<ConnectionRepositoryImpl>(
            fake.core(), options, ProfilePathResolver(QStringLiteral("/work")), warp);
    }
    static QCoro::Task<void> done() { co_return; }

    static ProfileEntity profile(const QString& id = QStringLiteral("p1"),
                                 std::optional<QString> override = std::nullopt) {
        return testing::localProfile(id, QStringLiteral("Profile"), std::move(override));
    }

    // The repositories made in the tests are locals and go away before these members, which their
    // callbacks point to.
    FakeCore fake;
    SingboxConfigOption document;
    bool consent = false;
    bool termsAnswer = false;
    int termsShown = 0;
    int agreed = 0;
};

// The path in the start call comes from the resolver's base folder and the profile id: /work and
// p1 give /work/configs/p1.json.
TEST_F(ConnectionRepositoryImplTest, ConnectSetsUpAppliesAndStartsTheProfileFile) {
    auto repository = make();
    document.mixedPort = 12334;
    const auto result = runTask(repository->connect(profile(), true)());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(fake.calls, QStringList({"setup", "changeOptions", "start /work/configs/p1.json 1"}));
    EXPECT_EQ(fake.sentDocuments, QStringList{document.toJsonText()});
    EXPECT_EQ(repository->appliedConfigOption(), document);
    EXPECT_TRUE(repository->isSetUp());
}

// Three connects give two setups: the first fails, the second succeeds, and the third finds the
// core already set up.
TEST_F(ConnectionRepositoryImplTest, AFailedSetUpIsTriedAgainAndASuccessfulOneIsNot) {
    auto repository = make();
    fake.setupResult = tl::unexpected(QStringLiteral("no core"));
    const auto first = runTask(repository->connect(profile(), false)());
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ(first.error(), ConnectionFailure(UnexpectedConnectionFailure::ofText("no core")));
    EXPECT_FALSE(repository->isSetUp());

    fake.setupResult = {};
    ASSERT_TRUE(runTask(repository->connect(profile(), false)()).has_value());
    ASSERT_TRUE(runTask(repository->connect(profile(), false)()).has_value());
    EXPECT_EQ(fake.calls.count("setup"), 2);
}

// Enabling the second Warp entry alone is enough to ask. The question comes after setup but before
// the document is stored, so a decline leaves one recorded call and no applied options.
TEST_F(ConnectionRepositoryImplTest, WarpWithoutConsentAsksAndADeclineSendsNothing) {
    auto repository = make();
    document.warp2.enable = true;
    termsAnswer = false;
    const auto result = runTask(repository->connect(profile(), false)());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ConnectionFailure(MissingWarpLicense{}));
    EXPECT_EQ(termsShown, 1);
    EXPECT_EQ(agreed, 0);
    EXPECT_FALSE(repository->appliedConfigOption().has_value());
    EXPECT_EQ(fake.calls, QStringList{"setup"});
}

// Applying options directly skips setup, so the options call is the single one recorded.
TEST_F(ConnectionRepositoryImplTest, WithConsentNoDialogIsShown) {
    auto repository = make();
    document.warp.enable = true;
    consent = true;
    ASSERT_TRUE(runTask(repository->applyConfigOption(profile())()).has_value());
    EXPECT_EQ(termsShown, 0);
    EXPECT_EQ(agreed, 0);
    EXPECT_EQ(fake.calls, QStringList{"changeOptions"});
}

// Consent starts out false, so the terms are shown and accepted. The token exists only after
// agreeing, and finding it in the one document sent shows that the options were read again rather
// than reused from before the question.
TEST_F(ConnectionRepositoryImplTest, AfterAgreeingTheDocumentIsBuiltAgainWithTheNewCredentials) {
    auto repository = make();
    document.warp.enable = true;
    termsAnswer = true;
    ASSERT_TRUE(runTask(repository->applyConfigOption(profile())()).has_value());
    EXPECT_EQ(agreed, 1);
    ASSERT_EQ(fake.sentDocuments.size(), 1);
    EXPECT_TRUE(fake.sentDocuments.front().contains("fresh-token"));
    ASSERT_TRUE(repository->appliedConfigOption().has_value());
    EXPECT_EQ(repository->appliedConfigOption()->warp.accessToken, QStringLiteral("fresh-token"));
}

// A refusal returned by the core does not end the connect: the start still follows, and the stored
// document stays the one that was sent.
TEST_F(ConnectionRepositoryImplTest, RefusedOptionsStillStartAndStayApplied) {
    auto repository = make();
    fake.changeResult = tl::unexpected(QStringLiteral("bad options"));
    document.mixedPort = 3000;
    ASSERT_TRUE(runTask(repository->connect(profile(), false)()).has_value());
    EXPECT_TRUE(fake.calls.last().startsWith("start"));
    EXPECT_EQ(repository->appliedConfigOption()->mixedPort, 3000);
}

// Unlike a returned refusal, an exception ends the connect before the start. Its text is kept in
// the failure.
TEST_F(ConnectionRepositoryImplTest, AThrownErrorWhileApplyingIsUnexpectedAndStopsTheConnect) {
    auto repository = make();
    fake.changeThrows = true;
    const auto result = runTask(repository->connect(profile(), false)());
    ASSERT_FALSE(result.has_value());
    ASSERT_TRUE(std::holds_alternative<UnexpectedConnectionFailure>(result.error().asVariant()));
    EXPECT_TRUE(connectionFailureToString(result.error()).contains("core gone"));
    EXPECT_FALSE(fake.calls.last().startsWith("start"));
    // The document was stored before it was sent.
    EXPECT_TRUE(repository->appliedConfigOption().has_value());
}

// The override text is broken JSON, so the merge fails before anything is stored. The failure
// carries no message.
TEST_F(ConnectionRepositoryImplTest, AnOverrideThatCannotBeMergedIsAnInvalidOptionFailure) {
    auto repository = make();
    const auto result =
        runTask(repository->connect(profile("p1", QStringLiteral("{not json")), false)());
    ASSERT_FALSE(result.has_value());
    const auto* invalid = std::get_if<InvalidConfigOption>(&result.error().asVariant());
    ASSERT_NE(invalid, nullptr);
    EXPECT_FALSE(invalid->message.has_value());
    EXPECT_FALSE(repository->appliedConfigOption().has_value());
}

// Reconnect goes straight to the options and then to restart, and leaves the setup flag as it was.
TEST_F(ConnectionRepositoryImplTest, ReconnectNeverSetsUpAndRestartsTheProfile) {
    auto repository = make();
    ASSERT_TRUE(runTask(repository->reconnect(profile("p2"), true)()).has_value());
    EXPECT_EQ(fake.calls, QStringList({"changeOptions", "restart /work/configs/p2.json 1"}));
    EXPECT_FALSE(repository->isSetUp());

    fake.restartResult = tl::unexpected(QStringLiteral("restart refused"));
    const auto failed = runTask(repository->reconnect(profile("p2"), true)());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(),
              ConnectionFailure(UnexpectedConnectionFailure::ofText("restart refused")));
}

// A failed stop is still recorded, hence two entries for two runs.
TEST_F(ConnectionRepositoryImplTest, DisconnectStopsAndTurnsAFailureTextIntoUnexpected) {
    auto repository = make();
    ASSERT_TRUE(runTask(repository->disconnect()()).has_value());
    fake.stopResult = tl::unexpected(QStringLiteral("stop refused"));
    const auto failed = runTask(repository->disconnect()());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(),
              ConnectionFailure(UnexpectedConnectionFailure::ofText("stop refused")));
    EXPECT_EQ(fake.calls, QStringList({"stop", "stop"}));
}

// The repository methods return a callable, not a running task. That is why the tests have a
// second pair of parentheses: the first call builds the work, the second starts it.
TEST_F(ConnectionRepositoryImplTest, DeferredResultsDoNothingUntilRunAndWorkAgainEachRun) {
    auto repository = make();
    auto disconnect = repository->disconnect();
    EXPECT_TRUE(fake.calls.isEmpty());
    runTask(disconnect());
    runTask(disconnect());
    EXPECT_EQ(fake.calls.size(), 2);
}

// A stop message without an alert maps to a plain disconnect; the text is dropped.
TEST(ConnectionStatusMapping, EachCoreStatusMapsToItsConnectionStatus) {
    struct Case {
        CoreStatus core;
        ConnectionStatus expected;
    };
    const std::vector<Case> cases{
        {CoreStatus::starting(), ConnectionStatus::connecting()},
        {CoreStatus::started(), ConnectionStatus::connected()},
        {CoreStatus::stopping(), ConnectionStatus::disconnecting()},
        {CoreStatus::stopped(), ConnectionStatus::disconnected()},
        {CoreStatus::stopped(std::nullopt, QStringLiteral("bye")),
         ConnectionStatus::disconnected()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionRepositoryImpl::toConnectionStatus(c.core), c.expected)
            << c.core.toString().toStdString();
    }
    const auto alerted = CoreStatus::stopped(CoreAlert::startService, QStringLiteral("boom"));
    EXPECT_EQ(ConnectionRepositoryImpl::toConnectionStatus(alerted),
              ConnectionStatus::disconnected(alerted.getCoreAlert()));
    // The expected value above is built from this same alert, so without this check the comparison
    // would also hold if both sides had none.
    EXPECT_TRUE(alerted.getCoreAlert().has_value());
}

// One status is added before listening and one after. Both must arrive, in that order and without
// running an event loop in between.
TEST_F(ConnectionRepositoryImplTest, TheStatusStreamDeliversTheLatestAndThenEachStatus) {
    auto repository = make();
    fake.statuses->add(CoreStatus::started());
    auto stream = repository->watchConnectionStatus();
    std::vector<ConnectionStatus> seen;
    auto subscription = stream->listen([&seen](const ConnectionStatus& s) { seen.push_back(s); });
    fake.statuses->add(CoreStatus::stopping());
    EXPECT_EQ(seen, (std::vector<ConnectionStatus>{ConnectionStatus::connected(),
                                                   ConnectionStatus::disconnecting()}));
}

}  // namespace
}  // namespace velqor
