/*
 * Turns the background core's records into statuses and delivers them in order through one
 * subject. `listen` replaces the running stream and connects the new one: a record or a normal end
 * is published, while a cancelled stream only corrects the current status in silence. Every
 * emission passes through one queue, which keeps the order when a listener itself causes another
 * status.
 */
#include "tavrincore/CoreStatusFeed.h"

#include <QPointer>

#include "core/error/AnyError.h"
#include "tavrincore/CoreStreamRegistry.h"
#include "tavrincore/client/CoreClient.h"
#include "tavrincore/client/CoreInfoStream.h"

namespace velqor {

namespace {

QString statusRecordText(const tvcore::CoreInfoResponse& record) {
    return QStringLiteral("CoreInfoResponse(coreState: %1, messageType: %2, message: %3)")
        .arg(QString::fromStdString(tvcore::CoreStates_Name(record.corestate())),
             QString::fromStdString(tvcore::MessageType_Name(record.messagetype())),
             QString::fromStdString(record.message()));
}

}  // namespace

CoreStatusFeed::CoreStatusFeed(QObject& owner, CoreStreamRegistry& registry, const Logger& logger)
    : owner_(&owner),
      registry_(registry),
      logger_(logger),
      subject_(ReplaySubject<CoreStatus>::create()) {}

void CoreStatusFeed::publish(const CoreStatus& status) {
    // Set before emitting, so a listener that reads `current()` sees at least this status. If a
    // listener of A publishes B, `current()` is B while the others are still being told of A.
    current_ = status;
    emitStatus(status);
}

void CoreStatusFeed::emitStatus(const CoreStatus& status) {
    pending_.push_back(status);
    if (emitting_) {
        return;  // delivered by the emission that is running
    }
    // A listener may destroy the owner and this object with it. The loop therefore checks `owner`
    // before it touches a member again, and the local `subject` keeps the subject alive through
    // its own `add`.
    QPointer<QObject> owner(owner_);
    emitting_ = true;
    auto subject = subject_;
    while (owner && !pending_.empty()) {
        // Copied and removed first, because listeners may append to the queue during `add`.
        const CoreStatus next = pending_.front();
        pending_.pop_front();
        subject->add(next);
    }
    if (owner) {
        emitting_ = false;
    }
}

void CoreStatusFeed::stopIfStarted() {
    // Nothing is emitted here, and other states such as a start in progress stay as they are.
    if (current_.is<CoreStatus::Started>()) {
        current_ = CoreStatus::stopped();
    }
}

void CoreStatusFeed::onRecord(const tvcore::CoreInfoResponse& record) {
    logger_.debug(QStringLiteral("status"),
                  AnyError::of(ErrorKind::other, statusRecordText(record)));
    stopIfStarted();
    publish(CoreStatus::fromCoreInfo(record));
}

void CoreStatusFeed::onStreamEnded() {
    logger_.info(QStringLiteral("bg status stream ended"));
    stopIfStarted();
    // A made-up closing record sends the end through the same conversion as a real one.
    tvcore::CoreInfoResponse closing;
    closing.set_corestate(tvcore::STOPPED);
    publish(CoreStatus::fromCoreInfo(closing));
}

void CoreStatusFeed::onStreamCancelled() {
    logger_.debug(QStringLiteral("bg status stream cancelled"));
    stopIfStarted();
}

QCoro::Task<void> CoreStatusFeed::listen(std::shared_ptr<const CoreClient> client) {
    QPointer<QObject> owner(owner_);
    // Waiting lets the old stream's closing be handled before the new stream can report; a late
    // one could turn a fresh started status into stopped.
    co_await registry_.release(streamKey);
    if (!owner) {
        co_return;
    }
    auto stream = client->coreInfoListener();
    auto* raw = stream.get();
    // Tells the two endings apart when `closed` arrives: after `end` it is ignored, otherwise it
    // counts as a cancellation. It is shared because the handlers outlive this coroutine.
    auto endedNormally = std::make_shared<bool>(false);
    QObject::connect(raw, &CoreInfoStream::item, owner_,
                     [this](const tvcore::CoreInfoResponse& record) { onRecord(record); });
    QObject::connect(raw, &CoreStream::end, owner_, [this, endedNormally] {
        *endedNormally = true;
        onStreamEnded();
    });
    QObject::connect(raw, &CoreStream::closed, owner_, [this, endedNormally] {
        if (!*endedNormally) {
            onStreamCancelled();
        }
    });
    registry_.hold(streamKey, std::move(stream));
}

}  // namespace velqor
