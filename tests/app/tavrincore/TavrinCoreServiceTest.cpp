/*
 * Checks how the service's requests turn a reply code or a gRPC status into a success, a returned
 * failure or a thrown exception, and what they log, emit and keep as the current status. Many
 * tests give the service an address with core->assign(), which skips the set-up, while others go
 * through setUpCore() or init(). Each request is scripted by setting fields of scripted and is
 * then run to its end with runTask(). Those fields keep their values until they are set again, so
 * within a test the order of steps matters.
 */
#include <QCoreApplication>
#include <QTcpServer>

#include "TavrinCoreServiceFixture.h"
#include "core/async/FireAndForget.h"
#include "tavrincore/GrpcErrorException.h"
#include "tavrincore/UnsetCoreClientError.h"

// The facade's requests against a scripted core.

namespace velqor {
namespace {

using testing::runTask;
using testing::StreamLog;

// Port 0 lets the system pick a free port. The probe closes when the function returns, so nothing
// listens there any more and a connection attempt fails.
QString deadAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

// Builds the reply used for start, restart and settings requests. EMPTY without a message is the
// plain success.
tvcore::CoreInfoResponse answer(tvcore::MessageType type, const std::string& message = {}) {
    tvcore::CoreInfoResponse response;
    response.set_messagetype(type);
    response.set_message(message);
    return response;
}

class TavrinCoreServiceTest : public testing::TavrinCoreServiceFixture {
  protected:
    // The base set-up runs first, so this setting is the one in force when the test body starts. A
    // status call that ended would turn the current status to stopped and add log lines, and so
    // upset the values checked below.
    void SetUp() override {
        TavrinCoreServiceFixture::SetUp();
        scripted.streamEnd = std::nullopt;  // status and log calls stay open, silent
    }
};

TEST_F(TavrinCoreServiceTest, StartOutcomes) {
    const QString denied =
        QStringLiteral("failed to start core START_SERVICE tun device: permission denied");
    const QString broken =
        QStringLiteral("failed to start core ERROR_BUILDING_CONFIG bad outbound");
    // An empty failure means that start() succeeds. current is the status the service must hold
    // afterwards, which is checked for failures too.
    struct Case {
        tvcore::CoreInfoResponse reply;
        grpc::Status status;
        std::optional<ConnectionFailure> failure;
        CoreStatus current;
    };
    // ALREADY_STARTED counts as a success. A refusal in the reply leaves a stopped status with an
    // alert and a text made of the code's name and the message, such as "ERROR_BUILDING_CONFIG bad
    // outbound". A gRPC error also fails the request but leaves the status at starting.
    // UNAVAILABLE has a fixed text of its own, while INTERNAL carries the error's message,
    // "kaput".
    const std::vector<Case> cases = {
        {answer(tvcore::EMPTY), grpc::Status::OK, std::nullopt, CoreStatus::starting()},
        {answer(tvcore::ALREADY_STARTED, "running"), grpc::Status::OK, std::nullopt,
         CoreStatus::starting()},
        {answer(tvcore::START_SERVICE, "tun device: permission denied"), grpc::Status::OK,
         MissingVpnPermission{denied},
         CoreStatus::stopped(CoreAlert::requestVPNPermission, denied)},
        {answer(tvcore::ERROR_BUILDING_CONFIG, "bad outbound"), grpc::Status::OK,
         UnexpectedConnectionFailure::ofText(QStringLiteral("startFailed - ") + broken),
         CoreStatus::stopped(CoreAlert::startFailed, broken)},
        {answer(tvcore::EMPTY), grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"),
         UnexpectedConnectionFailure::ofText(QStringLiteral("background core is not started yet!")),
         CoreStatus::starting()},
        {answer(tvcore::EMPTY), grpc::Status(grpc::StatusCode::INTERNAL, "kaput"),
         UnexpectedConnectionFailure::ofText(
             QStringLiteral("failed to start background core: kaput")),
         CoreStatus::starting()},
    };
    core->assign(scripted.target());
    int expectedRestarts = 0;
    for (const auto& c : cases) {
        scripted.coreInfoReply = c.reply;
        scripted.status = c.status;
        const auto result = runTask(service->start(QStringLiteral("/work/configs/p.json"), true));
        // The signal is raised once per start(), whatever the outcome, so the total reaches 6
        // after the last case.
        ++expectedRestarts;
        const std::string label = tvcore::MessageType_Name(c.reply.messagetype()) + " " +
                                  std::to_string(c.status.error_code());
        if (c.failure) {
            ASSERT_FALSE(result.has_value()) << label;
            EXPECT_EQ(result.error(), *c.failure)
                << connectionFailureToString(result.error()).toStdString();
        } else {
            EXPECT_TRUE(result.has_value()) << label;
        }
        EXPECT_EQ(service->currentStatus(), c.current) << label;
        EXPECT_EQ(restarts, expectedRestarts) << label;
    }
    // The failure returned for UNAVAILABLE hides the gRPC details, so the log is where they can be
    // found.
    EXPECT_TRUE(lines(LoggerLevel::error)
                    .contains(QStringLiteral("failed to start bg core: gRPC Error (code: 14, "
                                             "codeName: UNAVAILABLE, message: down)")));

    // The second argument of start() arrives as the memory limit flag. delaystart is false here,
    // while restart() sends true.
    const auto request = scripted.lastStart();
    EXPECT_EQ(request.configpath(), "/work/configs/p.json");
    EXPECT_TRUE(request.disablememorylimit());
    EXPECT_EQ(request.configname(), "Velqor");
    EXPECT_FALSE(request.delaystart());
}

// A missing client is thrown, not returned as a failure. By then the status is already starting,
// but the signal has not been raised.
TEST_F(TavrinCoreServiceTest, StartWithoutSetUpThrowsAndRaisesNothing) {
    EXPECT_THROW(runTask(service->start(QStringLiteral("/p.json"), false)), UnsetCoreClientError);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(service->currentStatus(), CoreStatus::starting());
}

// The check has to run in a coroutine, right where start() resumes its caller. Back in the test
// body the event loop would have had time to deliver a late status, and the order could no longer
// be seen. seen points to the live list, so it is read as it stands at that moment.
QCoro::Task<bool> startSeesItsOwnStatusFirst(TavrinCoreService* service,
                                             const std::vector<CoreStatus>* seen) {
    const auto result = co_await service->start(QStringLiteral("/p.json"), false);
    co_return !result.has_value() && !seen->empty() && seen->back() == service->currentStatus();
}

TEST_F(TavrinCoreServiceTest, EmittedStatusReachesListenersBeforeTheCallerResumes) {
    setUpCore();
    StreamLog<CoreStatus> statuses(service->watchStatus());
    // The stream must be forwarding before start() is called, or its statuses could be missed.
    ASSERT_TRUE(statuses.waitForItems(1));
    // A refusal makes start() emit a stopped status with an alert just before it returns, and that
    // is the status whose delivery is checked.
    scripted.coreInfoReply = answer(tvcore::START_SERVICE, "denied");

    EXPECT_TRUE(runTask(startSeesItsOwnStatusFirst(service.get(), &statuses.items)));
}

// Both listeners must see the statuses in the order they were emitted. If the nested status were
// delivered at once, the second listener would get "starting" before "stopped", because the first
// is still handling "stopped" when it calls start().
TEST_F(TavrinCoreServiceTest, StatusEmittedInsideAListenerComesAfterTheOneBeingDelivered) {
    setUpCore();
    auto stream = service->watchStatus();
    std::vector<CoreStatus> first;
    std::vector<CoreStatus> second;
    bool armed = false;
    auto a = stream->listen([&](const CoreStatus& status) {
        first.push_back(status);
        // Works once: armed is cleared before start() is called, so a later stopped status cannot
        // start the core again.
        if (armed && status == CoreStatus::stopped()) {
            armed = false;
            // start() emits "starting" at once, while "stopped" is still being told.
            fireAndForget(service->start(QStringLiteral("/p.json"), false));
        }
    });
    auto b = stream->listen([&](const CoreStatus& status) { second.push_back(status); });
    ASSERT_TRUE(testing::processEventsUntil([&] { return !second.empty(); }));
    // Drops what arrived while the stream was starting, so both lists begin with the status that
    // stop() emits.
    first.clear();
    second.clear();
    armed = true;

    ASSERT_TRUE(runTask(service->stop()).has_value());
    // The result is not checked here, since a missing status shows up in the comparison below.
    testing::processEventsUntil([&] { return second.size() >= 2; });

    const std::vector<CoreStatus> expected = {CoreStatus::stopped(), CoreStatus::starting()};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

TEST_F(TavrinCoreServiceTest, StopOutcomes) {
    // failure is the text returned, and logged tells whether the case adds a line at error level.
    struct Case {
        grpc::Status status;
        std::optional<QString> failure;
        bool logged;
    };
    // A core that is unreachable, or whose connection is reset with an HTTP/2 text, counts as
    // stopped: success and no error line. Other UNKNOWN errors fail with their message. If that is
    // empty, the full error text takes its place, with "message: null".
    const std::vector<Case> cases = {
        {grpc::Status::OK, std::nullopt, false},
        {grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"), std::nullopt, false},
        {grpc::Status(grpc::StatusCode::UNKNOWN, "stuck"), QStringLiteral("stuck"), true},
        {grpc::Status(grpc::StatusCode::UNKNOWN, "HTTP/2 stream reset"), std::nullopt, false},
        {grpc::Status(grpc::StatusCode::UNKNOWN, ""),
         QStringLiteral(
             "failed to stop core: gRPC Error (code: 2, codeName: UNKNOWN, message: null)"),
         true},
    };
    core->assign(scripted.target());
    StreamLog<CoreStatus> statuses(service->watchStatus());
    for (const auto& c : cases) {
        const auto before = lines(LoggerLevel::error).size();
        // The last item is already stopped from the second case on, so only a growing count proves
        // that this stop() emitted a status of its own.
        const auto emitted = statuses.items.size();
        scripted.status = c.status;
        const auto result = runTask(service->stop());
        if (c.failure) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.failure);
        } else {
            EXPECT_TRUE(result.has_value()) << c.status.error_message();
        }
        EXPECT_EQ(lines(LoggerLevel::error).size(), before + (c.logged ? 1 : 0));
        // Holds for the failed cases too: the service regards the core as stopped even when the
        // request was refused.
        EXPECT_EQ(service->currentStatus(), CoreStatus::stopped());
        ASSERT_GT(statuses.items.size(), emitted);
        EXPECT_EQ(statuses.items.back(), CoreStatus::stopped());
    }
    // One line for each of the five cases, failed or not.
    EXPECT_EQ(lines(LoggerLevel::debug).count(QStringLiteral("stopping")), 5);
}

// stop() swallows the missing client and only logs it, where start() throws.
TEST_F(TavrinCoreServiceTest, StopBeforeSetUpLogsAndSucceeds) {
    const auto result = runTask(service->stop());
    EXPECT_TRUE(result.has_value());
    EXPECT_TRUE(lines(LoggerLevel::error)
                    .contains(QStringLiteral(
                        "failed to stop bg core: Field 'bgClient' has not been initialized.")));
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped());
}

TEST_F(TavrinCoreServiceTest, RestartOutcomes) {
    struct Case {
        tvcore::CoreInfoResponse reply;
        grpc::Status status;
        std::optional<QString> failure;
    };
    // A refusal gives the code's name and the message, "ERROR_READING_CONFIG no file", without the
    // prefix that start() adds. UNKNOWN gives its message alone. The last two cases are a lost
    // connection, which counts as success.
    const std::vector<Case> cases = {
        {answer(tvcore::EMPTY), grpc::Status::OK, std::nullopt},
        {answer(tvcore::ERROR_READING_CONFIG, "no file"), grpc::Status::OK,
         QStringLiteral("ERROR_READING_CONFIG no file")},
        {answer(tvcore::EMPTY), grpc::Status(grpc::StatusCode::UNKNOWN, "nope"),
         QStringLiteral("nope")},
        {answer(tvcore::EMPTY), grpc::Status(grpc::StatusCode::UNKNOWN, "HTTP/2 error: reset"),
         std::nullopt},
        {answer(tvcore::EMPTY), grpc::Status(grpc::StatusCode::UNAVAILABLE, "down"), std::nullopt},
    };
    core->assign(scripted.target());
    for (const auto& c : cases) {
        scripted.coreInfoReply = c.reply;
        scripted.status = c.status;
        const auto result =
            runTask(service->restart(QStringLiteral("/work/configs/p.json"), false));
        if (c.failure) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.failure);
        } else {
            EXPECT_TRUE(result.has_value()) << c.status.error_message();
        }
    }
    // Two cases return a failure but three error lines are expected, so the log cannot be matched
    // one to one with the returned failures.
    EXPECT_EQ(lines(LoggerLevel::error).size(), 3);
    EXPECT_TRUE(scripted.lastRestart().delaystart());
    EXPECT_EQ(scripted.lastRestart().configname(), "Velqor");
    // Unlike start(), restart() raises no signal, and the current status does not become starting.
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped());
}

