#pragma once

#include <QStringList>
#include <QtGlobal>

namespace velqor::testing {

// Collects the Qt warning messages (qWarning and worse) written while it
// lives; the previous message handler is restored afterwards. Captures nest:
// an inner one takes the messages while it lives, then the outer one again.
class MessageCapture {
  public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const QStringList& warnings() const { return warnings_; }
    void clear() { warnings_.clear(); }

  private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList warnings_;
    QtMessageHandler previous_ = nullptr;
    MessageCapture* outer_ = nullptr;
};

}  // namespace velqor::testing
