#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/Stream.h"
#include "core/logger/Logger.h"
#include "singbox/model/CoreStatus.h"
#include "tavrincore/CoreFacadeStream.h"
#include "tavrincore/CoreLogBuffer.h"
#include "tvcore.pb.h"

namespace velqor {

class CoreClient;
class CoreInterface;
class OutboundGroupListStream;
class CoreStatusFeed;

// The streams the core facade hands out (see TavrinCoreService's watch
// calls). Each does nothing until it is listened to (CoreFacadeStream);
// their work runs in the context of `owner`.
class CorePublicStreams {
  public:
    using GroupList = std::vector<tvcore::OutboundGroup>;
    using Group = std::optional<tvcore::OutboundGroup>;

    CorePublicStreams(QObject& owner, std::shared_ptr<CoreInterface> core, CoreStatusFeed& status,
                      CoreLogBuffer& logs, std::function<QString()> logLevel, const Logger& logger);

    CorePublicStreams(const CorePublicStreams&) = delete;
    CorePublicStreams& operator=(const CorePublicStreams&) = delete;

    StreamPtr<CoreStatus> watchStatus();
    StreamPtr<CoreLogBuffer::Buffer> watchLogs();
    StreamPtr<GroupList> watchActiveGroups();
    StreamPtr<Group> watchGroup();

  private:
    QCoro::Task<void> runWatchStatus(std::shared_ptr<CoreFacadeStream<CoreStatus>::Run> run);
    QCoro::Task<void> runWatchLogs(
        std::shared_ptr<CoreFacadeStream<CoreLogBuffer::Buffer>::Run> run);
    void runWatchActiveGroups(const std::shared_ptr<CoreFacadeStream<GroupList>::Run>& run);
    void runWatchGroup(const std::shared_ptr<CoreFacadeStream<Group>::Run>& run);
    // The background client's group stream that `open` makes; none (and
    // `run` ended, the error logged after `failureText`) when the core is
    // not initialized or opening fails.
    template <class Run>
    std::shared_ptr<OutboundGroupListStream> openGroupStream(
        Run& run, std::unique_ptr<OutboundGroupListStream> (CoreClient::*open)() const,
        const QString& failureText);
    // Hands every list of `stream` to `onList` (with the run, or null once
    // it is gone), ends `run` with the stream and cancels the stream when
    // `run` stops.
    template <class Run, class OnList>
    void followGroupStream(const std::shared_ptr<OutboundGroupListStream>& stream,
                           const std::shared_ptr<Run>& run, OnList onList);

    QObject* owner_;
    std::shared_ptr<CoreInterface> core_;
    CoreStatusFeed& status_;
    CoreLogBuffer& logs_;
    std::function<QString()> logLevel_;
    const Logger& logger_;
    GroupList lastGroups_;
};

}  // namespace velqor