TEST_F(TavrinCoreServiceTest, ChangeOptionsSendsTheDocumentTwiceAndNeverLogsIt) {
    const QString document = QStringLiteral(R"({"warp":{"license-key":"SECRET-KEY"}})");
    core->assign(scripted.target());

    EXPECT_TRUE(runTask(service->changeOptions(document)).has_value());
    // One request goes to each of the two clients, and the background one comes second.
    EXPECT_EQ(scripted.settingsChanges, 2);
    EXPECT_EQ(QString::fromStdString(scripted.lastSettingsJson()), document);

    // The first request is refused, which ends the change there: the total goes from 2 to 3, not
    // to 4.
    scripted.coreInfoReply = answer(tvcore::ERROR_PARSING_CONFIG, "bad json");
    const auto refused = runTask(service->changeOptions(document));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "ERROR_PARSING_CONFIG bad json");
    EXPECT_EQ(scripted.settingsChanges, 3);  // the background copy is not sent

    // The refusal is still scripted, but a call that ends with an error status delivers no reply,
    // so only UNAVAILABLE counts. It is let pass as success, with one debug line.
    scripted.status = grpc::Status(grpc::StatusCode::UNAVAILABLE, "down");
    EXPECT_TRUE(runTask(service->changeOptions(document)).has_value());
    EXPECT_EQ(lines(LoggerLevel::debug)
                  .filter(QStringLiteral("background core is not started yet!"))
                  .size(),
              1);

    // Any gRPC error is not let pass in the same way: INTERNAL is thrown, while a refusal in the
    // reply is returned.
    scripted.status = grpc::Status(grpc::StatusCode::INTERNAL, "kaput");
    EXPECT_THROW(runTask(service->changeOptions(document)), GrpcErrorException);

    // Runs last and over the records of every level, so it covers the success, the refusal and
    // both gRPC errors above.
    for (const auto& record : printer->records) {
        EXPECT_FALSE(record.message.contains(QStringLiteral("SECRET-KEY")));
    }
}

