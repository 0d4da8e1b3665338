#pragma once

#include <QCoro/QCoroTask>

namespace velqor {

// What the root view needs of the core service on every return to the
// foreground: set the core up again. The operation reports its own failures
// (log, stopped status, error toast) and does not throw.
class CoreServiceInit {
  public:
    virtual ~CoreServiceInit() = default;
    virtual QCoro::Task<void> init() = 0;
};

}  // namespace velqor
