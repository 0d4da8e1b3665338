#pragma once

#include <QString>

namespace velqor::platform {

// How an offer to share ended.
enum class ShareStatus {
    success,      // handed over
    dismissed,    // the user closed the share view without choosing
    unavailable,  // nothing to share with, or the item could not be offered
};

struct ShareResult {
    ShareStatus status = ShareStatus::unavailable;
    // The platform's own text for the outcome, for the log.
    QString raw;
};

}  // namespace velqor::platform
