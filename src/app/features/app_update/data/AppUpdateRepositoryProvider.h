#pragma once

#include <QUrl>
#include <memory>

#include "core/app_info/BuildAddresses.h"
#include "core/http_client/HttpClientProvider.h"
#include "core/state/Provider.h"
#include "features/app_update/data/AppUpdateRepositoryImpl.h"

namespace velqor {

// The release repository on the build's release feed; kept alive, rebuilt
// when the shared HTTP client is replaced.
inline const Provider<std::shared_ptr<AppUpdateRepository>> appUpdateRepositoryProvider{
    "appUpdateRepositoryProvider", [](Ref ref) -> std::shared_ptr<AppUpdateRepository> {
        return std::make_shared<AppUpdateRepositoryImpl>(
            ref.watch(httpClientProvider), QUrl(BuildAddresses::releaseApi()),
            BuildAddresses::releaseRepositoryOwner(), BuildAddresses::releaseRepositoryName());
    }};

}  // namespace velqor
