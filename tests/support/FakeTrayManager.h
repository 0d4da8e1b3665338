#pragma once

#include "platform/tray/TrayManager.h"

namespace velqor::testing {

class FakeTrayManager : public platform::TrayManager {
  public:
    bool isAvailable() const override { return available; }
    void destroy() override { ++destroyCalls; }

    bool available = true;
    int destroyCalls = 0;
};

}  // namespace velqor::testing
