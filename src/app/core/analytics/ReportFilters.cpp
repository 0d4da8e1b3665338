#include "core/analytics/ReportFilters.h"

#include "core/model/FailureException.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

namespace {
// When `error` is an unexpected failure: the error it wraps, which may be
// none. Otherwise nothing.
std::optional<std::optional<AnyError>> unwrap(const AnyError& error) {
    if (!error.origin) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error.origin);
    } catch (const FailureException& failure) {
        if (const auto* unexpected = failure.unexpected()) {
            return unexpected->error;
        }
    } catch (...) {
    }
    return std::nullopt;
}
}  // namespace

bool ReportFilters::canSendEvent(const std::optional<AnyError>& error) {
    if (!error) {
        return true;
    }
    // A wrapper that wraps itself must not loop: judge at most a few levels.
    AnyError current = *error;
    for (int depth = 0; depth < 16; ++depth) {
        auto inner = unwrap(current);
        if (!inner) {
            break;
        }
        if (!*inner) {
            return true;  // an unexpected failure that wraps no error
        }
        current = std::move(**inner);
    }
    switch (current.kind) {
        case ErrorKind::http:
        case ErrorKind::socket:
        case ErrorKind::tls:
            return false;
        case ErrorKind::accountApi:
            if (!current.code) {
                return false;
            }
            break;
        default:
            break;
    }
    return !current.expected && !current.expectedMeasured;
}

bool ReportFilters::canLogEvent(const std::optional<AnyError>& error) {
    if (error && error->expectedMeasured) {
        return true;
    }
    return canSendEvent(error);
}

std::optional<ReportEvent> ReportFilters::reportBeforeSend(ReportEvent event, const ReportHint&) {
    if (!canSendEvent(event.throwable)) {
        return std::nullopt;
    }
    event.user = ReportUser::anonymous();
    return event;
}

}  // namespace velqor