TEST_F(TavrinCoreServiceTest, ParseRequests) {
    core->assign(scripted.target());
    scripted.parseReply.set_responsecode(tvcommon::OK);
    scripted.parseReply.set_content("{\"outbounds\":[]}");
    const auto full =
        runTask(service->generateFullConfigByPath(QStringLiteral("/work/configs/a.json")));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(*full, "{\"outbounds\":[]}");

    // The content set before is still in the reply, but the response code decides: FAILED returns
    // the code's name and the message, never the content.
    scripted.parseReply.set_responsecode(tvcommon::FAILED);
    scripted.parseReply.set_message("unknown outbound type");
    const auto refused = runTask(service->generateFullConfigByPath(QStringLiteral("/a.json")));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "FAILED unknown outbound type");

    scripted.status = grpc::Status(grpc::StatusCode::INTERNAL, "kaput");
    EXPECT_THROW(runTask(service->generateFullConfigByPath(QStringLiteral("/a.json"))),
                 GrpcErrorException);
}

TEST_F(TavrinCoreServiceTest, ValidationSetsUpOnceAndRetriesOnceWhenTheCoreDoesNotAnswer) {
    // The first attempt goes to an address where nothing answers. That makes the service run a
    // set-up, which leads to the scripted core, and the second attempt gets its answer there.
    core->assign(deadAddress());
    scripted.parseReply.set_responsecode(tvcommon::FAILED);
    scripted.parseReply.set_message("broken");

    const auto result = runTask(service->validateConfigByPath(
        QStringLiteral("/work/configs/a.json"), QStringLiteral("/tmp/a")));

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "FAILED broken");
    // One set-up was made, and the core saw one parse request, because the first attempt never
    // reached it. The FAILED reply is an answer, so it causes no further attempt.
    EXPECT_EQ(core->calls.size(), 1u);
    EXPECT_EQ(scripted.parseCalls, 1);

    scripted.parseReply.set_responsecode(tvcommon::OK);
    EXPECT_TRUE(
        runTask(service->validateConfigByPath(QStringLiteral("/a.json"), QStringLiteral("/t")))
            .has_value());
    // The client already works, so no other set-up is made.
    EXPECT_EQ(core->calls.size(), 1u);

    // The second attempt's error is thrown.
    core->assign(deadAddress());
    // With assign() alone the set-up would lead back to the live core, as it did above. The target
    // must be dead as well for the second attempt to fail.
    core->target = deadAddress();
    EXPECT_THROW(
        runTask(service->validateConfigByPath(QStringLiteral("/a.json"), QStringLiteral("/t"))),
        GrpcErrorException);
}

