/*
 * Checks the path from a core info record to the failure a user would see: fromCoreInfo turns the
 * record into a CoreStatus, and getCoreAlert turns a stopped status with an alert into a
 * ConnectionFailure. The tests cover each step alone and end with one record that takes the whole
 * path. Message types and alerts are not matched one to one, so several types share an alert. Text
 * forms, equality and hashing are checked as well.
 */
#include <gtest/gtest.h>

#include "singbox/model/CoreStatus.h"
#include "tvcore.pb.h"

namespace velqor {
namespace {

// Fields not passed in are left unset in the record, which is different from setting them to an
// empty value; the bare stopped test depends on this.
tvcore::CoreInfoResponse coreInfo(tvcore::CoreStates state,
                                  std::optional<tvcore::MessageType> type = std::nullopt,
                                  std::optional<std::string> message = std::nullopt) {
    tvcore::CoreInfoResponse response;
    response.set_corestate(state);
    if (type) {
        response.set_messagetype(*type);
    }
    if (message) {
        response.set_message(*message);
    }
    return response;
}

TEST(CoreStatusTest, RunningStatesMapToTheirConstants) {
    EXPECT_EQ(CoreStatus::fromCoreInfo(coreInfo(tvcore::STARTING)), CoreStatus::starting());
    // The message type and text sent along are dropped for a started core: the result equals a
    // plain started status.
    EXPECT_EQ(CoreStatus::fromCoreInfo(coreInfo(tvcore::STARTED, tvcore::START_SERVICE, "x")),
              CoreStatus::started());
    EXPECT_EQ(CoreStatus::fromCoreInfo(coreInfo(tvcore::STOPPING)), CoreStatus::stopping());
}

TEST(CoreStatusTest, StoppedRecordsTakeTheirAlertFromTheMessageType) {
    struct Case {
        tvcore::MessageType type;
        std::optional<CoreAlert> alert;
    };
    // Five configuration and extension types share emptyConfiguration, and six types end in
    // startService, among them ALREADY_STARTED. ALREADY_STOPPED gives createService, so an alert
    // cannot be derived from the type's name. EMPTY is the one type here without an alert.
    const std::vector<Case> cases = {
        {tvcore::EMPTY, std::nullopt},
        {tvcore::EMPTY_CONFIGURATION, CoreAlert::emptyConfiguration},
        {tvcore::ERROR_BUILDING_CONFIG, CoreAlert::emptyConfiguration},
        {tvcore::ERROR_PARSING_CONFIG, CoreAlert::emptyConfiguration},
        {tvcore::ERROR_READING_CONFIG, CoreAlert::emptyConfiguration},
        {tvcore::ERROR_EXTENSION, CoreAlert::emptyConfiguration},
        {tvcore::START_COMMAND_SERVER, CoreAlert::startCommandServer},
        {tvcore::CREATE_SERVICE, CoreAlert::createService},
        {tvcore::ALREADY_STOPPED, CoreAlert::createService},
        {tvcore::START_SERVICE, CoreAlert::startService},
        {tvcore::UNEXPECTED_ERROR, CoreAlert::startService},
        {tvcore::ALREADY_STARTED, CoreAlert::startService},
        {tvcore::INSTANCE_NOT_FOUND, CoreAlert::startService},
        {tvcore::INSTANCE_NOT_STOPPED, CoreAlert::startService},
        {tvcore::INSTANCE_NOT_STARTED, CoreAlert::startService},
    };
    for (const auto& c : cases) {
        // The same text goes with each type, which shows that the message is kept even where EMPTY
        // gives no alert.
        const auto status = CoreStatus::fromCoreInfo(coreInfo(tvcore::STOPPED, c.type, "why"));
        EXPECT_EQ(status, CoreStatus::stopped(c.alert, QStringLiteral("why")))
            << tvcore::MessageType_Name(c.type);
    }
}

TEST(CoreStatusTest, BareStoppedRecordHasAnEmptyMessageNotAnAbsentOne) {
    const auto status = CoreStatus::fromCoreInfo(coreInfo(tvcore::STOPPED));
    // An unset protobuf string reads as empty, so the status holds a message that is present but
    // empty. That differs from stopped() without arguments, which holds none: the text forms end
    // in "message: " and "message: null".
    EXPECT_EQ(status, CoreStatus::stopped(std::nullopt, QString()));
    EXPECT_NE(status, CoreStatus::stopped());
    EXPECT_FALSE(status.getCoreAlert().has_value());
    EXPECT_EQ(status.toString(), "CoreStatus.stopped(alert: null, message: )");
    EXPECT_EQ(CoreStatus::stopped().toString(), "CoreStatus.stopped(alert: null, message: null)");
}

TEST(CoreStatusTest, TextFormsEqualityAndHash) {
    EXPECT_EQ(CoreStatus::starting().toString(), "CoreStatus.starting()");
    EXPECT_EQ(CoreStatus::started().toString(), "CoreStatus.started()");
    EXPECT_EQ(CoreStatus::stopping().toString(), "CoreStatus.stopping()");
    const auto failed = CoreStatus::stopped(CoreAlert::startFailed, QStringLiteral("m"));
    EXPECT_EQ(failed.toString(), "CoreStatus.stopped(alert: CoreAlert.startFailed, message: m)");
    EXPECT_EQ(failed, CoreStatus::stopped(CoreAlert::startFailed, QStringLiteral("m")));
    // Equal values must have equal hashes, or lookups in a QHash or QSet would miss them. Unequal
    // values may share a hash, so the reverse is not checked.
    EXPECT_EQ(qHash(failed),
              qHash(CoreStatus::stopped(CoreAlert::startFailed, QStringLiteral("m"))));
    EXPECT_NE(failed, CoreStatus::stopped(CoreAlert::startService, QStringLiteral("m")));
    EXPECT_NE(CoreStatus::started(), CoreStatus::starting());
}

TEST(CoreStatusTest, CoreAlertBecomesTheConnectionFailure) {
    const QString message = QStringLiteral("core said so");
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::emptyConfiguration, message).getCoreAlert(),
              ConnectionFailure(InvalidConfig{message}));
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::requestNotificationPermission, message).getCoreAlert(),
              ConnectionFailure(MissingNotificationPermission{message}));
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::requestVPNPermission, message).getCoreAlert(),
              ConnectionFailure(MissingVpnPermission{message}));
    // These five alerts have no failure kind of their own. They become an unexpected failure whose
    // text joins the alert's name and the message, for example "startFailed - core said so".
    for (const auto alert :
         {CoreAlert::startCommandServer, CoreAlert::createService, CoreAlert::startService,
          CoreAlert::alreadyStarted, CoreAlert::startFailed}) {
        EXPECT_EQ(CoreStatus::stopped(alert, message).getCoreAlert(),
                  ConnectionFailure(UnexpectedConnectionFailure::ofText(
                      coreAlertName(alert) + QStringLiteral(" - core said so"))));
    }
    EXPECT_FALSE(CoreStatus::started().getCoreAlert().has_value());
    // Being stopped is not a failure in itself: without an alert there is nothing to report.
    EXPECT_FALSE(CoreStatus::stopped().getCoreAlert().has_value());
}

TEST(CoreStatusTest, AlreadyStartedRecordReadsAsAnUnexpectedStartServiceFailure) {
    // Follows one record through both steps: ALREADY_STARTED first becomes the startService alert,
    // not alreadyStarted, and the alert's name is then joined with "busy" to give "startService -
    // busy".
    const auto status =
        CoreStatus::fromCoreInfo(coreInfo(tvcore::STOPPED, tvcore::ALREADY_STARTED, "busy"));
    const auto failure = status.getCoreAlert();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(connectionFailureToString(*failure),
              "ConnectionFailure.unexpected(error: startService - busy, stackTrace: null)");
}

}  // namespace
}  // namespace velqor
