#pragma once

#include <memory>

#include "core/db/DbProvider.h"
#include "core/state/Provider.h"
#include "features/profile/data/ProfileDao.h"

namespace velqor {

// The profile rows' storage over the application database; kept for the
// whole run, made again when the database holder is.
inline const Provider<std::shared_ptr<ProfileDataSource>> profileDataSourceProvider{
    "profileDataSourceProvider", [](Ref ref) -> std::shared_ptr<ProfileDataSource> {
        return std::make_shared<ProfileDao>(ref.watch(dbProvider));
    }};

}  // namespace velqor
