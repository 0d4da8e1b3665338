#pragma once

#include <QString>
#include <stdexcept>

namespace velqor {

// A failed Microsoft browser sign-in, with the text shown to the user; its text
// form is that message.
class MicrosoftAuthException : public std::runtime_error {
  public:
    explicit MicrosoftAuthException(QString message)
        : std::runtime_error(message.toStdString()), message_(std::move(message)) {}

    const QString& message() const { return message_; }
    QString toString() const { return message_; }

  private:
    QString message_;
};

}  // namespace velqor
