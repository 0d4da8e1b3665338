#pragma once

#include <QCoro/QCoroTask>

namespace velqor {

// The first-run choice of region and interface language; throws when it
// fails.
class RegionAutoSelect {
  public:
    virtual ~RegionAutoSelect() = default;
    virtual QCoro::Task<void> autoSelectRegion() = 0;
};

}  // namespace velqor
