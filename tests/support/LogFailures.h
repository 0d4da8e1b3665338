#pragma once

#include <QString>

#include "core/error/AnyError.h"
#include "core/model/Failures.h"
#include "features/log/model/LogFailure.h"

namespace velqor::testing {

// The failure a log operation reports for an error it did not expect.
inline LogFailure logUnexpected(const AnyError& error, const QString& stackTrace) {
    return LogUnexpectedFailure{UnexpectedFailure::caught(error, stackTrace)};
}

}  // namespace velqor::testing
