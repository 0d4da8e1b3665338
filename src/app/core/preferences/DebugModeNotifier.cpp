/*
 * Reads the debug flag from the preferences store when the notifier is built.
 */
#include "core/preferences/DebugModeNotifier.h"

#include "core/preferences/PreferencesEntry.h"
#include "core/preferences/PreferencesStoreProvider.h"

namespace velqor {

bool DebugModeNotifier::enabled() const {
    const auto& state = currentState();
    // Counts as off while there is no state yet.
    return state && *state;
}

bool DebugModeNotifier::build() {
    auto store = loadedPreferencesStore(ref(), QStringLiteral("debug mode"));
    return PreferencesEntry<bool>(std::move(store), QStringLiteral("debug_mode"), false).read();
}

}  // namespace velqor
