/*
 * Queues each message on the messenger's event loop and looks its handler up at delivery, so a
 * handler installed after send() but before that turn still receives it. The reply takes a second
 * queued trip.
 */
#include "platform/channel/InProcessMessenger.h"

#include <QMetaObject>
#include <QPointer>
#include <memory>

namespace velqor::platform {

InProcessMessenger::InProcessMessenger(QObject* parent) : QObject(parent) {}

void InProcessMessenger::send(const QString& channel, const QByteArray& message,
                              BinaryReply reply) {
    QPointer<InProcessMessenger> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, channel, message, reply = std::move(reply)]() mutable {
            // Whatever the handler does, the caller hears back exactly once.
            auto once = std::make_shared<bool>(false);
            // The flag is shared because a std::function is copied freely, and each copy would
            // otherwise count its own replies.
            BinaryReply answer = [once, reply, self](const QByteArray& bytes) {
                if (*once) {
                    return;
                }
                *once = true;
                if (!reply) {
                    return;
                }
                if (self) {
                    QMetaObject::invokeMethod(
                        self.data(), [reply, bytes]() { reply(bytes); }, Qt::QueuedConnection);
                }
            };
            if (!self) {
                return;
            }
            // A copy of the handler, so that it may replace or remove itself while it runs.
            const auto handler = self->handlers_.value(channel);
            if (!handler) {
                // Empty bytes are what StandardMethodCodec::decodeResponse() reads as not
                // implemented.
                answer({});
                return;
            }
            handler(message, answer);
        },
        Qt::QueuedConnection);
}

void InProcessMessenger::setMessageHandler(const QString& channel, BinaryMessageHandler handler) {
    if (handler) {
        handlers_.insert(channel, std::move(handler));
    } else {
        handlers_.remove(channel);
    }
}

}  // namespace velqor::platform
