/*
 * Adapts the platform's ErrorHook, which deals in raw exceptions, to handlers that take an
 * AnyError.
 */
#include "core/error/UncaughtErrorHandler.h"

#include "platform/errors/ErrorHook.h"

namespace velqor {

void UncaughtErrorHandler::set(Handler handler) {
    // Passed on empty: wrapped in the lambda below, it would throw std::bad_function_call at the
    // first report.
    if (!handler) {
        platform::ErrorHook::set({});
        return;
    }
    platform::ErrorHook::set(
        [handler = std::move(handler)](std::exception_ptr error, const char* where) {
            handler(AnyError::fromException(error), QString::fromUtf8(where ? where : ""));
        });
}

void UncaughtErrorHandler::report(std::exception_ptr error, const char* where) {
    platform::ErrorHook::report(error, where);
}

}  // namespace velqor
