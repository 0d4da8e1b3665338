/*
 * Carries the application's requests to the core through two gRPC clients. The foreground client
 * parses configurations, makes WARP credentials and takes changed options first; the background
 * client starts, restarts and stops the proxy and selects or tests outbounds. A request is packed
 * into a protobuf message, awaited, and its answer mapped to a result: a refusal by the core
 * becomes failure text, while a gRPC error is thrown, returned or passed over depending on the
 * request. Long operations hold a QPointer to the service and their own share of the core, because
 * the service may be destroyed while they are suspended.
 */
#include "tavrincore/TavrinCoreService.h"

#include <functional>

#include "core/app_info/BuildInfo.h"
#include "core/async/FireAndForget.h"
#include "core/error/AnyErrorException.h"
#include "tavrincore/GrpcErrorException.h"
#include "tavrincore/client/GrpcResult.h"
#include "tavrincore/client/WarpWireguardConfigJson.h"

namespace velqor {

namespace {

QString disposedText() {
    return QStringLiteral("the core service was disposed");
}

QString errorText(const std::exception_ptr& error) {
    return AnyError::fromException(error).text;
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Shared by start() and restart(), so both send the same path, memory flag and name; restart()
// then sets its delay flag on top.
tvcore::StartRequest startRequest(const QString& path, bool disableMemoryLimit) {
    tvcore::StartRequest request;
    request.set_configpath(path.toStdString());
    request.set_disablememorylimit(disableMemoryLimit);
    request.set_configname(BuildInfo::appName().toStdString());
    return request;
}

// "<MESSAGE_TYPE> <message>".
QString refusalText(const tvcore::CoreInfoResponse& answer) {
    return fromStd(tvcore::MessageType_Name(answer.messagetype())) + QLatin1Char(' ') +
           fromStd(answer.message());
}

// "<RESPONSE_CODE> <message>".
template <class Answer>
QString responseText(tvcommon::ResponseCode code, const Answer& answer) {
    return fromStd(tvcommon::ResponseCode_Name(code)) + QLatin1Char(' ') +
           fromStd(answer.message());
}

// Runs `call`, a request answered with a response code: a code other than
// OK is the failure "<CODE> <message>"; every error is logged after
// `failureText` and thrown.
QCoro::Task<Result<void, QString>> answeredWithCode(
    std::function<QCoro::Task<GrpcResult<tvcommon::Response>>()> call, const Logger& logger,
    QString failureText) {
    try {
        const auto answer = co_await call();
        // Thrown inside the try, so a gRPC error is logged by the same handler as an exception
        // from `call` itself.
        if (!answer) {
            throw GrpcErrorException(answer.error());
        }
        if (answer->code() != tvcommon::OK) {
            // A refusal by code leaves as a returned failure and does not pass through the logging
            // below.
            co_return tl::unexpected(responseText(answer->code(), *answer));
        }
        co_return Result<void, QString>();
    } catch (...) {
        logger.error(failureText + errorText(std::current_exception()));
        throw;
    }
}

// A core that is not running yet answers "unavailable": logged and passed
// over. Any other error is thrown to the caller.
void passOverUnstarted(const GrpcError& error, const Logger& logger) {
    if (!error.isUnavailable()) {
        throw GrpcErrorException(error);
    }
    logger.debug(QStringLiteral("background core is not started yet! ") + error.toString());
}

// The error type is spelled out so that the value converts to the result type of start().
tl::unexpected<ConnectionFailure> connectionFailure(const QString& text) {
    return tl::unexpected<ConnectionFailure>(UnexpectedConnectionFailure::ofText(text));
}

}  // namespace

// status_ and logs_ are built from streams_, and public_ from both of them. Members are
// constructed in the order the class declares them, so that order must keep streams_ first of
// these and public_ last.
TavrinCoreService::TavrinCoreService(std::shared_ptr<CoreInterface> core, Dependencies dependencies,
                                     QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      dependencies_(std::move(dependencies)),
      streams_(*this, logger()),
      status_(*this, streams_, logger()),
      logs_(*this, streams_, logger()),
      public_(*this, core_, status_, logs_, dependencies_.logLevel, logger()) {}

TavrinCoreService::~TavrinCoreService() = default;

QCoro::Task<void> TavrinCoreService::init() {
    // The guarded pointer turns null when the service is destroyed during the wait, and the
    // coroutine then leaves without touching a member.
    QPointer<TavrinCoreService> self(this);
    const auto result = co_await setup();
    if (!self) {
        co_return;
    }
    // setup() reports its errors through its result, so what the handler below catches comes from
    // acting on that result: emitting the status, showing the toast or raising the signal.
    try {
        if (!result) {
            logger().error(result.error());
            status_.emitStatus(CoreStatus::stopped());
            dependencies_.showErrorToast(result.error());
        } else {
            logger().info(QStringLiteral("Tavrin-core setup done"));
            dependencies_.raiseRestartSignal();
        }
    } catch (...) {
        logger().error(QStringLiteral("error after core set-up"), AnyError::fromCurrentException());
    }
}

QCoro::Task<Result<void, QString>> TavrinCoreService::setup() {
    QPointer<TavrinCoreService> self(this);
    // An own share keeps the core alive across the waits below, even when the service and its
    // core_ are gone.
    auto core = core_;
    try {
        const auto directories = dependencies_.directories();
        if (!directories) {
            // Throwing leads to the handler at the end, which turns this error into failure text
            // like the others.
            throw AnyErrorException(directories.error());
        }
        const bool debug = dependencies_.debugMode();
        const QString result = co_await core->setup(*directories, debug);
        if (!self) {
            co_return tl::unexpected(disposedText());
        }
        // An empty text means success; a non-empty one is the core's reason for failing and
        // becomes the failure as it stands.
        if (!result.isEmpty()) {
            co_return tl::unexpected(result);
        }
        co_await logs_.listen(QStringLiteral("fg"), core->fgClient(), dependencies_.logLevel());
        if (!self) {
            co_return tl::unexpected(disposedText());
        }
        // Repeats the status already held, so that listeners have a value before the background
        // listener is started again.
        status_.emitStatus(status_.current());
        co_await status_.listen(core->bgClient());
        if (!self) {
            co_return tl::unexpected(disposedText());
        }
        co_return Result<void, QString>();
    } catch (...) {
        co_return tl::unexpected(errorText(std::current_exception()));
    }
}

QCoro::Task<Result<void, ConnectionFailure>> TavrinCoreService::start(QString path,
                                                                      bool disableMemoryLimit) {
    QPointer<TavrinCoreService> self(this);
    auto core = core_;
    // Published before the first wait, so the starting status is out while setupBackground() is
    // still working.
    status_.publish(CoreStatus::starting());
    logger().debug(QStringLiteral("starting"));
    co_await core->setupBackground();
    if (!self) {
        co_return connectionFailure(disposedText());
    }
    // Fetched after the wait, so this is the client as setupBackground() left it.
    const auto client = core->bgClient();
    const auto answer = co_await client->start(startRequest(path, disableMemoryLimit));
    if (!self) {
        co_return connectionFailure(disposedText());
    }
    if (!answer) {
        const GrpcError& error = answer.error();
        logger().error(QStringLiteral("failed to start bg core: ") + error.toString());
        // Raised on this path too, before the failure is returned, so the signal fires whether or
        // not the core answered.
        dependencies_.raiseRestartSignal();
        if (error.isUnavailable()) {
            co_return connectionFailure(QStringLiteral("background core is not started yet!"));
        }
        // The error's own message is preferred; toString() stands in when there is none.
        co_return connectionFailure(QStringLiteral("failed to start background core: ") +
                                    (error.hasMessage() ? error.message : error.toString()));
    }
    dependencies_.raiseRestartSignal();
    const auto type = answer->messagetype();
    // A core that already runs counts as a successful start. No status is published here, so it
    // stays at starting until something else, such as the status listener, changes it.
    if (type == tvcore::EMPTY || type == tvcore::ALREADY_STARTED) {
        co_return Result<void, ConnectionFailure>();
    }
    const QString text = QStringLiteral("failed to start core ") + refusalText(*answer);
    // The alert is picked by the wording of the core's message. "permission denied" contains
    // "denied" and gives requestVPNPermission; "port in use" does not and gives startFailed. The
    // match is case-sensitive, so "Denied" would also give startFailed.
    const auto alert = fromStd(answer->message()).contains(QLatin1String("denied"))
                           ? CoreAlert::requestVPNPermission
                           : CoreAlert::startFailed;
    status_.publish(CoreStatus::stopped(alert, text));
    // The failure is read back from the status just published, so the caller gets the same alert
    // as the status listeners. This depends on publish() updating current() at once and on a
    // status made with an alert returning it.
    co_return tl::unexpected<ConnectionFailure>(*status_.current().getCoreAlert());
}

QCoro::Task<Result<void, QString>> TavrinCoreService::stop() {
    QPointer<TavrinCoreService> self(this);
    auto core = core_;
    logger().debug(QStringLiteral("stopping"));
    // Held back until the end instead of being returned at once, because core->stop() must still
    // run and the stopped status must still be published.
    QString failure;
    try {
        const auto client = core->bgClient();
        const auto answer = co_await client->stop();
        if (!answer) {
            const GrpcError& error = answer.error();
            // Only an unknown error whose message lacks "HTTP/2" counts as a failed stop. An
            // unknown error saying "no instance" is kept as the failure, while an unavailable one,
            // or an unknown one saying "HTTP/2 stream closed", is ignored without a log line.
            if (error.isUnknown() && !error.message.contains(QLatin1String("HTTP/2"))) {
                failure = error.hasMessage()
                              ? error.message
                              : QStringLiteral("failed to stop core: ") + error.toString();
                logger().error(QStringLiteral("failed to stop bg core: ") + error.toString());
            }
        }
    } catch (...) {
        // An exception, for example from reading an unassigned client, is logged only; `failure`
        // stays empty and the stop goes on.
        logger().error(QStringLiteral("failed to stop bg core: ") +
                       errorText(std::current_exception()));
    }
    if (!self) {
        co_return tl::unexpected(disposedText());
    }
    co_await core->stop();
    if (!self) {
        co_return tl::unexpected(disposedText());
    }
    status_.publish(CoreStatus::stopped());
    if (!failure.isEmpty()) {
        co_return tl::unexpected(failure);
    }
    co_return Result<void, QString>();
}

QCoro::Task<Result<void, QString>> TavrinCoreService::restart(QString path,
                                                              bool disableMemoryLimit) {
    logger().debug(QStringLiteral("restarting"));
    const auto client = core_->bgClient();
    auto request = startRequest(path, disableMemoryLimit);
    // The one field that sets this request apart from the one start() sends.
    request.set_delaystart(true);
    const auto answer = co_await client->restart(std::move(request));
    if (!answer) {
        const GrpcError& error = answer.error();
        logger().error(QStringLiteral("failed to restart bg core: ") + error.toString());
        // The phrase tested is longer than in stop(): an unknown error saying "HTTP/2 stream
        // closed" is a failure here, while one containing "HTTP/2 error" is not.
        if (error.isUnknown() && !error.message.contains(QLatin1String("HTTP/2 error"))) {
            co_return tl::unexpected(
                error.hasMessage() ? error.message
                                   : QStringLiteral("failed to restart core: ") + error.toString());
        }
        // The remaining gRPC errors, an unavailable core among them, have been logged above and
        // count as success.
        co_return Result<void, QString>();
    }
    // Stricter than start(): ALREADY_STARTED is a refusal here, and only EMPTY passes.
    if (answer->messagetype() != tvcore::EMPTY) {
        co_return tl::unexpected(refusalText(*answer));
    }
    co_return Result<void, QString>();
}

QCoro::Task<Result<void, QString>> TavrinCoreService::changeOptions(QString optionsJson) {
    logger().debug(QStringLiteral("changing options"));
    auto core = core_;
    tvcore::ChangeTavrinSettingsRequest request;
    request.set_tavrinsettingsjson(optionsJson.toStdString());

    // The request is not moved, because the same message is sent to the background client below.
    const auto foreground = co_await core->fgClient()->changeTavrinSettings(request);
    if (!foreground) {
        // An unavailable foreground core ends the operation as a success without trying the
        // background one; any other error leaves by exception from this call.
        passOverUnstarted(foreground.error(), logger());
        co_return Result<void, QString>();
    }
    // Options the foreground core refuses are never sent to the background core.
    if (foreground->messagetype() != tvcore::EMPTY) {
        co_return tl::unexpected(refusalText(*foreground));
    }
    const auto background = co_await core->bgClient()->changeTavrinSettings(request);
    if (!background) {
        passOverUnstarted(background.error(), logger());
    }
    co_return Result<void, QString>();
}

QCoro::Task<Result<QString, QString>> TavrinCoreService::generateFullConfigByPath(QString path) {
    tvcore::ParseRequest request;
    request.set_configpath(path.toStdString());
    request.set_debug(false);
    const auto answer = co_await core_->fgClient()->parse(std::move(request));
    // Two kinds of failure are kept apart: a call without an answer throws, while an answer with a
    // code other than OK is returned as failure text.
    if (!answer) {
        throw GrpcErrorException(answer.error());
    }
    if (answer->responsecode() != tvcommon::OK) {
        co_return tl::unexpected(responseText(answer->responsecode(), *answer));
    }
    co_return fromStd(answer->content());
}

// Makes one parse attempt. validateConfigByPath() relies on the split between its two failures: a
// thrown gRPC error leads to a new set-up and a retry, whereas a configuration the core rejects
// comes back as a returned failure and is final.
QCoro::Task<Result<void, QString>> TavrinCoreService::parseOnce(QString path,
                                                                std::optional<QString> tempPath) {
    tvcore::ParseRequest request;
    request.set_configpath(path.toStdString());
    if (tempPath) {
        request.set_temppath(tempPath->toStdString());
    }
    request.set_debug(false);
    const auto answer = co_await core_->fgClient()->parse(std::move(request));
    if (!answer) {
        throw GrpcErrorException(answer.error());
    }
    if (answer->responsecode() != tvcommon::OK) {
        co_return tl::unexpected(responseText(answer->responsecode(), *answer));
    }
    co_return Result<void, QString>();
}

QCoro::Task<Result<void, QString>> TavrinCoreService::validateConfigByPath(QString path,
                                                                           QString tempPath) {
    QPointer<TavrinCoreService> self(this);
    try {
        // The wait has to happen inside the try: returning the task unawaited would let its
        // exception bypass the handler. Both paths are passed as copies because the second attempt
        // needs them again.
        co_return co_await parseOnce(path, tempPath);
    } catch (...) {
        // Retried below, after a new set-up.
    }
    if (!self) {
        co_return tl::unexpected(disposedText());
    }
    // Placed after the handler because C++ does not allow co_await inside a catch block. The
    // result is not examined; the second attempt decides the outcome.
    co_await setup();
    if (!self) {
        co_return tl::unexpected(disposedText());
    }
    co_return co_await parseOnce(path, tempPath);
}

// The access token comes before the account id. Both are plain strings, so swapping them at a call
// site would still compile.
QCoro::Task<Result<GeneratedWarpConfig, QString>> TavrinCoreService::generateWarpConfig(
    QString licenseKey, QString previousAccessToken, QString previousAccountId) {
    logger().debug(QStringLiteral("generating warp config"));
    tvcore::GenerateWarpConfigRequest request;
    request.set_licensekey(licenseKey.toStdString());
    request.set_accountid(previousAccountId.toStdString());
    request.set_accesstoken(previousAccessToken.toStdString());
    const auto answer = co_await core_->fgClient()->generateWarpConfig(std::move(request));
    if (!answer) {
        throw GrpcErrorException(answer.error());
    }
    GeneratedWarpConfig generated;
    generated.accessToken = fromStd(answer->account().accesstoken());
    generated.accountId = fromStd(answer->account().accountid());
    generated.log = fromStd(answer->log());
    generated.wireguardConfig = WarpWireguardConfigJson::encode(answer->config());
    co_return generated;
}

QCoro::Task<Result<void, QString>> TavrinCoreService::selectOutbound(QString groupTag,
                                                                     QString outboundTag) {
    logger().debug(QStringLiteral("selecting outbound"));
    tvcore::SelectOutboundRequest request;
    request.set_grouptag(groupTag.toStdString());
    request.set_outboundtag(outboundTag.toStdString());
    // This method is not a coroutine; it passes on the task of answeredWithCode(), whose frame
    // owns the lambda and through it the request and a share of the core. The lambda moves its
    // request out, so it can be run only once.
    return answeredWithCode(
        [core = core_, request = std::move(request)]() mutable {
            // The client is looked up when the lambda runs, inside the try of answeredWithCode(),
            // so an error in reading it is logged as well.
            return core->bgClient()->selectOutbound(std::move(request));
        },
        logger(), QStringLiteral("error selecting outbound: "));
}

QCoro::Task<Result<void, QString>> TavrinCoreService::urlTest(QString groupTag) {
    logger().debug(QStringLiteral("url test"));
    tvcore::UrlTestRequest request;
    request.set_tag(groupTag.toStdString());
    // Follows the pattern of selectOutbound(): the lambda owns what the call needs and gives its
    // request away on its single run.
    return answeredWithCode(
        [core = core_, request = std::move(request)]() mutable {
            return core->bgClient()->urlTest(std::move(request));
        },
        logger(), QStringLiteral("error in url test: "));
}

QCoro::Task<tl::expected<void, AnyError>> TavrinCoreService::clearLogs() {
    logger().debug(QStringLiteral("clearing logs"));
    logs_.clear();
    co_return tl::expected<void, AnyError>();
}

StreamPtr<CoreStatus> TavrinCoreService::watchStatus() {
    return public_.watchStatus();
}

StreamPtr<TavrinCoreService::LogBuffer> TavrinCoreService::watchLogs() {
    return public_.watchLogs();
}

StreamPtr<TavrinCoreService::GroupList> TavrinCoreService::watchActiveGroups() {
    return public_.watchActiveGroups();
}

StreamPtr<std::optional<tvcore::OutboundGroup>> TavrinCoreService::watchGroup() {
    return public_.watchGroup();
}

LogSubscription TavrinCoreService::watchLogs(Listener listener) {
    auto stream = watchLogs();
    // Held through a shared pointer so that the cancel closure returned below can own the
    // subscription after this method ends.
    auto subscription = std::make_shared<Subscription>(stream->listen(
        listener.onLogs,
        [onError = listener.onError](const AnyError& error) {
            // The error callback may be left empty; errors are then dropped.
            if (onError) {
                onError(error, error.stackTrace);
            }
        },
        listener.onDone));
    // The closure captures the stream too, which keeps it alive for as long as the returned handle
    // holds the closure.
    return LogSubscription([subscription, stream] { subscription->cancel(); });
}

}  // namespace velqor
