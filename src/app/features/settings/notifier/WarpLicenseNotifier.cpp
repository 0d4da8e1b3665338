/*
 * Holds whether the user has agreed to the WARP terms. `build` restores the answer from the
 * preferences; `agree` stores it, has the WARP configurations generated and then updates the
 * state.
 */
#include "features/settings/notifier/WarpLicenseNotifier.h"

#include <QPointer>

#include "core/preferences/PreferencesStoreProvider.h"
#include "features/settings/notifier/WarpLicenseNotifierProvider.h"
#include "features/settings/notifier/WarpOptionNotifierProvider.h"

namespace velqor {

namespace {
const QString kConsentKey = QStringLiteral("warp-consent-given");
}

bool WarpLicenseNotifier::build() {
    auto store = loadedPreferencesStore(ref(), QStringLiteral("WarpLicenseNotifier"));
    const auto stored = store->getBool(kConsentKey);
    // Both levels must hold a value: a read without a result or a key never stored counts as no
    // consent.
    return stored && stored->value_or(false);
}

QCoro::Task<void> WarpLicenseNotifier::agree() {
    QPointer<WarpLicenseNotifier> self(this);
    const Ref ref = this->ref();
    ProviderContainer& container = ref.container();
    QPointer<ProviderContainer> guard(&container);
    // Both holders stay while the consent is recorded and the
    // configurations are generated.
    auto keepSelf = container.subscribe(warpLicenseNotifierProvider);
    auto keepWarp = container.subscribe(warpOptionNotifierProvider);
    auto store = loadedPreferencesStore(ref, QStringLiteral("WarpLicenseNotifier"));
    co_await store->setBool(kConsentKey, true);
    // If the container is gone by now, generation is skipped, though the write has already been
    // made.
    if (!guard) {
        co_return;
    }
    co_await guard->notifier(warpOptionNotifierProvider).genWarps(false);
    // The state turns true only after generation has finished, so watchers do not see consent
    // before then.
    if (self && ref.mounted()) {
        self->setState(true);
    }
}

}  // namespace velqor
