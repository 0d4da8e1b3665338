/*
 * Forwards the set-up request to a core service it shares ownership of, which keeps the service
 * alive as long as this object.
 */
#pragma once

#include <memory>

#include "features/app/data/CoreServiceInit.h"
#include "tavrincore/TavrinCoreService.h"

namespace velqor {

// CoreServiceInit through the one core service.
class TavrinCoreServiceInit : public CoreServiceInit {
  public:
    explicit TavrinCoreServiceInit(std::shared_ptr<TavrinCoreService> service)
        : service_(std::move(service)) {}

    // Hands back the service's own task; the caller decides whether to await it.
    QCoro::Task<void> init() override { return service_->init(); }

  private:
    std::shared_ptr<TavrinCoreService> service_;
};

}  // namespace velqor
