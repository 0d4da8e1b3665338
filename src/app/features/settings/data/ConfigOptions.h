#pragma once

#include <QCoro/QCoroTask>
#include <vector>

#include "core/state/Provider.h"
#include "features/settings/data/ConfigOptionHolder.h"
#include "features/settings/data/ConfigOptionRow.h"
#include "features/settings/data/ConfigOptionTable.h"
#include "features/settings/data/SingboxConfigOptionBuilder.h"
#include "singbox/model/SingboxConfigOption.h"

namespace velqor {

class ProviderContainer;

// The 58 persisted core options, each a kept-alive preference holder
// declared from its row of ConfigOptionTable.h (state: the value; notifier:
// PreferencesNotifier with update and reset), and the options document built
// from them.
//
//   ref.watch(ConfigOptions::mixedPort)                         // int
//   co_await container.notifier(ConfigOptions::mixedPort).update(2080);
//   HolderSubscription { holder: "ConfigOptions.mixedPort" }    // QML
//
// The six WARP credentials live in the secure store and their holders are
// secret: observers and log lines never see their values.
class ConfigOptions {
  public:
#define VELQOR_DECLARE_CONFIG_OPTION(member, resetName, decl)                       \
    static inline const typename ConfigOptionHolderOf<decltype(decl)>::type member{ \
        QStringLiteral("ConfigOptions." #member), decl};
    VELQOR_CONFIG_OPTION_TABLE(VELQOR_DECLARE_CONFIG_OPTION)
#undef VELQOR_DECLARE_CONFIG_OPTION

    // The options document, rebuilt whenever an option it read changes. It
    // carries the WARP secrets: a secret holder, never logged or shown.
    static inline const Provider<SingboxConfigOption> singboxConfigOptions{
        QStringLiteral("ConfigOptions.singboxConfigOptions"),
        &SingboxConfigOptionBuilder::build,
        {.secret = true}};

    // Whether experimental features are on: always false.
    static inline const Provider<bool> hasExperimentalFeatures{
        QStringLiteral("ConfigOptions.hasExperimentalFeatures"),
        [](Ref) { return false; },
        {.autoDispose = true}};

    // Every option, in table order.
    static const std::vector<ConfigOptionRow>& all();
    // The 49 options that a reset puts back to their defaults, by their reset
    // names, in reset order.
    static const std::vector<ConfigOptionRow>& preferences();

    // Resets each option of `preferences()` in order, waiting for each: its
    // stored value is removed and its holder rebuilt with its default ("direct-
    // dns-address" computes its default again from the region). A failing
    // removal is logged and the reset goes on. Stops if `container` goes away.
    static QCoro::Task<void> resetPreferences(ProviderContainer& container);
};

}  // namespace velqor
