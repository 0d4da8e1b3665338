#pragma once

#include <QString>
#include <variant>

#include "features/log/model/LogUnexpectedFailure.h"

namespace velqor {

// Failures of the log features: a closed union with one variant, unexpected.
using LogFailure = std::variant<LogUnexpectedFailure>;

// "LogFailure.unexpected(error: <error>, stackTrace: <stackTrace>)", with
// "null" for an absent part.
QString logFailureToString(const LogFailure& failure);

}  // namespace velqor
