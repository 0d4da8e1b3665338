/*
 * Keeps one process-wide handler for uncaught errors and falls back to stderr when it is empty or
 * throws.
 */
#include "platform/errors/ErrorHook.h"

#include <cstdio>
#include <stdexcept>

namespace velqor::platform {

namespace {
ErrorHook::Handler& handlerSlot() {
    // Built on first use, so `set` and `report` work even during static initialisation.
    static ErrorHook::Handler handler;
    return handler;
}
}  // namespace

void ErrorHook::set(Handler handler) {
    handlerSlot() = std::move(handler);
}

void ErrorHook::report(std::exception_ptr error, const char* where) {
    if (const auto& handler = handlerSlot()) {
        try {
            handler(error, where);
            return;
        } catch (...) {
            // A failing handler must not take the process down; fall through.
        }
    }
    try {
        // Rethrown to reach its message, so `error` must not be null; a handler's own exception is
        // not printed.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "uncaught error in %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "uncaught error in %s\n", where);
    }
}

}  // namespace velqor::platform
