#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace velqor::host {

// Asks the desktop for permission to show notifications (badge and alert).
class NotificationAuthorizer {
  public:
    virtual ~NotificationAuthorizer() = default;
    // `completion` gets an error description when the request failed; whether
    // permission was granted is not reported.
    virtual void requestAuthorization(
        std::function<void(std::optional<QString> error)> completion) = 0;
};

}  // namespace velqor::host
