#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <tl/expected.hpp>
#include <vector>

#include "core/async/Result.h"
#include "core/async/Stream.h"
#include "core/directories/Directories.h"
#include "core/error/AnyError.h"
#include "core/error/GrpcError.h"
#include "core/logger/InfraLogger.h"
#include "singbox/model/ConnectionFailure.h"
#include "singbox/model/CoreStatus.h"
#include "tavrincore/CoreInterface.h"
#include "tavrincore/CoreLogBuffer.h"
#include "tavrincore/CoreLogSource.h"
#include "tavrincore/CorePublicStreams.h"
#include "tavrincore/CoreStatusFeed.h"
#include "tavrincore/CoreStreamRegistry.h"
#include "tavrincore/GeneratedWarpConfig.h"
#include "tvcore.pb.h"

namespace velqor {

// The one way the rest of the application talks to the proxy core.
//
// Requests return a success-or-failure result and, as a rule, do not throw;
// the exceptions are named at each one. Streams do nothing until they are
// listened to. The status and the log call are held under the keys
// "bgStatusListener" and "fgLogListener": restarting one replaces it, never
// adds a second. The log has one call only, as the core sends each record
// on every log call.
//
// A status the service emits reaches every status listener before the
// operation that emitted it goes on (so before its caller resumes); a status
// emitted while listeners are still being told of another one is delivered
// right after, never inside a listener.
//
// The facade answers the requests itself; the status (CoreStatusFeed), the
// log buffer (CoreLogBuffer), the keyed streams (CoreStreamRegistry) and the
// streams it hands out (CorePublicStreams) each live in a part of their own.
//
// Logs on "TavrinCoreService". Never logs the options document, WARP
// credentials or the core's secret.
class TavrinCoreService : public QObject,
                          public CoreLogSource,
                          private InfraLogger<TavrinCoreService> {
    Q_OBJECT

  public:
    static constexpr int logBufferLimit = CoreLogBuffer::limit;

    // What the service reads from the rest of the application, each at the
    // moment it uses it.
    struct Dependencies {
        // The application directories; an error while they are not loaded.
        std::function<tl::expected<Directories, AnyError>()> directories;
        // The debug-mode flag.
        std::function<bool()> debugMode;
        // The "log-level" core option: trace, debug, info, warn, error, fatal
        // or panic.
        std::function<QString()> logLevel;
        std::function<void(const QString& message)> showErrorToast;
        // Raises the core restart signal once.
        std::function<void()> raiseRestartSignal;
    };

    using LogBuffer = CoreLogBuffer::Buffer;
    using GroupList = CorePublicStreams::GroupList;

    TavrinCoreService(std::shared_ptr<CoreInterface> core, Dependencies dependencies,
                      QObject* parent = nullptr);
    ~TavrinCoreService() override;

    const std::shared_ptr<CoreInterface>& core() const { return core_; }
    const CoreStatus& currentStatus() const { return status_.current(); }

    // Sets the core up; on failure logs it, emits stopped and shows an error
    // toast, on success raises the restart signal. Never throws.
    QCoro::Task<void> init();
    // Makes a core answer, then (re)starts the "fg" log listener, emits the
    // current status and (re)starts the status listener. Any error becomes
    // the failure, as its text.
    QCoro::Task<Result<void, QString>> setup();
    // Starts the proxy service with the configuration file at `path`. Errors
    // other than the core's gRPC statuses (an unassigned client) are thrown.
    QCoro::Task<Result<void, ConnectionFailure>> start(QString path, bool disableMemoryLimit);
    // Stops the proxy service; the status becomes stopped in any case.
    QCoro::Task<Result<void, QString>> stop();
    // Restarts the proxy service in place. Errors other than the core's gRPC
    // statuses are thrown.
    QCoro::Task<Result<void, QString>> restart(QString path, bool disableMemoryLimit);
    // Sends the options document (its compact JSON text) to the foreground,
    // then the background client. A core that is not running (UNAVAILABLE)
    // counts as success; other gRPC errors and other errors are thrown. The
    // text carries secrets and is never logged.
    QCoro::Task<Result<void, QString>> changeOptions(QString optionsJson);
    // The full configuration the core makes of the file at `path`. Errors are
    // thrown.
    QCoro::Task<Result<QString, QString>> generateFullConfigByPath(QString path);
    // Has the core check and store the configuration at `tempPath` as `path`.
    // When the first attempt throws, sets up once and tries once more; an
    // error of that second attempt is thrown.
    QCoro::Task<Result<void, QString>> validateConfigByPath(QString path, QString tempPath);
    // Errors are thrown.
    QCoro::Task<Result<GeneratedWarpConfig, QString>> generateWarpConfig(
        QString licenseKey, QString previousAccessToken, QString previousAccountId);
    // With a deadline of one second. Every error is logged and thrown.
    QCoro::Task<Result<void, QString>> selectOutbound(QString groupTag, QString outboundTag);
    // Every error is logged and thrown.
    QCoro::Task<Result<void, QString>> urlTest(QString groupTag);
    // Empties the log buffer without emitting it. Always succeeds.
    QCoro::Task<tl::expected<void, AnyError>> clearLogs() override;

    // Restarts the status listener, then forwards every status (the latest
    // first). Without a set-up the stream yields the unassigned-client error
    // and ends.
    StreamPtr<CoreStatus> watchStatus();
    // Restarts the "bg", then the "fg" log listener, then forwards the log
    // buffer (the current one first). Ends at once without a set-up.
    StreamPtr<LogBuffer> watchLogs();
    // The last received list first, then every list the core sends on
    // MainOutboundsInfo. Ends at once without a set-up.
    StreamPtr<GroupList> watchActiveGroups();
    // The first group of every list the core sends on OutboundsInfo (none for
    // an empty list). Ends at once without a set-up.
    StreamPtr<std::optional<tvcore::OutboundGroup>> watchGroup();

    // CoreLogSource: watchLogs() for the log repository.
    LogSubscription watchLogs(Listener listener) override;

  private:
    QCoro::Task<Result<void, QString>> parseOnce(QString path, std::optional<QString> tempPath);

    std::shared_ptr<CoreInterface> core_;
    Dependencies dependencies_;
    CoreStreamRegistry streams_;
    CoreStatusFeed status_;
    CoreLogBuffer logs_;
    CorePublicStreams public_;
};

}  // namespace velqor