TEST_F(TavrinCoreServiceTest, WarpGenerationMapsTheAnswer) {
    core->assign(scripted.target());
    scripted.warpReply.mutable_account()->set_accountid("acc-2");
    scripted.warpReply.mutable_account()->set_accesstoken("token-2");
    scripted.warpReply.set_log("registered");
    scripted.warpReply.mutable_config()->set_private_key("pk");
    scripted.warpReply.mutable_config()->set_client_id("cid");

    // The account and token differ between request and reply, so the checks can tell values passed
    // on from values received.
    const auto result = runTask(service->generateWarpConfig(
        QStringLiteral("license"), QStringLiteral("token-1"), QStringLiteral("acc-1")));

    ASSERT_TRUE(result.has_value());
    // The token comes before the account id here. The config message becomes compact JSON whose
    // keys have dashes for underscores: private_key turns into "private-key".
    EXPECT_EQ(*result,
              (GeneratedWarpConfig{QStringLiteral("token-2"), QStringLiteral("acc-2"),
                                   QStringLiteral("registered"),
                                   QStringLiteral(R"({"private-key":"pk","client-id":"cid"})")}));
    const auto request = scripted.lastWarpRequest();
    EXPECT_EQ(request.licensekey(), "license");
    EXPECT_EQ(request.accesstoken(), "token-1");
    EXPECT_EQ(request.accountid(), "acc-1");
    EXPECT_EQ(lines(LoggerLevel::debug).count(QStringLiteral("generating warp config")), 1);
}

