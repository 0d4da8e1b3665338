#pragma once

#include <QCoro/QCoroTask>
#include <tl/expected.hpp>

#include "features/app_update/model/AppUpdateFailure.h"
#include "features/app_update/model/RemoteVersionEntity.h"

namespace velqor {

// The product's published releases.
class AppUpdateRepository {
  public:
    virtual ~AppUpdateRepository() = default;

    // The newest release that is not a pre-release. Never throws.
    virtual QCoro::Task<tl::expected<RemoteVersionEntity, AppUpdateFailure>> getLatestVersion() = 0;
};

}  // namespace velqor
