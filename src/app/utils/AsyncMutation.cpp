/*
 * Gives each state its text form.
 */
#include "utils/AsyncMutation.h"

namespace velqor {

QString AsyncMutation::name() const {
    // The cases follow the order of the alternatives in Value, so reordering the variant means
    // renumbering them.
    switch (value_.index()) {
        case 0:
            return QStringLiteral("idle");
        case 1:
            return QStringLiteral("inProgress");
        case 2:
            return QStringLiteral("fail");
        default:
            return QStringLiteral("success");
    }
}

QString AsyncMutation::toString() const {
    // Filling both places in one arg() call keeps a "%2" inside the error text literal.
    if (const auto* fail = failure()) {
        return QStringLiteral("AsyncMutation.fail(error: %1, stackTrace: %2)")
            .arg(fail->error.text, fail->stackTrace);
    }
    return QStringLiteral("AsyncMutation.%1()").arg(name());
}

}  // namespace velqor
