#pragma once

#include <QLoggingCategory>

#include "core/state/ProviderObserver.h"

namespace velqor {

// Writes every holder event to the developer log, the logging category
// "velqor.providers" (apart from the application log; its debug lines are
// off unless enabled, e.g. QT_LOGGING_RULES="velqor.providers.debug=true"):
//   didAddProvider : <name> : <value>
//   didUpdateProvider : <name> : <previous> -> <new>
//   didDisposeProvider : <name>
// A holder marked secret is written by name only ("didAddProvider : <name>",
// "didUpdateProvider : <name>").
class ProviderLogObserver : public ProviderObserver {
  public:
    static const QLoggingCategory& category();

    void didAddProvider(const QString& name, const std::optional<QString>& value) override;
    void didUpdateProvider(const QString& name, const std::optional<QString>& previous,
                           const std::optional<QString>& next) override;
    void didDisposeProvider(const QString& name) override;
};

}  // namespace velqor
