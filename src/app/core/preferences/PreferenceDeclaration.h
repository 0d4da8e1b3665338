#pragma once

#include <QList>
#include <functional>
#include <memory>
#include <optional>

#include "core/preferences/PreferencesEntry.h"
#include "core/state/Ref.h"

namespace velqor {

// How one preference holder is declared: its key, default and options. A
// PreferenceHolder turns a declaration into a holder of the state container
// (kept alive, or discarded with its last watcher when `autoDispose` is set);
// see PreferencesNotifier for how the holder is built.
template <typename T, typename P = T>
struct PreferenceDeclaration {
    QString key{};
    T defaultValue{};
    // Computes the default at each build from the container (through the
    // holder's Ref); none (or no function) means `defaultValue`.
    std::function<std::optional<T>(Ref)> defaultValueFunction{};
    typename PreferencesEntry<T, P>::MapFrom mapFrom{};
    typename PreferencesEntry<T, P>::MapTo mapTo{};
    typename PreferencesEntry<T, P>::Validator validator{};
    std::optional<QList<T>> possibleValues{};
    bool isSecret = false;
    bool autoDispose = false;

    // The entry of this preference over `store` with `value` as its default
    // (`defaultValue` when none is given).
    PreferencesEntry<T, P> entry(std::shared_ptr<PreferencesStore> store,
                                 std::optional<T> value = std::nullopt) const {
        return PreferencesEntry<T, P>(std::move(store), key,
                                      value ? std::move(*value) : defaultValue,
                                      {mapFrom, mapTo, validator, isSecret});
    }

    // The default of one build: `defaultValueFunction`'s answer when it gives
    // one, else `defaultValue`.
    T defaultFor(Ref ref) const {
        if (defaultValueFunction) {
            if (auto computed = defaultValueFunction(std::move(ref))) {
                return std::move(*computed);
            }
        }
        return defaultValue;
    }
};

}  // namespace velqor
