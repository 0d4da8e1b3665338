#include "tavrincore/TavrinCoreService.h"

#include "core/app_info/BuildInfo.h"
#include "core/async/Completer.h"
#include "core/async/FireAndForget.h"
#include "core/error/AnyErrorException.h"
#include "tavrincore/GrpcErrorException.h"
#include "tavrincore/client/CoreStream.h"
#include "tavrincore/client/WarpWireguardConfigJson.h"

namespace velqor {

namespace {

// Hands a group stream's error on to `run` and closes it at the error or the
// end of the stream.
template <class Run>
void closeOnEnd(CoreStream* stream, QObject* context, std::weak_ptr<Run> weak) {
    QObject::connect(stream, &CoreStream::error, context, [weak](const GrpcError& error) {
        if (auto live = weak.lock()) {
            live->addError(error.toAnyError());
            live->close();
        }
    });
    QObject::connect(stream, &CoreStream::end, context, [weak] {
        if (auto live = weak.lock()) {
            live->close();
        }
    });
}

const QString kStatusKey = QStringLiteral("bgStatusListener");
const QString kLogKeySuffix = QStringLiteral("LogListener");

QString disposedText() {
    return QStringLiteral("the core service was disposed");
}

QString errorText(const std::exception_ptr& error) {
    return AnyError::fromException(error).text;
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The core log level asked for, from the "log-level" option.
tvcore::LogLevel requestedLogLevel(const QString& option) {
    if (option == QLatin1String("trace")) {
        return tvcore::TRACE;
    }
    if (option == QLatin1String("debug")) {
        return tvcore::DEBUG;
    }
    if (option == QLatin1String("info")) {
        return tvcore::INFO;
    }
    if (option == QLatin1String("error")) {
        return tvcore::ERROR;
    }
    if (option == QLatin1String("fatal") || option == QLatin1String("panic")) {
        return tvcore::FATAL;
    }
    return tvcore::WARNING;  // "warn", the option's default
}

// The level at which a core record's lines are logged again.
LoggerLevel relogLevel(tvcore::LogLevel level) {
    switch (level) {
        case tvcore::DEBUG:
            return LoggerLevel::debug;
        case tvcore::WARNING:
            return LoggerLevel::warning;
        case tvcore::ERROR:
        case tvcore::FATAL:
            return LoggerLevel::error;
        default:
            return LoggerLevel::info;  // TRACE and INFO
    }
}

QString recordText(const tvcore::CoreInfoResponse& record) {
    return QStringLiteral("CoreInfoResponse(coreState: %1, messageType: %2, message: %3)")
        .arg(fromStd(tvcore::CoreStates_Name(record.corestate())),
             fromStd(tvcore::MessageType_Name(record.messagetype())), fromStd(record.message()));
}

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

// A stream object owned where it is held; let go of on the event loop, never
// inside one of its own signals.
template <class S>
std::shared_ptr<S> adopt(std::unique_ptr<S> stream) {
    return std::shared_ptr<S>(stream.release(), [](S* held) {
        held->cancel();
        held->deleteLater();
    });
}

CoreLogMessage toLogMessage(const tvcore::LogMessage& record) {
    CoreLogMessage message;
    message.level = record.level();
    message.type = record.type();
    message.message = fromStd(record.message());
    message.seconds = record.time().seconds();
    message.nanos = record.time().nanos();
    return message;
}

tl::unexpected<ConnectionFailure> connectionFailure(const QString& text) {
    return tl::unexpected<ConnectionFailure>(UnexpectedConnectionFailure::ofText(text));
}

bool isExpectedStreamEnd(const GrpcError& error) {
    if (error.isCancelled() || error.isUnavailable()) {
        return true;
    }
    return error.isUnknown() && error.message.contains(QLatin1String("HTTP/2"));
}

}  // namespace

TavrinCoreService::TavrinCoreService(std::shared_ptr<CoreInterface> core, Dependencies dependencies,
                                     QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      dependencies_(std::move(dependencies)),
      statusSubject_(ReplaySubject<CoreStatus>::create()),
      logSubject_(ReplaySubject<LogBuffer>::create()) {}

TavrinCoreService::~TavrinCoreService() = default;

// --- requests ---------------------------------------------------------------

QCoro::Task<void> TavrinCoreService::init() {
    QPointer<TavrinCoreService> self(this);
    const auto result = co_await setup();
    if (!self) {
        co_return;
    }
    try {
        if (!result) {
            logger().error(result.error());
            emitStatus(CoreStatus::stopped());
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
    auto core = core_;
    try {
        const auto directories = dependencies_.directories();
        if (!directories) {
            throw AnyErrorException(directories.error());
        }
        const bool debug = dependencies_.debugMode();
        const QString result = co_await core->setup(*directories, debug);
        if (!self) {
            co_return tl::unexpected(disposedText());
        }
        if (!result.isEmpty()) {
            co_return tl::unexpected(result);
        }
        co_await startListeningLogs(QStringLiteral("fg"), core->fgClient());
        if (!self) {
            co_return tl::unexpected(disposedText());
        }
        emitStatus(currentStatus_);
        co_await startListeningStatus(core->bgClient());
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
    publishStatus(CoreStatus::starting());
    logger().debug(QStringLiteral("starting"));
    co_await core->setupBackground();
    if (!self) {
        co_return connectionFailure(disposedText());
    }
    const auto client = core->bgClient();
    const auto answer = co_await client->start(startRequest(path, disableMemoryLimit));
    if (!self) {
        co_return connectionFailure(disposedText());
    }
    if (!answer) {
        const GrpcError& error = answer.error();
        logger().error(QStringLiteral("failed to start bg core: ") + error.toString());
        dependencies_.raiseRestartSignal();
        if (error.isUnavailable()) {
            co_return connectionFailure(QStringLiteral("background core is not started yet!"));
        }
        co_return connectionFailure(QStringLiteral("failed to start background core: ") +
                                    (error.hasMessage() ? error.message : error.toString()));
    }
    dependencies_.raiseRestartSignal();
    const auto type = answer->messagetype();
    if (type == tvcore::EMPTY || type == tvcore::ALREADY_STARTED) {
        co_return Result<void, ConnectionFailure>();
    }
    const QString text = QStringLiteral("failed to start core ") + refusalText(*answer);
    const auto alert = fromStd(answer->message()).contains(QLatin1String("denied"))
                           ? CoreAlert::requestVPNPermission
                           : CoreAlert::startFailed;
    publishStatus(CoreStatus::stopped(alert, text));
    co_return tl::unexpected<ConnectionFailure>(*currentStatus_.getCoreAlert());
}

QCoro::Task<Result<void, QString>> TavrinCoreService::stop() {
    QPointer<TavrinCoreService> self(this);
    auto core = core_;
    logger().debug(QStringLiteral("stopping"));
    QString failure;
    try {
        const auto client = core->bgClient();
        const auto answer = co_await client->stop();
        if (!answer) {
            const GrpcError& error = answer.error();
            if (error.isUnknown() && !error.message.contains(QLatin1String("HTTP/2"))) {
                failure = error.hasMessage()
                              ? error.message
                              : QStringLiteral("failed to stop core: ") + error.toString();
                logger().error(QStringLiteral("failed to stop bg core: ") + error.toString());
            }
        }
    } catch (...) {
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
    publishStatus(CoreStatus::stopped());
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
    request.set_delaystart(true);
    const auto answer = co_await client->restart(std::move(request));
    if (!answer) {
        const GrpcError& error = answer.error();
        logger().error(QStringLiteral("failed to restart bg core: ") + error.toString());
        if (error.isUnknown() && !error.message.contains(QLatin1String("HTTP/2 error"))) {
            co_return tl::unexpected(
                error.hasMessage() ? error.message
                                   : QStringLiteral("failed to restart core: ") + error.toString());
        }
        co_return Result<void, QString>();
    }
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

    const auto foreground = co_await core->fgClient()->changeTavrinSettings(request);
    if (!foreground) {
        if (!foreground.error().isUnavailable()) {
            throw GrpcErrorException(foreground.error());
        }
        logger().debug(QStringLiteral("background core is not started yet! ") +
                       foreground.error().toString());
        co_return Result<void, QString>();
    }
    if (foreground->messagetype() != tvcore::EMPTY) {
        co_return tl::unexpected(refusalText(*foreground));
    }
    const auto background = co_await core->bgClient()->changeTavrinSettings(request);
    if (!background) {
        if (!background.error().isUnavailable()) {
            throw GrpcErrorException(background.error());
        }
        logger().debug(QStringLiteral("background core is not started yet! ") +
                       background.error().toString());
    }
    co_return Result<void, QString>();
}

QCoro::Task<Result<QString, QString>> TavrinCoreService::generateFullConfigByPath(QString path) {
    tvcore::ParseRequest request;
    request.set_configpath(path.toStdString());
    request.set_debug(false);
    const auto answer = co_await core_->fgClient()->parse(std::move(request));
    if (!answer) {
        throw GrpcErrorException(answer.error());
    }
    if (answer->responsecode() != tvcommon::OK) {
        co_return tl::unexpected(responseText(answer->responsecode(), *answer));
    }
    co_return fromStd(answer->content());
}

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
        co_return co_await parseOnce(path, tempPath);
    } catch (...) {
        // Retried below, after a new set-up.
    }
    if (!self) {
        co_return tl::unexpected(disposedText());
    }
    co_await setup();
    if (!self) {
        co_return tl::unexpected(disposedText());
    }
    co_return co_await parseOnce(path, tempPath);
}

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
    try {
        tvcore::SelectOutboundRequest request;
        request.set_grouptag(groupTag.toStdString());
        request.set_outboundtag(outboundTag.toStdString());
        const auto answer = co_await core_->bgClient()->selectOutbound(std::move(request));
        if (!answer) {
            throw GrpcErrorException(answer.error());
        }
        if (answer->code() != tvcommon::OK) {
            co_return tl::unexpected(responseText(answer->code(), *answer));
        }
        co_return Result<void, QString>();
    } catch (...) {
        logger().error(QStringLiteral("error selecting outbound: ") +
                       errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<Result<void, QString>> TavrinCoreService::urlTest(QString groupTag) {
    logger().debug(QStringLiteral("url test"));
    try {
        tvcore::UrlTestRequest request;
        request.set_tag(groupTag.toStdString());
        const auto answer = co_await core_->bgClient()->urlTest(std::move(request));
        if (!answer) {
            throw GrpcErrorException(answer.error());
        }
        if (answer->code() != tvcommon::OK) {
            co_return tl::unexpected(responseText(answer->code(), *answer));
        }
        co_return Result<void, QString>();
    } catch (...) {
        logger().error(QStringLiteral("error in url test: ") + errorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<tl::expected<void, AnyError>> TavrinCoreService::clearLogs() {
    logger().debug(QStringLiteral("clearing logs"));
    logBuffer_.clear();
    co_return tl::expected<void, AnyError>();
}

// --- status -----------------------------------------------------------------

void TavrinCoreService::publishStatus(const CoreStatus& status) {
    currentStatus_ = status;
    emitStatus(status);
}

void TavrinCoreService::emitStatus(const CoreStatus& status) {
    pendingStatuses_.push_back(status);
    if (emittingStatus_) {
        return;  // delivered by the emission that is running
    }
    QPointer<TavrinCoreService> self(this);
    emittingStatus_ = true;
    auto subject = statusSubject_;
    while (self && !pendingStatuses_.empty()) {
        const CoreStatus next = pendingStatuses_.front();
        pendingStatuses_.pop_front();
        subject->add(next);
    }
    if (self) {
        emittingStatus_ = false;
    }
}

void TavrinCoreService::stopIfStarted() {
    if (currentStatus_.is<CoreStatus::Started>()) {
        currentStatus_ = CoreStatus::stopped();
    }
}

void TavrinCoreService::onStatusRecord(const tvcore::CoreInfoResponse& record) {
    logger().debug(QStringLiteral("status"), AnyError::of(ErrorKind::other, recordText(record)));
    stopIfStarted();
    publishStatus(CoreStatus::fromCoreInfo(record));
}

void TavrinCoreService::onStatusStreamEnded() {
    logger().info(QStringLiteral("bg status stream ended"));
    stopIfStarted();
    tvcore::CoreInfoResponse closing;
    closing.set_corestate(tvcore::STOPPED);
    publishStatus(CoreStatus::fromCoreInfo(closing));
}

void TavrinCoreService::onStatusStreamCancelled() {
    logger().debug(QStringLiteral("bg status stream cancelled"));
    stopIfStarted();
}

// --- logs -------------------------------------------------------------------

void TavrinCoreService::onLogRecord(const tvcore::LogMessage& record) {
    logBuffer_.push_back(toLogMessage(record));
    if (logBuffer_.size() > static_cast<std::size_t>(logBufferLimit)) {
        logBuffer_.erase(logBuffer_.begin());
    }
    logSubject_->add(logBuffer_);
    const LoggerLevel level = relogLevel(record.level());
    const QStringList lines = fromStd(record.message()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        logger().log(level, line);
    }
}

// --- keyed streams ----------------------------------------------------------

QCoro::Task<void> TavrinCoreService::releaseKey(QString key) {
    QPointer<TavrinCoreService> self(this);
    if (subscriptions_.contains(key)) {
        co_await stopListenSingle(key);
        if (!self) {
            co_return;
        }
    }
    // A restart of the same key that ran meanwhile gives way to this one.
    if (const auto held = subscriptions_.find(key); held != subscriptions_.end() && held->second) {
        held->second->cancel();
    }
    subscriptions_[key] = nullptr;
}

void TavrinCoreService::holdKeyed(const QString& key, std::unique_ptr<CoreStream> opened) {
    CoreStream* stream = opened.release();
    stream->setParent(this);
    // Gone once its call has finished; until then it may still report.
    connect(stream, &CoreStream::closed, stream, &QObject::deleteLater);
    connect(stream, &CoreStream::error, this, [this, key, stream](const GrpcError& error) {
        onKeyedStreamError(key, stream, error);
    });
    subscriptions_[key] = stream;
}

void TavrinCoreService::onKeyedStreamError(const QString& key, CoreStream* stream,
                                           const GrpcError& error) {
    if (isExpectedStreamEnd(error)) {
        logger().debug(key + QStringLiteral(" closed: ") + error.toString());
    } else {
        logger().error(key + QStringLiteral(" failed"), error.toAnyError());
    }
    const auto held = subscriptions_.find(key);
    if (held != subscriptions_.end() && held->second == stream) {
        stream->cancel();
        subscriptions_.erase(held);
    }
}

QCoro::Task<void> TavrinCoreService::stopListenSingle(QString prefix) {
    QPointer<TavrinCoreService> self(this);
    QStringList keys;
    for (const auto& [key, stream] : subscriptions_) {
        if (key.startsWith(prefix)) {
            keys << key;
        }
    }
    for (const QString& key : keys) {
        const auto held = subscriptions_.find(key);
        if (held == subscriptions_.end()) {
            continue;
        }
        const QPointer<CoreStream> stream = held->second;
        if (stream && !stream->isClosed()) {
            Completer<void> closed;
            connect(stream, &CoreStream::closed, stream, [closed] { closed.complete(); });
            connect(stream, &QObject::destroyed, [closed] { closed.complete(); });
            stream->cancel();
            co_await closed.future();
            if (!self) {
                co_return;
            }
        }
        const auto still = subscriptions_.find(key);
        if (still != subscriptions_.end() && still->second == stream) {
            subscriptions_.erase(still);
        }
    }
}

QCoro::Task<void> TavrinCoreService::startListeningStatus(
    std::shared_ptr<const CoreClient> client) {
    QPointer<TavrinCoreService> self(this);
    co_await releaseKey(kStatusKey);
    if (!self) {
        co_return;
    }
    auto stream = client->coreInfoListener();
    auto* raw = stream.get();
    auto endedNormally = std::make_shared<bool>(false);
    connect(raw, &CoreInfoStream::item, this,
            [this](const tvcore::CoreInfoResponse& record) { onStatusRecord(record); });
    connect(raw, &CoreStream::end, this, [this, endedNormally] {
        *endedNormally = true;
        onStatusStreamEnded();
    });
    connect(raw, &CoreStream::closed, this, [this, endedNormally] {
        if (!*endedNormally) {
            onStatusStreamCancelled();
        }
    });
    holdKeyed(kStatusKey, std::move(stream));
}

QCoro::Task<void> TavrinCoreService::startListeningLogs(QString prefix,
                                                        std::shared_ptr<const CoreClient> client) {
    QPointer<TavrinCoreService> self(this);
    const QString key = prefix + kLogKeySuffix;
    tvcore::LogRequest request;
    request.set_level(requestedLogLevel(dependencies_.logLevel()));
    co_await releaseKey(key);
    if (!self) {
        co_return;
    }
    auto stream = client->logListener(request);
    connect(stream.get(), &LogMessageStream::item, this,
            [this](const tvcore::LogMessage& record) { onLogRecord(record); });
    holdKeyed(key, std::move(stream));
}

// --- public streams ---------------------------------------------------------

StreamPtr<CoreStatus> TavrinCoreService::watchStatus() {
    QPointer<TavrinCoreService> self(this);
    return CoreFacadeStream<CoreStatus>::create(
        this, [self](std::shared_ptr<CoreFacadeStream<CoreStatus>::Run> run) {
            if (self) {
                fireAndForget(self->runWatchStatus(std::move(run)), "core status stream");
            }
        });
}

QCoro::Task<void> TavrinCoreService::runWatchStatus(
    std::shared_ptr<CoreFacadeStream<CoreStatus>::Run> run) {
    QPointer<TavrinCoreService> self(this);
    std::optional<AnyError> failure;
    try {
        co_await startListeningStatus(core_->bgClient());
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (failure) {
        run->addError(*failure);
        run->close();
        co_return;
    }
    if (!self || !run->active()) {
        co_return;
    }
    std::weak_ptr<CoreFacadeStream<CoreStatus>::Run> weak = run;
    run->hold(statusSubject_->listen([weak](const CoreStatus& status) {
        if (auto live = weak.lock()) {
            live->add(status);
        }
    }));
}

StreamPtr<TavrinCoreService::LogBuffer> TavrinCoreService::watchLogs() {
    QPointer<TavrinCoreService> self(this);
    return CoreFacadeStream<LogBuffer>::create(
        this, [self](std::shared_ptr<CoreFacadeStream<LogBuffer>::Run> run) {
            if (self) {
                fireAndForget(self->runWatchLogs(std::move(run)), "core log stream");
            }
        });
}

QCoro::Task<void> TavrinCoreService::runWatchLogs(
    std::shared_ptr<CoreFacadeStream<LogBuffer>::Run> run) {
    QPointer<TavrinCoreService> self(this);
    auto core = core_;
    if (!core->isInitialized()) {
        logger().debug(QStringLiteral("core is not initialized, returning empty log stream"));
        run->close();
        co_return;
    }
    std::optional<AnyError> failure;
    try {
        co_await startListeningLogs(QStringLiteral("bg"), core->bgClient());
        if (self) {
            co_await startListeningLogs(QStringLiteral("fg"), core->fgClient());
        }
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (failure) {
        logger().error(QStringLiteral("error watching logs: ") + failure->text);
        run->addError(*failure);
        run->close();
        co_return;
    }
    if (!self || !run->active()) {
        co_return;
    }
    std::weak_ptr<CoreFacadeStream<LogBuffer>::Run> weak = run;
    run->hold(logSubject_->listen([weak](const LogBuffer& buffer) {
        if (auto live = weak.lock()) {
            live->add(buffer);
        }
    }));
}

LogSubscription TavrinCoreService::watchLogs(Listener listener) {
    auto stream = watchLogs();
    auto subscription = std::make_shared<Subscription>(stream->listen(
        listener.onLogs,
        [onError = listener.onError](const AnyError& error) {
            if (onError) {
                onError(error, error.stackTrace);
            }
        },
        listener.onDone));
    return LogSubscription([subscription, stream] { subscription->cancel(); });
}

StreamPtr<TavrinCoreService::GroupList> TavrinCoreService::watchActiveGroups() {
    QPointer<TavrinCoreService> self(this);
    return CoreFacadeStream<GroupList>::create(
        this, [self](std::shared_ptr<CoreFacadeStream<GroupList>::Run> run) {
            if (self) {
                self->runWatchActiveGroups(run);
            }
        });
}

void TavrinCoreService::runWatchActiveGroups(
    const std::shared_ptr<CoreFacadeStream<GroupList>::Run>& run) {
    logger().info(QStringLiteral("watching active groups"));
    if (!core_->isInitialized()) {
        logger().debug(QStringLiteral("core is not initialized, returning empty group stream"));
        run->close();
        return;
    }
    std::shared_ptr<OutboundGroupListStream> stream;
    try {
        stream = adopt(core_->bgClient()->mainOutboundsInfo());
    } catch (...) {
        const auto error = AnyError::fromCurrentException();
        logger().error(QStringLiteral("error watching active groups: ") + error.text);
        run->addError(error);
        run->close();
        return;
    }
    std::weak_ptr<CoreFacadeStream<GroupList>::Run> weak = run;
    connect(stream.get(), &OutboundGroupListStream::item, this,
            [this, weak](const tvcore::OutboundGroupList& list) {
                lastGroups_.assign(list.items().begin(), list.items().end());
                if (auto live = weak.lock()) {
                    live->add(lastGroups_);
                }
            });
    closeOnEnd(stream.get(), this, weak);
    run->add(lastGroups_);
    run->hold(Subscription([stream] { stream->cancel(); }));
}

StreamPtr<std::optional<tvcore::OutboundGroup>> TavrinCoreService::watchGroup() {
    using Group = std::optional<tvcore::OutboundGroup>;
    QPointer<TavrinCoreService> self(this);
    return CoreFacadeStream<Group>::create(
        this, [self](std::shared_ptr<CoreFacadeStream<Group>::Run> run) {
            if (self) {
                self->runWatchGroup(run);
            }
        });
}

void TavrinCoreService::runWatchGroup(
    const std::shared_ptr<CoreFacadeStream<std::optional<tvcore::OutboundGroup>>::Run>& run) {
    using Run = CoreFacadeStream<std::optional<tvcore::OutboundGroup>>::Run;
    logger().debug(QStringLiteral("watching group"));
    if (!core_->isInitialized()) {
        logger().debug(QStringLiteral("core is not initialized, returning empty group stream"));
        run->close();
        return;
    }
    std::shared_ptr<OutboundGroupListStream> stream;
    try {
        stream = adopt(core_->bgClient()->outboundsInfo());
    } catch (...) {
        const auto error = AnyError::fromCurrentException();
        logger().error(QStringLiteral("error watching group: ") + error.text);
        run->addError(error);
        run->close();
        return;
    }
    std::weak_ptr<Run> weak = run;
    connect(stream.get(), &OutboundGroupListStream::item, this,
            [weak](const tvcore::OutboundGroupList& list) {
                if (auto live = weak.lock()) {
                    live->add(list.items().empty()
                                  ? std::nullopt
                                  : std::optional<tvcore::OutboundGroup>(list.items(0)));
                }
            });
    closeOnEnd(stream.get(), this, weak);
    run->hold(Subscription([stream] { stream->cancel(); }));
}

}  // namespace velqor
