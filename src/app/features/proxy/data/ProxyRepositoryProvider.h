#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "features/proxy/data/ProxyRepository.h"
#include "features/proxy/data/ProxyRepositoryImpl.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor {

// The proxy repository; kept for the whole process, made anew when the core
// service changes.
inline const Provider<std::shared_ptr<ProxyRepository>> proxyRepositoryProvider{
    "proxyRepositoryProvider", [](Ref ref) -> std::shared_ptr<ProxyRepository> {
        return std::make_shared<ProxyRepositoryImpl>(ref.watch(tavrinCoreServiceProvider));
    }};

}  // namespace velqor
