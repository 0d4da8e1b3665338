#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/state/ProviderDef.h"

namespace velqor {

// Holder declarations by name, so that QML (HolderSubscription) can name the
// holder it needs. Every top-level declaration and family registers itself;
// an entry ends with its declaration. A family resolves the argument given
// from QML (a QVariant converted to the family's argument type).
class ProviderRegistry {
  public:
    using Resolver = std::function<std::shared_ptr<const ProviderDef>(const QVariant& argument)>;

    static void add(const QString& name, std::function<bool()> alive, Resolver resolve);
    // The declaration named `name` (the member for `argument` of a family);
    // empty when there is none.
    static std::shared_ptr<const ProviderDef> resolve(const QString& name,
                                                      const QVariant& argument = {});
};

}  // namespace velqor
