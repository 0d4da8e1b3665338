#pragma once

#include <QString>
#include <optional>

#include "core/error/AnyError.h"

namespace velqor {

// A named logger. Asking twice for the same name gives the same logger; every
// record goes to the root configuration's printer (see LoggerController).
// Messages put variable parts in square brackets; callers never pass secrets.
class Logger {
  public:
    static Logger& named(const QString& name);

    const QString& name() const { return name_; }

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
