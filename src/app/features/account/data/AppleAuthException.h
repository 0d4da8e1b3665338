#pragma once

#include <QString>
#include <stdexcept>

namespace velqor {

// A failed Apple browser sign-in, with the text shown to the user; its text
// form is that message. `cancelled` is true only when the user cancelled at
// Apple, which the sign-in treats as no failure at all.
class AppleAuthException : public std::runtime_error {
  public:
    explicit AppleAuthException(QString message, bool cancelled = false)
        : std::runtime_error(message.toStdString()),
          message_(std::move(message)),
          cancelled_(cancelled) {}

    const QString& message() const { return message_; }
    bool cancelled() const { return cancelled_; }
    QString toString() const { return message_; }

  private:
    QString message_;
    bool cancelled_;
};

}  // namespace velqor
