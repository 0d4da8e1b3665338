#pragma once

#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "core/preferences/PreferencesEntry.h"
#include "core/preferences/PreferencesNotifier.h"

namespace velqor {

// How one preference holder is declared: its key, default and options, and
// how the holder is built from the opened store. The state container turns a
// declaration into a holder (kept alive, or discarded with its last watcher
// when `autoDispose` is set) and wires the holder's invalidate hook to its
// own rebuild.
template <typename T, typename P = T>
struct PreferenceDeclaration {
    QString key{};
    T defaultValue{};
    // Computes the default at each build; none (or no function) means `defaultValue`.
    std::function<std::optional<T>()> defaultValueFunction{};
    typename PreferencesEntry<T, P>::MapFrom mapFrom{};
    typename PreferencesEntry<T, P>::MapTo mapTo{};
    typename PreferencesEntry<T, P>::Validator validator{};
    std::optional<QList<T>> possibleValues{};
    bool isSecret = false;
    bool autoDispose = false;

    // The entry of this preference over `store`, with the default of this build.
    PreferencesEntry<T, P> entry(std::shared_ptr<PreferencesStore> store) const {
        T value = defaultValue;
        if (defaultValueFunction) {
            if (auto computed = defaultValueFunction()) {
                value = std::move(*computed);
            }
        }
        return PreferencesEntry<T, P>(std::move(store), key, std::move(value),
                                      {mapFrom, mapTo, validator, isSecret});
    }

    // Builds the holder; fails when the store has not been loaded.
    tl::expected<std::unique_ptr<PreferencesNotifier<T, P>>, AnyError> build(
        std::shared_ptr<PreferencesStore> store) const {
        if (!store) {
            AnyError error;
            error.text = QStringLiteral(
                             "preference [%1] needs the preference store, which has "
                             "not been loaded")
                             .arg(key);
            return tl::unexpected(error);
        }
        return std::make_unique<PreferencesNotifier<T, P>>(entry(std::move(store)), possibleValues);
    }
};

template <typename T, typename P>
PreferenceDeclaration<T, P> PreferencesNotifier<T, P>::create(QString key, T defaultValue,
                                                              Declaration options) {
    options.key = std::move(key);
    options.defaultValue = std::move(defaultValue);
    options.autoDispose = false;
    return options;
}

template <typename T, typename P>
PreferenceDeclaration<T, P> PreferencesNotifier<T, P>::createAutoDispose(QString key) {
    Declaration declaration;
    declaration.key = std::move(key);
    declaration.defaultValue = T(false);
    declaration.autoDispose = true;
    return declaration;
}

}  // namespace velqor
