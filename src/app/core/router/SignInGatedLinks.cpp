/*
 * Queues links until open() is called, then passes new ones straight to the stream, which it does
 * not keep alive; once the stream is gone, links are dropped.
 */
#include "core/router/SignInGatedLinks.h"

#include <QMetaObject>

namespace velqor {

SignInGatedLinks::SignInGatedLinks(StreamPtr<QString> links) : links_(links) {}

void SignInGatedLinks::add(const QString& link) {
    if (open_) {
        if (auto stream = links_.lock()) {
            stream->add(link);
        }
        return;
    }
    held_.append(link);
    while (held_.size() > maxHeld) {
        held_.removeFirst();
    }
}

void SignInGatedLinks::open() {
    if (open_) {
        return;
    }
    open_ = true;
    auto stream = links_.lock();
    if (!stream || held_.isEmpty()) {
        held_.clear();
        return;
    }
    // With the stream as context, the queued call is discarded if the stream is destroyed first.
    // The exchange empties `held_` as its links move into the call.
    QMetaObject::invokeMethod(
        stream.get(),
        [weak = links_, held = std::exchange(held_, {})] {
            for (const auto& link : held) {
                // A listener may end the stream between two links.
                if (auto target = weak.lock()) {
                    target->add(link);
                }
            }
        },
        Qt::QueuedConnection);
}

}  // namespace velqor
