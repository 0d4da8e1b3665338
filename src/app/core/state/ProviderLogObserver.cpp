/*
 * Writes holder events as debug lines of one logging category, with values when their texts are
 * present and by name alone otherwise.
 */
#include "core/state/ProviderLogObserver.h"

namespace velqor {

// The info threshold leaves debug off, and qCDebug then skips its whole stream expression, so no
// text is formatted.
Q_LOGGING_CATEGORY(providerLog, "velqor.providers", QtInfoMsg)

const QLoggingCategory& ProviderLogObserver::category() {
    return providerLog();
}

void ProviderLogObserver::didAddProvider(const QString& name, const std::optional<QString>& value) {
    if (value) {
        // Passing both strings to one arg() call substitutes them in a single pass, so a name
        // containing %2 stays intact.
        qCDebug(providerLog).noquote()
            << QStringLiteral("didAddProvider : %1 : %2").arg(name, *value);
    } else {
        qCDebug(providerLog).noquote() << QStringLiteral("didAddProvider : %1").arg(name);
    }
}

void ProviderLogObserver::didUpdateProvider(const QString& name,
                                            const std::optional<QString>& previous,
                                            const std::optional<QString>& next) {
    // One missing text drops both.
    if (previous && next) {
        qCDebug(providerLog).noquote()
            << QStringLiteral("didUpdateProvider : %1 : %2 -> %3").arg(name, *previous, *next);
    } else {
        qCDebug(providerLog).noquote() << QStringLiteral("didUpdateProvider : %1").arg(name);
    }
}

void ProviderLogObserver::didDisposeProvider(const QString& name) {
    qCDebug(providerLog).noquote() << QStringLiteral("didDisposeProvider : %1").arg(name);
}

}  // namespace velqor