TEST_F(TavrinCoreServiceTest, OutboundChoiceHasAOneSecondDeadlineAndLatencyTestsNone) {
    core->assign(scripted.target());
    // With FAILED the scripted core answers with the time left in milliseconds, or with "none" if
    // the call came without a deadline.
    scripted.responseCode = tvcommon::FAILED;

    const auto chosen =
        runTask(service->selectOutbound(QStringLiteral("select"), QStringLiteral("b")));
    ASSERT_FALSE(chosen.has_value());
    ASSERT_TRUE(chosen.error().startsWith(QStringLiteral("FAILED ")));
    // The core sees a deadline; how much of it is left when it arrives is the
    // wire's business (its timeout form is rounded up), so only its presence
    // is checked here. The client's own second is checked in CoreClientTest.
    const int leftMs = chosen.error().section(QLatin1Char(' '), 1).toInt();
    // The number is what follows the first space: "FAILED 950" would give 950. toInt() returns 0
    // for "none", so a missing deadline fails here.
    EXPECT_GT(leftMs, 0);
    EXPECT_LT(leftMs, 5000);

    const auto tested = runTask(service->urlTest(QStringLiteral("select")));
    ASSERT_FALSE(tested.has_value());
    EXPECT_EQ(tested.error(), "FAILED none");

    scripted.responseCode = tvcommon::OK;
    EXPECT_TRUE(runTask(service->selectOutbound(QStringLiteral("select"), QStringLiteral("b")))
                    .has_value());
    EXPECT_TRUE(runTask(service->urlTest(QStringLiteral("select"))).has_value());
}

