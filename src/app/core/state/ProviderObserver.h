#pragma once

#include <QString>
#include <optional>

namespace velqor {

// Sees every holder of a container being added, updated and disposed.
// Values come in their text form; a holder marked secret comes with no value
// at all (the container never turns its value into text).
class ProviderObserver {
  public:
    virtual ~ProviderObserver() = default;

    virtual void didAddProvider(const QString& name, const std::optional<QString>& value) {}
    virtual void didUpdateProvider(const QString& name, const std::optional<QString>& previous,
                                   const std::optional<QString>& next) {}
    virtual void didDisposeProvider(const QString& name) {}
};

}  // namespace velqor
