/*
 * Runs the plugin registration on a new registry and checks what it publishes. Each test asks for
 * a service by its interface and casts it to the expected class, so a null pointer means that
 * nothing was published or that another class was.
 */
#include <gtest/gtest.h>

#include "host/RegisterGeneratedPlugins.h"
#include "platform/channel/InProcessMessenger.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "platform/reporting/HttpErrorReportingClient.h"

using namespace velqor;

TEST(RegisterGeneratedPlugins, PublishesThePreferenceAndSecureStores) {
    platform::InProcessMessenger messenger;
    platform::PluginRegistry registry(&messenger);
    host::RegisterGeneratedPlugins(registry);

    const auto preferences = std::dynamic_pointer_cast<platform::JsonFilePreferenceStore>(
        registry.service<platform::PreferenceStore>());
    // Ends the test here on null, as the next check reads through the pointer.
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->path(), platform::JsonFilePreferenceStore::defaultPath());
    // The tests run with VELQOR_SECURE_STORE=memory.
    EXPECT_NE(std::dynamic_pointer_cast<platform::InMemorySecureStore>(
                  registry.service<platform::SecureStore>()),
              nullptr);
}

TEST(RegisterGeneratedPlugins, PublishesTheErrorReportingClientUnderItsKey) {
    platform::InProcessMessenger messenger;
    platform::PluginRegistry registry(&messenger);
    host::RegisterGeneratedPlugins(registry);

    // The key and the service are looked up separately: one shows that the plugin registered, the
    // other that it published its client.
    EXPECT_TRUE(registry.registeredKeys().contains(QStringLiteral("error_reporting")));
    const auto client = std::dynamic_pointer_cast<platform::HttpErrorReportingClient>(
        registry.service<platform::ErrorReportingClient>());
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->isEnabled());  // until started with an address
}
