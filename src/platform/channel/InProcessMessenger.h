#pragma once

#include <QHash>
#include <QObject>

#include "platform/channel/BinaryMessenger.h"

namespace velqor::platform {

// The messenger between libApp and the host, both in this process. A message
// is delivered on the next turn of the event loop, as a channel message would
// be; a reply is handed back the same way.
class InProcessMessenger : public QObject, public BinaryMessenger {
    Q_OBJECT
  public:
    explicit InProcessMessenger(QObject* parent = nullptr);

    void send(const QString& channel, const QByteArray& message, BinaryReply reply) override;
    void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override;

  private:
    QHash<QString, BinaryMessageHandler> handlers_;
};

}  // namespace velqor::platform
