#pragma once

#include <QString>
#include <optional>

#include "core/error/AnyError.h"
#include "core/logger/LoggerLevel.h"

namespace velqor {

// A named logger. Asking twice for the same name gives the same logger; every
// record goes to the root configuration's printer (see LogRoot and
// LoggerController).
//
// Messages put variable parts in square brackets. Callers never pass secrets
// (tokens, secret core options, the options document): neither in the message
// nor in the error or stack trace.
class Logger {
  public:
    static Logger& named(const QString& name);

    const QString& name() const { return name_; }

    void log(LoggerLevel level, const QString& message,
             const std::optional<AnyError>& error = std::nullopt,
             const QString& stackTrace = {}) const;

    void debug(const QString& message, const std::optional<AnyError>& error = std::nullopt,
               const QString& stackTrace = {}) const;
    void info(const QString& message, const std::optional<AnyError>& error = std::nullopt,
              const QString& stackTrace = {}) const;
    void warning(const QString& message, const std::optional<AnyError>& error = std::nullopt,
                 const QString& stackTrace = {}) const;
    void error(const QString& message, const std::optional<AnyError>& error = std::nullopt,
               const QString& stackTrace = {}) const;

    explicit Logger(QString name) : name_(std::move(name)) {}

  private:
    QString name_;
};

}  // namespace velqor
