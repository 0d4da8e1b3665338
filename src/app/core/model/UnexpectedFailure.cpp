#include "core/model/UnexpectedFailure.h"

namespace velqor {

UnexpectedFailure UnexpectedFailure::caught(AnyError error, const QString& stackTrace) {
    // A null and an empty trace both become `nullopt`, so failures built from either compare
    // equal.
    return UnexpectedFailure{
        .error = std::move(error),
        .stackTrace = stackTrace.isEmpty() ? std::nullopt : std::optional(stackTrace),
    };
}

QString UnexpectedFailure::describe(const QString& name) const {
    const QString null = QStringLiteral("null");
    // One `arg` call fills all three places in a single pass; chained calls would also replace a
    // "%2" occurring inside the error text.
    return QStringLiteral("%1(error: %2, stackTrace: %3)")
        .arg(name, error ? error->text : null, stackTrace.value_or(null));
}

}  // namespace velqor
