/*
 * Gives out streams that do their work only when someone listens: each watch call returns a facade
 * stream whose starter gets a run, the listener's end of it. Status and log starters first get the
 * shared source going, then subscribe the run to that source's subject, so its listeners share one
 * core call. Group starters open a core call of their own for each run and tie the two together,
 * so that either one stopping ends the other. A start that fails, or finds no initialized core
 * where that is checked, closes the run, so a listener is not left waiting.
 */
#include "tavrincore/CorePublicStreams.h"

#include <QPointer>

#include "core/async/FireAndForget.h"
#include "core/async/Subscription.h"
#include "core/error/AnyError.h"
#include "tavrincore/CoreInterface.h"
#include "tavrincore/CoreStatusFeed.h"
#include "tavrincore/client/CoreClient.h"
#include "tavrincore/client/OutboundGroupListStream.h"

namespace velqor {

namespace {

// Hands a group stream's error on to `run` and closes it at the error or the
// end of the stream.
template <class Run>
void closeOnEnd(CoreStream* stream, QObject* context, std::weak_ptr<Run> weak) {
    // The handlers hold the run weakly because the run itself holds the stream through its
    // subscription (see followGroupStream); a strong pointer here would close a circle and keep
    // both alive. The error is added before the close, so the listener learns why its stream
    // ended.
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

// A stream object owned where it is held; let go of on the event loop, never
// inside one of its own signals.
template <class S>
std::shared_ptr<S> adopt(std::unique_ptr<S> stream) {
    // The last reference can go while the stream is emitting: an error closes the run, and the run
    // may then drop the subscription that holds the stream. Deleting it there would destroy the
    // sender in the middle of its signal, so the call is cancelled at once and the object deleted
    // later.
    return std::shared_ptr<S>(stream.release(), [](S* held) {
        held->cancel();
        held->deleteLater();
    });
}

}  // namespace

CorePublicStreams::CorePublicStreams(QObject& owner, std::shared_ptr<CoreInterface> core,
                                     CoreStatusFeed& status, CoreLogBuffer& logs,
                                     std::function<QString()> logLevel, const Logger& logger)
    : owner_(&owner),
      core_(std::move(core)),
      status_(status),
      logs_(logs),
      logLevel_(std::move(logLevel)),
      logger_(logger) {}

StreamPtr<CoreStatus> CorePublicStreams::watchStatus() {
    QPointer<QObject> owner(owner_);
    // The starter may run long after this call has returned, so `this` is used only once `owner`
    // shows that the owner still lives. The other watch calls guard themselves the same way.
    return CoreFacadeStream<CoreStatus>::create(
        owner_, [this, owner](std::shared_ptr<CoreFacadeStream<CoreStatus>::Run> run) {
            if (owner) {
                fireAndForget(runWatchStatus(std::move(run)), "core status stream");
            }
        });
}

QCoro::Task<void> CorePublicStreams::runWatchStatus(
    std::shared_ptr<CoreFacadeStream<CoreStatus>::Run> run) {
    QPointer<QObject> owner(owner_);
    std::optional<AnyError> failure;
    try {
        // Every new listener restarts the background status stream. Earlier listeners lose nothing
        // by it, since they are subscribed to the feed's subject and not to the stream.
        co_await status_.listen(core_->bgClient());
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (failure) {
        run->addError(*failure);
        run->close();
        co_return;
    }
    // Both can change during the await: the owner may be gone, which makes `status_` unusable, or
    // the listener may have left, and a subscription would then serve nobody. The failure branch
    // above can go first because it touches only `run`.
    if (!owner || !run->active()) {
        co_return;
    }
    std::weak_ptr<CoreFacadeStream<CoreStatus>::Run> weak = run;
    // The run owns this subscription, so the callback refers back to it weakly, as the group
    // handlers do.
    run->hold(status_.subject()->listen([weak](const CoreStatus& status) {
        if (auto live = weak.lock()) {
            live->add(status);
        }
    }));
}

StreamPtr<CoreLogBuffer::Buffer> CorePublicStreams::watchLogs() {
    QPointer<QObject> owner(owner_);
    return CoreFacadeStream<CoreLogBuffer::Buffer>::create(
        owner_, [this, owner](std::shared_ptr<CoreFacadeStream<CoreLogBuffer::Buffer>::Run> run) {
            if (owner) {
                fireAndForget(runWatchLogs(std::move(run)), "core log stream");
            }
        });
}

QCoro::Task<void> CorePublicStreams::runWatchLogs(
    std::shared_ptr<CoreFacadeStream<CoreLogBuffer::Buffer>::Run> run) {
    QPointer<QObject> owner(owner_);
    // The local copy keeps the core alive for the whole coroutine, whatever becomes of this object
    // during the await.
    auto core = core_;
    // Listening before the core is set up gives a stream that ends at once without a record or an
    // error; it does not wait for the set-up, so the caller has to listen again afterwards.
    if (!core->isInitialized()) {
        logger_.debug(QStringLiteral("core is not initialized, returning empty log stream"));
        run->close();
        co_return;
    }
    std::optional<AnyError> failure;
    try {
        // One log call only: the set-up's, opened again when it has ended
        // or the log level changed.
        co_await logs_.keepListening(QStringLiteral("fg"), core->fgClient(), logLevel_());
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (failure) {
        logger_.error(QStringLiteral("error watching logs: ") + failure->text);
        run->addError(*failure);
        run->close();
        co_return;
    }
    if (!owner || !run->active()) {
        co_return;
    }
    std::weak_ptr<CoreFacadeStream<CoreLogBuffer::Buffer>::Run> weak = run;
    run->hold(logs_.subject()->listen([weak](const CoreLogBuffer::Buffer& buffer) {
        if (auto live = weak.lock()) {
            live->add(buffer);
        }
    }));
}

StreamPtr<CorePublicStreams::GroupList> CorePublicStreams::watchActiveGroups() {
    QPointer<QObject> owner(owner_);
    return CoreFacadeStream<GroupList>::create(
        owner_, [this, owner](std::shared_ptr<CoreFacadeStream<GroupList>::Run> run) {
            if (owner) {
                runWatchActiveGroups(run);
            }
        });
}

void CorePublicStreams::runWatchActiveGroups(
    const std::shared_ptr<CoreFacadeStream<GroupList>::Run>& run) {
    logger_.info(QStringLiteral("watching active groups"));
    auto stream = openGroupStream(*run, &CoreClient::mainOutboundsInfo,
                                  QStringLiteral("error watching active groups: "));
    // The run has already been closed by openGroupStream, with the error added if there was one.
    if (!stream) {
        return;
    }
    followGroupStream(
        stream, run,
        [this](const tvcore::OutboundGroupList& list, CoreFacadeStream<GroupList>::Run* live) {
            // The list is stored even when the run is gone, so the next listener starts from the
            // newest one received. It is shared by all runs of this watch.
            lastGroups_.assign(list.items().begin(), list.items().end());
            if (live) {
                live->add(lastGroups_);
            }
        });
    // Gives the new listener a value at once instead of leaving it to wait for the core. If an
    // earlier run last received two groups, this run starts with those two; before any list has
    // arrived it starts with an empty one.
    run->add(lastGroups_);
}

StreamPtr<CorePublicStreams::Group> CorePublicStreams::watchGroup() {
    QPointer<QObject> owner(owner_);
    return CoreFacadeStream<Group>::create(
        owner_, [this, owner](std::shared_ptr<CoreFacadeStream<Group>::Run> run) {
            if (owner) {
                runWatchGroup(run);
            }
        });
}

void CorePublicStreams::runWatchGroup(const std::shared_ptr<CoreFacadeStream<Group>::Run>& run) {
    logger_.debug(QStringLiteral("watching group"));
    auto stream =
        openGroupStream(*run, &CoreClient::outboundsInfo, QStringLiteral("error watching group: "));
    if (!stream) {
        return;
    }
    // Nothing is remembered here, unlike for the active groups: the listener hears nothing until
    // the core sends its first list.
    followGroupStream(
        stream, run, [](const tvcore::OutboundGroupList& list, CoreFacadeStream<Group>::Run* live) {
            if (live) {
                // Only the first group counts: a list of three gives its first, and an empty list
                // gives an empty optional, which is still delivered so that the listener can drop
                // the group it had.
                live->add(list.items().empty() ? std::nullopt : Group(list.items(0)));
            }
        });
}

template <class Run>
std::shared_ptr<OutboundGroupListStream> CorePublicStreams::openGroupStream(
    Run& run, std::unique_ptr<OutboundGroupListStream> (CoreClient::*open)() const,
    const QString& failureText) {
    if (!core_->isInitialized()) {
        logger_.debug(QStringLiteral("core is not initialized, returning empty group stream"));
        run.close();
        return nullptr;
    }
    try {
        // `open` chooses which of the client's list calls is made. The expression reads as
        // ((*client).*open)(), because `.*` binds less tightly than the unary star but needs the
        // outer parentheses before the call.
        return adopt((*core_->bgClient().*open)());
    } catch (...) {
        const auto error = AnyError::fromCurrentException();
        logger_.error(failureText + error.text);
        run.addError(error);
        run.close();
        return nullptr;
    }
}

template <class Run, class OnList>
void CorePublicStreams::followGroupStream(const std::shared_ptr<OutboundGroupListStream>& stream,
                                          const std::shared_ptr<Run>& run, OnList onList) {
    std::weak_ptr<Run> weak = run;
    // With `owner_` as context, Qt drops the connection when the owner is destroyed, so `onList`
    // is not called after that.
    QObject::connect(stream.get(), &OutboundGroupListStream::item, owner_,
                     [weak, onList](const tvcore::OutboundGroupList& list) {
                         // The locked pointer lasts until `onList` returns, so the raw pointer
                         // passed on stays valid even if handling the list makes others let go of
                         // the run.
                         const auto live = weak.lock();
                         onList(list, live.get());
                     });
    closeOnEnd(stream.get(), owner_, weak);
    // The captured pointer is what keeps the stream alive once the starter has returned. When the
    // run lets go of the subscription, the deleter set in `adopt` disposes of the stream.
    run->hold(Subscription([stream] { stream->cancel(); }));
}

}  // namespace velqor
