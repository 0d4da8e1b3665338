#pragma once

#include <exception>
#include <functional>

namespace velqor::platform {

// Where exceptions that escape an event handler end up. The host catches
// them; libApp installs the handler that logs them on its "app" logger.
class ErrorHook {
  public:
    using Handler = std::function<void(std::exception_ptr error, const char* where)>;

    static void set(Handler handler);
    // Hands the error to the installed handler, or writes it to stderr when none is set.
    static void report(std::exception_ptr error, const char* where);
};

}  // namespace velqor::platform
