/*
 * Maps each holder name to two callbacks, one reporting whether its declaration still exists and
 * one producing the definition, in a single process-wide table.
 */
#include "core/state/ProviderRegistry.h"

#include <QHash>
#include <QtDebug>

namespace velqor {

namespace {
struct Entry {
    std::function<bool()> alive;
    ProviderRegistry::Resolver resolve;
};

QHash<QString, Entry>& entries() {
    // Built on the first call, so global declarations can register during static initialisation
    // whatever their order.
    static QHash<QString, Entry> registry;
    return registry;
}
}  // namespace

void ProviderRegistry::add(const QString& name, std::function<bool()> alive, Resolver resolve) {
    auto& registry = entries();
    if (auto it = registry.find(name); it != registry.end() && it->alive()) {
        qWarning("holder %s is declared twice; the later declaration wins", qPrintable(name));
    }
    registry.insert(name, Entry{std::move(alive), std::move(resolve)});
}

std::shared_ptr<const ProviderDef> ProviderRegistry::resolve(const QString& name,
                                                             const QVariant& argument) {
    const auto& registry = entries();
    const auto it = registry.find(name);
    // Entries are not erased when a declaration ends, so an expired one counts as absent here.
    if (it == registry.end() || !it->alive()) {
        return {};
    }
    return it->resolve(argument);
}

}  // namespace velqor
