/*
 * Finds the failure behind an AnyError by rethrowing its origin and catching the base type that
 * the typed failure exceptions share.
 */
#include "core/model/Failures.h"

namespace velqor {

const FailureException* Failures::asFailure(const AnyError& error) {
    if (!error.origin) {
        return nullptr;
    }
    try {
        std::rethrow_exception(error.origin);
    } catch (const FailureException& failure) {
        return &failure;
    } catch (...) {
    }
    return nullptr;
}

}  // namespace velqor
