#pragma once

#include <QPointer>
#include <memory>
#include <stdexcept>

#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/data/ConnectionRepositoryImpl.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/settings/data/ConfigOptionRepositoryProvider.h"
#include "features/settings/notifier/WarpLicenseNotifierProvider.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor {

// The connection repository; kept for the whole process. Needs the loaded
// application directories and options repository (fails before). A new
// instance, not set up and with nothing applied, follows any change of the
// core service, the options repository or the profile paths.
inline const Provider<std::shared_ptr<ConnectionRepository>> connectionRepositoryProvider{
    "connectionRepositoryProvider", [](Ref ref) -> std::shared_ptr<ConnectionRepository> {
        requireDirectories(ref);
        auto service = ref.watch(tavrinCoreServiceProvider);
        auto options = ref.watch(configOptionRepositoryProvider).requireValue();
        auto paths = ref.watch(profilePathResolverProvider);
        QPointer<ProviderContainer> container(&ref.container());
        auto live = [container]() -> ProviderContainer& {
            if (!container) {
                throw std::logic_error("the state container is gone");
            }
            return *container;
        };
        ConnectionRepositoryImpl::Warp warp;
        warp.consentGiven = [live] { return live().read(warpLicenseNotifierProvider); };
        warp.showTerms = [live] {
            return live().notifier(dialogNotifierProvider).showWarpLicense();
        };
        warp.agree = [live] { return live().notifier(warpLicenseNotifierProvider).agree(); };
        return std::make_shared<ConnectionRepositoryImpl>(
            ConnectionRepositoryImpl::Core::of(std::move(service)), std::move(options),
            std::move(paths), std::move(warp));
    }};

}  // namespace velqor
