#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace velqor::platform {

using BinaryReply = std::function<void(const QByteArray& reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// Carries encoded messages between the app and the host on named channels.
class BinaryMessenger {
  public:
    virtual ~BinaryMessenger() = default;

    // Sends a message; `reply` runs once with the answer (empty when no handler
    // is installed or the handler did not implement the call).
    virtual void send(const QString& channel, const QByteArray& message, BinaryReply reply) = 0;
    // Installs (or with an empty handler removes) the handler of a channel.
    virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace velqor::platform
