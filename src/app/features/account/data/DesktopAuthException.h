#pragma once

#include <QString>
#include <stdexcept>

namespace velqor {

// A failed Google browser sign-in, with the text shown to the user; its text
// form is that message.
class DesktopAuthException : public std::runtime_error {
  public:
    explicit DesktopAuthException(QString message)
        : std::runtime_error(message.toStdString()), message_(std::move(message)) {}

    const QString& message() const { return message_; }
    QString toString() const { return message_; }

  private:
    QString message_;
};

}  // namespace velqor
