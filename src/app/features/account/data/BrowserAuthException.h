#pragma once

#include <QString>
#include <stdexcept>

namespace velqor {

// A failed browser sign-in, with the text shown to the user; its text form
// is that message. Each provider raises its own kind of it.
class BrowserAuthException : public std::runtime_error {
  public:
    explicit BrowserAuthException(QString message)
        : std::runtime_error(message.toStdString()), message_(std::move(message)) {}

    const QString& message() const { return message_; }
    QString toString() const { return message_; }

  private:
    QString message_;
};

}  // namespace velqor
