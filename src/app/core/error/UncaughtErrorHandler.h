#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "core/error/AnyError.h"

namespace velqor {

// The application-wide destination of errors that nothing caught: exceptions
// escaping an event handler (caught by the host), detached tasks
// (fireAndForget) and stream listeners. It routes through the platform
// library's ErrorHook, so that the host and libApp share one handler.
class UncaughtErrorHandler {
  public:
    using Handler = std::function<void(const AnyError& error, const QString& where)>;

    // Installs the handler (start-up sets one that logs on the "app" logger).
    // An empty handler restores the default, which writes to stderr.
    static void set(Handler handler);
    // Hands an escaped error to the installed handler; never throws.
    static void report(std::exception_ptr error, const char* where);
};

}  // namespace velqor
