#pragma once

#include <QString>
#include <optional>

namespace velqor::platform {

// What the machine's network interfaces tell about themselves.
class NetworkInfo {
  public:
    virtual ~NetworkInfo() = default;
    // The IPv4 address of the Wi-Fi interface that is up; none without one.
    virtual std::optional<QString> wifiIPv4() = 0;
};

}  // namespace velqor::platform
