#pragma once

#include <QString>
#include <optional>

#include "platform/network/NetworkInfo.h"

namespace velqor::testing {

// Answers `wifi` (none: a machine without Wi-Fi) and counts the questions.
class FakeNetworkInfo : public platform::NetworkInfo {
  public:
    std::optional<QString> wifiIPv4() override {
        ++asked;
        return wifi;
    }

    std::optional<QString> wifi;
    int asked = 0;
};

}  // namespace velqor::testing
