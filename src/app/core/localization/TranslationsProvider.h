#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>

#include "core/async/Subscription.h"
#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTableStoreProvider.h"
#include "core/localization/Strings.h"
#include "core/localization/TranslationLoadFailure.h"
#include "core/localization/Translations.h"
#include "core/logger/Logger.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/state/FutureProvider.h"
#include "core/state/ProviderContainer.h"

namespace velqor {

// The string tree of the current locale (localePreferencesProvider), built
// anew at every locale change; never disposed. While a rebuild runs its value
// is still the last tree built; a build overtaken by a newer one is dropped.
// A locale whose table is missing or does not load is answered by the English
// tree, with one warning on the "translations" logger naming the locale.
inline const FutureProvider<std::shared_ptr<const Translations>> translationsProvider{
    "translationsProvider", [](Ref ref) -> QCoro::Task<std::shared_ptr<const Translations>> {
        const AppLocale locale = ref.watch(localePreferencesProvider);
        LocaleTableStore* tables = ref.read(localeTableStoreProvider);
        auto built = co_await locale.build(*tables);
        if (!built) {
            // A missing or damaged table must never leave the interface
            // without texts: English is built in and always complete.
            Logger::named(QStringLiteral("translations"))
                .warning(
                    QStringLiteral("%1; showing English instead").arg(built.error().message()));
            co_return std::make_shared<const Translations>();
        }
        co_return std::move(*built);
    }};

// Keeps the QML `Strings` singleton on translationsProvider's current tree
// (at once, and at every new tree) while the subscription lives. Start-up
// calls it once the root container exists.
[[nodiscard]] inline Subscription syncStringsWithTranslations(ProviderContainer& container,
                                                              Strings& strings) {
    QPointer<Strings> target(&strings);
    return container.listen(
        translationsProvider,
        [target](const std::optional<AsyncValue<std::shared_ptr<const Translations>>>&,
                 const AsyncValue<std::shared_ptr<const Translations>>& next) {
            if (target && next.hasValue()) {
                target->setTranslations(*next.value());
            }
        },
        true);
}

}  // namespace velqor
