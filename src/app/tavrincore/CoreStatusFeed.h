#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <deque>
#include <memory>

#include "core/async/ReplaySubject.h"
#include "core/logger/Logger.h"
#include "singbox/model/CoreStatus.h"
#include "tvcore.pb.h"

namespace velqor {

class CoreClient;
class CoreStreamRegistry;

// The core facade's status: the current status, its replaying subject, and
// the background core's status stream held under "bgStatusListener".
//
// A status reaches every listener of `subject()` before the call that
// emitted it returns; one emitted while listeners are still being told of
// another is delivered right after, never inside a listener.
class CoreStatusFeed {
  public:
    static inline const QString streamKey = QStringLiteral("bgStatusListener");

    CoreStatusFeed(QObject& owner, CoreStreamRegistry& registry, const Logger& logger);

    CoreStatusFeed(const CoreStatusFeed&) = delete;
    CoreStatusFeed& operator=(const CoreStatusFeed&) = delete;

    const CoreStatus& current() const { return current_; }
    const std::shared_ptr<ReplaySubject<CoreStatus>>& subject() const { return subject_; }

    // Sets the current status to `status` and emits it.
    void publish(const CoreStatus& status);
    // Emits `status` without making it the current one.
    void emitStatus(const CoreStatus& status);

    // (Re)starts the status stream of `client` under its key.
    QCoro::Task<void> listen(std::shared_ptr<const CoreClient> client);

  private:
    void onRecord(const tvcore::CoreInfoResponse& record);
    void onStreamEnded();
    void onStreamCancelled();
    void stopIfStarted();

    QObject* owner_;
    CoreStreamRegistry& registry_;
    const Logger& logger_;
    CoreStatus current_ = CoreStatus::stopped();
    std::shared_ptr<ReplaySubject<CoreStatus>> subject_;
    std::deque<CoreStatus> pending_;
    bool emitting_ = false;
};

}  // namespace velqor
