#pragma once

#include <QString>
#include <optional>

#include "core/error/AnyError.h"

namespace velqor {

// The unexpected variant of ConfigOptionFailure: an error caught while the
// options document was obtained or merged, with its stack trace when one was
// taken. Its error text never quotes option values.
struct ConfigOptionUnexpectedFailure {
    std::optional<AnyError> error;
    std::optional<QString> stackTrace;

    friend bool operator==(const ConfigOptionUnexpectedFailure&,
                           const ConfigOptionUnexpectedFailure&) = default;
};

}  // namespace velqor
