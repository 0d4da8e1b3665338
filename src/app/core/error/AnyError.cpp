/*
 * Rethrows a captured exception so that the order of the catch clauses picks its conversion;
 * fromCurrentException feeds the same path.
 */
#include "core/error/AnyError.h"

#include <stdexcept>

#include "core/error/ConvertibleError.h"

namespace velqor {

AnyError AnyError::fromException(std::exception_ptr error) {
    AnyError result;
    if (!error) {
        result.text = QStringLiteral("unknown error");
        return result;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ConvertibleError& e) {
        result = e.toAnyError();
    } catch (const std::exception& e) {
        result.text = QString::fromUtf8(e.what());
    } catch (...) {
        result.text = QStringLiteral("unknown error");
    }
    // Set last, since the assignment from toAnyError() replaces the whole value, including an
    // origin it may carry.
    result.origin = error;
    return result;
}

AnyError AnyError::fromCurrentException() {
    return fromException(std::current_exception());
}

}  // namespace velqor
