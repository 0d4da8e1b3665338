/*
 * Runs the steps in a fixed order: check the intro flag, make the optional choice, log its
 * failure, complete the intro. The first and last steps must be set, because they are called
 * unchecked.
 */
#include "features/app/data/FirstRunRoutine.h"

#include "core/error/AnyError.h"
#include "core/logger/Logger.h"

namespace velqor {

QCoro::Task<void> FirstRunRoutine::run(Steps steps) {
    if (steps.introCompleted()) {
        co_return;
    }
    std::optional<AnyError> failure;
    if (steps.autoSelectRegion) {
        try {
            co_await steps.autoSelectRegion();
        } catch (...) {
            failure = AnyError::fromCurrentException();
        }
    }
    if (failure) {
        Logger::named(QStringLiteral("App"))
            .warning(QStringLiteral("first-run region auto-select failed"), failure,
                     failure->stackTrace);
    }
    // Outside the try block, so an exception from this step reaches the caller.
    co_await steps.completeIntro();
}

}  // namespace velqor
