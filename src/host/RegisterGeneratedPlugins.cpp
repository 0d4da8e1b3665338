/*
 * Publishes the host's platform services from a table of keyed entries. generatedPlugins builds
 * the table, and RegisterGeneratedPlugins walks it once in order, requesting a registrar for each
 * key and calling the entry's function where there is one. Services are published under their
 * interface types, so code that looks one up need not know the concrete class.
 */
#include "host/RegisterGeneratedPlugins.h"

#include "platform/file_selector/QtFileSelector.h"
#include "platform/launcher/DesktopUrlLauncher.h"
#include "platform/links/DeepLinkService.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "platform/preferences/SecureStoreSelector.h"
#include "platform/reporting/HttpErrorReportingClient.h"
#include "platform/share/FileManagerShareService.h"

namespace velqor::host {

// Building the table creates no service: the objects are made when an entry's function runs. Only
// links comes from the caller, and its entry keeps a shared reference to it.
std::vector<PluginEntry> generatedPlugins(std::shared_ptr<platform::DeepLinkService> links) {
    // Services whose real implementation comes later are published by their
    // own registration functions here as they land.
    return {
        {QStringLiteral("app_links"),
         [links](platform::PluginRegistrar& registrar) {
             // With no service nothing is published, but the registrar for this key is still
             // requested.
             if (links) {
                 registrar.publish<platform::DeepLinkService>(links);
             }
         }},
        {QStringLiteral("dynamic_color"), {}},
        {QStringLiteral("file_selector"),
         [](platform::PluginRegistrar& registrar) {
             registrar.publish<platform::FileSelector>(
                 std::make_shared<platform::QtFileSelector>());
         }},
        {QStringLiteral("secure_storage"),
         [](platform::PluginRegistrar& registrar) {
             // The store is obtained when the entry runs, not when the table is built.
             registrar.publish<platform::SecureStore>(
                 platform::SecureStoreSelector::fromEnvironment());
         }},
        {QStringLiteral("google_sign_in"), {}},  // no Linux counterpart
        {QStringLiteral("in_app_review"), {}},   // no Linux counterpart
        {QStringLiteral("mobile_scanner"), {}},  // no Linux counterpart
        {QStringLiteral("network_info"), {}},
        {QStringLiteral("package_info"), {}},
        {QStringLiteral("screen_retriever"), {}},
        {QStringLiteral("error_reporting"),
         [](platform::PluginRegistrar& registrar) {
             registrar.publish<platform::ErrorReportingClient>(
                 std::make_shared<platform::HttpErrorReportingClient>());
         }},
        {QStringLiteral("share"),
         [](platform::PluginRegistrar& registrar) {
             // uriUtilsProvider asks the registry for this interface type; publishing under the
             // concrete class would not match that lookup.
             registrar.publish<platform::ShareService>(
                 std::make_shared<platform::FileManagerShareService>());
         }},
        {QStringLiteral("shared_preferences"),
         [](platform::PluginRegistrar& registrar) {
             // The default path is also worked out at registration, so whatever it depends on must
             // be in place by then.
             registrar.publish<platform::PreferenceStore>(
                 std::make_shared<platform::JsonFilePreferenceStore>(
                     platform::JsonFilePreferenceStore::defaultPath()));
         }},
        {QStringLiteral("apple_sign_in"), {}},  // no Linux counterpart
        {QStringLiteral("sqlite3"), {}},        // registrar only
        {QStringLiteral("tray_manager"), {}},
        {QStringLiteral("url_launcher"),
         [](platform::PluginRegistrar& registrar) {
             // Like the share service, this is looked up by interface type in uriUtilsProvider,
             // which hands it to UriUtils for tryLaunch.
             registrar.publish<platform::UrlLauncher>(
                 std::make_shared<platform::DesktopUrlLauncher>());
         }},
        {QStringLiteral("webview"), {}},  // no Linux counterpart
        {QStringLiteral("window_manager"), {}},
    };
}

void RegisterGeneratedPlugins(platform::PluginRegistry& registry,
                              std::shared_ptr<platform::DeepLinkService> links) {
    for (const auto& plugin : generatedPlugins(std::move(links))) {
        // Requested before the check below, so keys without a function, such as tray_manager,
        // reach the registry too.
        auto registrar = registry.registrarFor(plugin.key);
        // Calling an empty std::function throws std::bad_function_call, which would stop the loop
        // and leave the later plug-ins unregistered.
        if (plugin.registerWith) {
            plugin.registerWith(*registrar);
        }
    }
}

}  // namespace velqor::host
