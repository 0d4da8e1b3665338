/*
 * Creates one fake per platform service, publishes them in a plugin registry and offers that
 * registry to a provider container as an override. The registry shares ownership of the fakes with
 * the fields, so a test steers through a field the same object that the code under test gets from
 * the registry.
 */
#pragma once

#include <memory>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Override.h"
#include "platform/plugins/PluginRegistry.h"
#include "support/FakeDisplayGeometry.h"
#include "support/FakeErrorReportingClient.h"
#include "support/FakeLaunchAtStartupHost.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeSecureStore.h"
#include "support/FakeTrayManager.h"
#include "support/FakeWindowManager.h"

namespace velqor::testing {

// The platform of a desktop session made of fakes: preference stores, the
// window manager, displays, tray, the error-reporting client and the host's "launch_at_startup"
// channel.
//
//   FakeDesktopPlatform platform;
//   ProviderContainer container({platform.override()});
struct FakeDesktopPlatform {
    std::shared_ptr<FakePreferenceStore> plain = std::make_shared<FakePreferenceStore>();
    std::shared_ptr<FakeSecureStore> secure = std::make_shared<FakeSecureStore>();
    std::shared_ptr<FakeWindowManager> window = std::make_shared<FakeWindowManager>();
    std::shared_ptr<FakeDisplayGeometry> displays = std::make_shared<FakeDisplayGeometry>();
    std::shared_ptr<FakeTrayManager> tray = std::make_shared<FakeTrayManager>();
    std::shared_ptr<FakeErrorReportingClient> reporting =
        std::make_shared<FakeErrorReportingClient>();
    // Declared before the registry, which takes the address of its messenger, and so destroyed
    // after it.
    FakeLaunchAtStartupHost host;
    platform::PluginRegistry registry{&host.messenger};

    FakeDesktopPlatform() {
        // Published under the interface type, not the fake's own, as the code under test asks for
        // the interface.
        registry.publish<platform::PreferenceStore>(plain);
        registry.publish<platform::SecureStore>(secure);
        registry.publish<platform::WindowManager>(window);
        registry.publish<platform::DisplayGeometry>(displays);
        registry.publish<platform::TrayManager>(tray);
        registry.publish<platform::ErrorReportingClient>(reporting);
    }

    // Hands out a pointer to the member, so this object must outlive the container and stay where
    // it is.
    Override override() { return platformRegistryProvider.overrideWithValue(&registry); }
};

}  // namespace velqor::testing
