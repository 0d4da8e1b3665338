#pragma once

#include <memory>
#include <vector>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Override.h"
#include "platform/plugins/PluginRegistry.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeSecureStore.h"

namespace velqor::testing {

// A platform registry holding the preference fakes, and the override that
// hands it to a container:
//
//   FakePlatformRegistry platform;
//   ProviderContainer container({platform.override()});
//   platform.plain->values.insert("silent_start", true);  // before the store opens
struct FakePlatformRegistry {
    std::shared_ptr<FakePreferenceStore> plain = std::make_shared<FakePreferenceStore>();
    std::shared_ptr<FakeSecureStore> secure = std::make_shared<FakeSecureStore>();
    platform::PluginRegistry registry{nullptr};

    FakePlatformRegistry() {
        registry.publish<platform::PreferenceStore>(plain);
        registry.publish<platform::SecureStore>(secure);
    }

    Override override() { return platformRegistryProvider.overrideWithValue(&registry); }
};

}  // namespace velqor::testing
