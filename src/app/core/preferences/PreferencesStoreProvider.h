#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "core/error/AnyErrorException.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/PreferencesStore.h"
#include "core/state/FutureProvider.h"

namespace velqor {

// The opened preference store, over the platform's PreferenceStore and
// SecureStore services; kept for the whole process. Opening logs on
// "preferences"; a failure is the holder's error.
inline const FutureProvider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider{
    "preferencesStoreProvider", [](Ref ref) -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
        auto plain = requirePlatformService<platform::PreferenceStore>(ref, "preferences");
        auto secure = requirePlatformService<platform::SecureStore>(ref, "secure preferences");
        auto opened = co_await PreferencesStore::open(std::move(plain), std::move(secure));
        if (!opened) {
            throw AnyErrorException(opened.error());
        }
        co_return *opened;
    }};

// The store once loaded; fails, naming `user`, while it is not (start-up
// loads it before anything reads a preference). Not a dependency.
inline std::shared_ptr<PreferencesStore> loadedPreferencesStore(const Ref& ref,
                                                                const QString& user) {
    const auto state = ref.read(preferencesStoreProvider);
    if (!state.value() || !*state.value()) {
        throw AnyErrorException(
            AnyError::of(ErrorKind::other, QStringLiteral("%1 needs the preference store, which "
                                                          "has not been loaded")
                                               .arg(user)));
    }
    return *state.value();
}

}  // namespace velqor
