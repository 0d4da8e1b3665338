#pragma once

#include <memory>

#include "core/db/DbProvider.h"
#include "core/state/Provider.h"
#include "features/per_app_proxy/data/AppProxyDao.h"

namespace velqor {

// The per-application lists' storage over the application database; made
// again when the database holder is, released when nobody uses it.
inline const Provider<std::shared_ptr<AppProxyDataSource>> appProxyDataSourceProvider{
    "appProxyDataSourceProvider",
    [](Ref ref) -> std::shared_ptr<AppProxyDataSource> {
        return std::make_shared<AppProxyDao>(ref.watch(dbProvider));
    },
    {.autoDispose = true}};

}  // namespace velqor
