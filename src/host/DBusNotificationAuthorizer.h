#pragma once

#include "host/NotificationAuthorizer.h"

namespace velqor::host {

// Linux: desktop notifications need no grant, only a session bus to reach the
// notification service; a missing bus is the error case.
class DBusNotificationAuthorizer : public NotificationAuthorizer {
  public:
    void requestAuthorization(
        std::function<void(std::optional<QString> error)> completion) override;
};

}  // namespace velqor::host
