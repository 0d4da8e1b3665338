#pragma once

#include "core/app_info/BuildAddresses.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/state/Provider.h"
#include "features/app_update/model/UpdatePromptConfig.h"

namespace velqor {

// The update prompt's configuration: the build's appcast and the current
// interface language (a new language builds a new configuration). Disposed
// when the root view no longer watches it.
inline const Provider<UpdatePromptConfig> updatePromptProvider{
    "updatePromptProvider",
    [](Ref ref) {
        const QUrl appcast = UpdatePromptConfig::appcastAt(BuildAddresses::releaseRawFiles(),
                                                           BuildAddresses::releaseRepositoryOwner(),
                                                           BuildAddresses::releaseRepositoryName());
        if (appcast.isEmpty()) {
            // Nothing to ask, so no language to follow either.
            return UpdatePromptConfig{};
        }
        const AppLocale locale = ref.watch(localePreferencesProvider);
        return UpdatePromptConfig{appcast, locale.languageCode()};
    },
    {.autoDispose = true}};

}  // namespace velqor
