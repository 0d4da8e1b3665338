/*
 * Keeps the streams by key and sees to it that an old one is cancelled and finished before its key
 * is used again. `release` clears the key and `hold` fills it, while errors and `stopMatching`
 * empty it. Other calls may change the map during an await, so entries are looked up again
 * afterwards and compared by stream before they are removed.
 */
#include "tavrincore/CoreStreamRegistry.h"

#include <QStringList>

#include "core/async/Completer.h"
#include "core/error/GrpcError.h"
#include "tavrincore/client/CoreStream.h"

namespace velqor {

namespace {

// An unknown error counts as expected only when its text names HTTP/2; any other unknown error is
// a real failure.
bool isExpectedStreamEnd(const GrpcError& error) {
    if (error.isCancelled() || error.isUnavailable()) {
        return true;
    }
    return error.isUnknown() && error.message.contains(QLatin1String("HTTP/2"));
}

}  // namespace

CoreStreamRegistry::CoreStreamRegistry(QObject& owner, const Logger& logger)
    : owner_(&owner), logger_(logger) {}

QCoro::Task<void> CoreStreamRegistry::release(QString key) {
    QPointer<QObject> owner(owner_);
    if (streams_.contains(key)) {
        // This matches by prefix, so releasing a held key "a" also stops a stream under "ab".
        co_await stopMatching(key);
        if (!owner) {
            co_return;
        }
    }
    // A restart of the same key that ran meanwhile gives way to this one.
    if (const auto held = streams_.find(key); held != streams_.end() && held->second) {
        held->second->cancel();
    }
    streams_[key] = nullptr;
}

void CoreStreamRegistry::hold(const QString& key, std::unique_ptr<CoreStream> opened) {
    CoreStream* stream = opened.release();
    // Ownership passes from the unique pointer to the Qt parent; the map only observes, and its
    // entry turns null when the stream is deleted.
    stream->setParent(owner_);
    // Gone once its call has finished; until then it may still report.
    QObject::connect(stream, &CoreStream::closed, stream, &QObject::deleteLater);
    QObject::connect(
        stream, &CoreStream::error, owner_,
        [this, key, stream](const GrpcError& error) { onStreamError(key, stream, error); });
    streams_[key] = stream;
}

bool CoreStreamRegistry::isOpen(const QString& key) const {
    const auto held = streams_.find(key);
    return held != streams_.end() && held->second && !held->second->isClosed();
}

void CoreStreamRegistry::onStreamError(const QString& key, CoreStream* stream,
                                       const GrpcError& error) {
    if (isExpectedStreamEnd(error)) {
        logger_.debug(key + QStringLiteral(" closed: ") + error.toString());
    } else {
        logger_.error(key + QStringLiteral(" failed"), error.toAnyError());
    }
    // A replaced stream can still report an error while it closes. It must not remove its
    // successor, so the entry goes only if it still holds the sender.
    const auto held = streams_.find(key);
    if (held != streams_.end() && held->second == stream) {
        stream->cancel();
        streams_.erase(held);
    }
}

QCoro::Task<void> CoreStreamRegistry::stopMatching(QString prefix) {
    QPointer<QObject> owner(owner_);
    // The keys are collected first because the loop below awaits, and the map may change
    // meanwhile, which could invalidate an iterator kept across the wait.
    QStringList keys;
    for (const auto& [key, stream] : streams_) {
        if (key.startsWith(prefix)) {
            keys << key;
        }
    }
    for (const QString& key : keys) {
        const auto held = streams_.find(key);
        if (held == streams_.end()) {
            continue;
        }
        const QPointer<CoreStream> stream = held->second;
        if (stream && !stream->isClosed()) {
            Completer<void> closed;
            // Either signal ends the wait, so a stream deleted without closing does not block it.
            // Both are connected before the cancel, which may close the stream at once.
            QObject::connect(stream, &CoreStream::closed, stream, [closed] { closed.complete(); });
            QObject::connect(stream, &QObject::destroyed, [closed] { closed.complete(); });
            stream->cancel();
            co_await closed.future();
            if (!owner) {
                co_return;
            }
        }
        // A key that got another stream during the wait is left alone.
        const auto still = streams_.find(key);
        if (still != streams_.end() && still->second == stream) {
            streams_.erase(still);
        }
    }
}

}  // namespace velqor