TEST_F(TavrinCoreServiceTest, OutboundChoiceAndLatencyTestErrorsAreLoggedAndThrown) {
    // Has to come before assign(), as it needs the client to be unset.
    EXPECT_THROW(runTask(service->selectOutbound(QStringLiteral("g"), QStringLiteral("o"))),
                 UnsetCoreClientError);
    core->assign(scripted.target());
    scripted.status = grpc::Status(grpc::StatusCode::INTERNAL, "kaput");
    EXPECT_THROW(runTask(service->urlTest(QStringLiteral("g"))), GrpcErrorException);

    const auto errors = lines(LoggerLevel::error);
    // Each failed request logs exactly one line, with a prefix of its own, before the exception
    // reaches the caller.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], "error selecting outbound: Field 'bgClient' has not been initialized.");
    EXPECT_EQ(errors[1],
              "error in url test: gRPC Error (code: 13, codeName: INTERNAL, message: kaput)");
}

TEST_F(TavrinCoreServiceTest, InitReportsAFailedSetUpAndCarriesOn) {
    // A set-up that returns a text has failed. init() neither throws nor returns it, but shows it
    // as a toast and logs it.
    core->result = QStringLiteral("core refused to start");

    runTask(service->init());

    EXPECT_EQ(toasts, QStringList{QStringLiteral("core refused to start")});
    EXPECT_TRUE(lines(LoggerLevel::error).contains(QStringLiteral("core refused to start")));
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(core->isInitialized());

    // core->result still holds its text, yet the directories' error is the one shown, so it is met
    // before the core's result.
    directoriesError = AnyError::of(ErrorKind::other, QStringLiteral("directories are not loaded"));
    runTask(service->init());
    EXPECT_EQ(toasts.last(), "directories are not loaded");

    core->throwText = QStringLiteral("libtavrin-core.so: cannot open shared object file");
    // Left in place, the directories' error would be reported again and the exception from the
    // core would not be seen.
    directoriesError.reset();
    runTask(service->init());
    EXPECT_EQ(toasts.last(), "libtavrin-core.so: cannot open shared object file");
}

TEST_F(TavrinCoreServiceTest, InitAfterASuccessfulSetUpRaisesTheSignal) {
    runTask(service->init());
    EXPECT_TRUE(core->isInitialized());
    // Here the signal comes from init() itself, without any start().
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(lines(LoggerLevel::info).contains(QStringLiteral("Tavrin-core setup done")));
    // The stopped status is emitted by the failure path only; setup emits the current one.
    StreamLog<CoreStatus> statuses(service->watchStatus());
    ASSERT_TRUE(statuses.waitForItems(1));
    EXPECT_EQ(statuses.items[0], CoreStatus::stopped());
}

TEST_F(TavrinCoreServiceTest, FailedInitEmitsStoppedWithoutChangingTheCurrentStatus) {
    core->assign(scripted.target());
    StreamLog<CoreStatus> statuses(service->watchStatus());
    QCoreApplication::processEvents();                          // the stream starts forwarding
    // Makes the current status differ from the stopped one that the failed init() emits. With both
    // stopped, the last two checks could not tell emitting from storing.
    runTask(service->start(QStringLiteral("/p.json"), false));  // current: starting
    ASSERT_FALSE(statuses.items.empty());
    EXPECT_EQ(statuses.items.back(), CoreStatus::starting());
    core->result = QStringLiteral("refused");

    runTask(service->init());

    ASSERT_FALSE(statuses.items.empty());
    EXPECT_EQ(statuses.items.back(), CoreStatus::stopped());
    // The failure path emits stopped without storing it, so for now the listeners and
    // currentStatus() disagree.
    EXPECT_EQ(service->currentStatus(), CoreStatus::starting());
}

}  // namespace
}  // namespace velqor
