#pragma once

#include <QString>
#include <functional>
#include <tl/expected.hpp>

#include "core/directories/Directories.h"
#include "core/error/AnyError.h"

namespace velqor {

// What the core service reads from the rest of the application when it sets
// the core up and opens its log streams, each read at that moment.
struct TavrinCoreInputs {
    // The application directories; an error while they are not loaded.
    std::function<tl::expected<Directories, AnyError>()> directories;
    // The debug-mode flag.
    std::function<bool()> debugMode;
    // The "log-level" core option (trace, debug, info, warn, error, fatal,
    // panic).
    std::function<QString()> logLevel;
};

}  // namespace velqor
