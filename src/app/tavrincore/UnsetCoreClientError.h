#pragma once

#include <QString>
#include <stdexcept>

namespace velqor {

// A core client was read before any set-up assigned it.
class UnsetCoreClientError : public std::logic_error {
  public:
    explicit UnsetCoreClientError(const QString& field)
        : std::logic_error(
              QStringLiteral("Field '%1' has not been initialized.").arg(field).toStdString()) {}
};

}  // namespace velqor
