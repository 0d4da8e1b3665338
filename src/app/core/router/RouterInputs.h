#pragma once

#include "core/router/BreakpointProviders.h"

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/async/Stream.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/Preferences.h"
#include "core/router/SignInGatedLinks.h"
#include "core/router/SignInStatus.h"
#include "core/state/Provider.h"
#include "core/state/Ref.h"
#include "core/state/StreamProvider.h"
#include "platform/links/DeepLinkService.h"

namespace velqor {

// What the router reads of other areas, each behind one holder so that the
// area that owns the value plugs it in here.

// The window's width flag: none before the first measurement, true on a
// mobile-class window, false on a wider one. Follows the width-class holder
// of the root view.
inline const Provider<std::optional<bool>> routerIsMobileProvider{
    "routerIsMobileProvider",
    [](Ref ref) -> std::optional<bool> { return ref.watch(isMobileBreakpointProvider); }};

// Whether at least one profile exists; false until start-up plugs in the
// profiles (see RouterInputOverrides).
inline const Provider<bool> routerHasAnyProfileProvider{"routerHasAnyProfileProvider",
                                                        [](Ref) { return false; }};

// The sign-in state as the redirect reads it. Start-up plugs in the account's
// sign-in state (bootstrap/FeatureBindings); without it, as in the router's
// own tests, the user counts as signed in.
inline const Provider<SignInStatus> routerSignInStatusProvider{
    "routerSignInStatusProvider", [](Ref) { return SignInStatus::signedIn; }};

// Every link the operating system hands to the application, as text: those
// of the platform's deep-link service (without one, none ever comes). The
// service keeps links that came before anyone listened and hands them over
// once this stream has its listener; this holder keeps them further until the
// sign-in state has its first value (SignInGatedLinks), since the redirect
// drops a link it takes while that state is loading.
inline const StreamProvider<QString> deepLinksProvider{
    "deepLinksProvider",
    [](Ref ref) -> StreamPtr<QString> {
        auto links = Stream<QString>::create();
        std::shared_ptr<platform::DeepLinkService> service;
        try {
            if (auto* registry = ref.read(platformRegistryProvider); registry != nullptr) {
                service = registry->service<platform::DeepLinkService>();
            }
        } catch (const std::logic_error&) {
            // No registry: no links.
        }
        if (service) {
            auto gate = std::make_shared<SignInGatedLinks>(links);
            ref.listen(
                routerSignInStatusProvider,
                [gate](const std::optional<SignInStatus>&, const SignInStatus& status) {
                    if (status != SignInStatus::loading) {
                        gate->open();
                    }
                },
                true);
            service->setLinkHandler([gate](const QString& link) { gate->add(link); });
            ref.onDispose([service] { service->setLinkHandler({}); });
        }
        return links;
    },
    {.autoDispose = true}};

// The two preferences whose changes make the router run its redirect again
// (they do not enter its decision): `intro_completed` and
// `data_consent_version`.
inline const Provider<std::pair<bool, int>> routerRefreshPreferencesProvider{
    "routerRefreshPreferencesProvider", [](Ref ref) {
        return std::pair{ref.watch(Preferences::introCompleted),
                         ref.watch(Preferences::acceptedDataConsentVersion)};
    }};

}  // namespace velqor
