#pragma once

namespace velqor::platform {

// Whether the application is started when the user logs in.
class LoginItemService {
  public:
    virtual ~LoginItemService() = default;
    virtual bool isEnabled() const = 0;
    // A change the system refuses is logged by the service, not returned.
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace velqor::platform
