/*
 * Translates the core's status records into the application's status value, and a stopped status
 * into a connection failure. A record's state picks the variant; only the stopped one also carries
 * an alert, reduced from the record's message type, and the message. getCoreAlert then turns that
 * pair into a failure, so a stop without an alert counts as no failure.
 */
#include "singbox/model/CoreStatus.h"

#include "tvcore.pb.h"

namespace velqor {

namespace {

// Folds the core's message types into fewer alerts; several causes share one, so the detail
// survives only in the message. The result is never a permission alert, alreadyStarted or
// startFailed: even ALREADY_STARTED becomes startService.
std::optional<CoreAlert> alertOf(tvcore::MessageType type) {
    switch (type) {
        case tvcore::EMPTY:
            return std::nullopt;
        case tvcore::EMPTY_CONFIGURATION:
        case tvcore::ERROR_BUILDING_CONFIG:
        case tvcore::ERROR_PARSING_CONFIG:
        case tvcore::ERROR_READING_CONFIG:
        case tvcore::ERROR_EXTENSION:
            return CoreAlert::emptyConfiguration;
        case tvcore::START_COMMAND_SERVER:
            return CoreAlert::startCommandServer;
        case tvcore::CREATE_SERVICE:
        case tvcore::ALREADY_STOPPED:
            return CoreAlert::createService;
        case tvcore::START_SERVICE:
        case tvcore::UNEXPECTED_ERROR:
        case tvcore::ALREADY_STARTED:
        case tvcore::INSTANCE_NOT_FOUND:
        case tvcore::INSTANCE_NOT_STOPPED:
        case tvcore::INSTANCE_NOT_STARTED:
            return CoreAlert::startService;
        default:
            return std::nullopt;  // unknown numbers read as EMPTY
    }
}

}  // namespace

// The statuses without data are function-local statics, built on first use and handed out by
// reference.
const CoreStatus& CoreStatus::stopped() {
    static const CoreStatus value(Stopped{});
    return value;
}

CoreStatus CoreStatus::stopped(std::optional<CoreAlert> alert, std::optional<QString> message) {
    return CoreStatus(Stopped{alert, std::move(message)});
}

const CoreStatus& CoreStatus::starting() {
    static const CoreStatus value(Starting{});
    return value;
}

const CoreStatus& CoreStatus::started() {
    static const CoreStatus value(Started{});
    return value;
}

const CoreStatus& CoreStatus::stopping() {
    static const CoreStatus value(Stopping{});
    return value;
}

CoreStatus CoreStatus::fromCoreInfo(const tvcore::CoreInfoResponse& record) {
    switch (record.corestate()) {
        case tvcore::STARTING:
            return starting();
        case tvcore::STARTED:
            return started();
        case tvcore::STOPPING:
            return stopping();
        // A stopped state and any state number not listed above both end here. The message is
        // always set, even when the record's text is empty, so such a status differs from
        // stopped(), whose message is absent.
        default:
            return stopped(alertOf(record.messagetype()), QString::fromStdString(record.message()));
    }
}

std::optional<ConnectionFailure> CoreStatus::getCoreAlert() const {
    const auto* status = std::get_if<Stopped>(&value_);
    if (status == nullptr || !status->alert) {
        return std::nullopt;
    }
    // Three alerts have a failure type of their own, which takes the message unchanged. The rest
    // leave the switch and share the unexpected failure below.
    switch (*status->alert) {
        case CoreAlert::emptyConfiguration:
            return InvalidConfig{status->message};
        case CoreAlert::requestNotificationPermission:
            return MissingNotificationPermission{status->message};
        case CoreAlert::requestVPNPermission:
            return MissingVpnPermission{status->message};
        case CoreAlert::startCommandServer:
        case CoreAlert::createService:
        case CoreAlert::startService:
        case CoreAlert::alreadyStarted:
        case CoreAlert::startFailed:
            break;
    }
    // For example, createService with the message "port busy" gives "createService - port busy",
    // and without a message "createService - null".
    return UnexpectedConnectionFailure::ofText(coreAlertName(*status->alert) +
                                               QStringLiteral(" - ") +
                                               status->message.value_or(QStringLiteral("null")));
}

QString CoreStatus::toString() const {
    if (const auto* status = std::get_if<Stopped>(&value_)) {
        // Both values go into one arg() call, so a "%2" inside the message is not taken for a
        // placeholder. qHash in the header hashes this text too, so equal statuses must keep
        // giving equal text.
        return QStringLiteral("CoreStatus.stopped(alert: %1, message: %2)")
            .arg(status->alert ? toText(*status->alert) : QStringLiteral("null"),
                 status->message ? *status->message : QStringLiteral("null"));
    }
    if (is<Starting>()) {
        return QStringLiteral("CoreStatus.starting()");
    }
    if (is<Started>()) {
        return QStringLiteral("CoreStatus.started()");
    }
    return QStringLiteral("CoreStatus.stopping()");
}

}  // namespace velqor
