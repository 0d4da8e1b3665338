/*
 * Keeps the login-item switch in a plain field; `setCalls` counts each setEnabled call, including
 * one that repeats the current value.
 */
#pragma once

#include "platform/login/LoginItemService.h"

namespace velqor::testing {

class FakeLoginItemService : public platform::LoginItemService {
  public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override {
        enabled = value;
        ++setCalls;
    }

    bool enabled = false;
    int setCalls = 0;
};

}  // namespace velqor::testing
