#pragma once

#include <QString>
#include <stdexcept>

namespace velqor {

// A successful answer of the account service that does not have the shape
// the call reads (no body, a missing or mistyped member, an answer beyond the
// size or nesting limits). Deliberately not a WorkerApiException: a service
// that answers this way will answer the same way again, so nobody retries.
// Its text names what was wrong, never the answer's content.
class AccountResponseFormatException : public std::runtime_error {
  public:
    explicit AccountResponseFormatException(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}

    const QString& text() const { return text_; }

  private:
    QString text_;
};

}  // namespace velqor
