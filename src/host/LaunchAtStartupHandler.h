#pragma once

#include <memory>

#include "platform/channel/MethodCall.h"
#include "platform/channel/MethodResult.h"

namespace velqor::platform {
class LoginItemService;
}

namespace velqor::host {

// Serves the `launch_at_startup` channel:
// - "launchAtStartupIsEnabled": the login-item state as a boolean;
// - "launchAtStartupSetEnabled" with {"setEnabledValue": bool}: sets it, replies null;
//   without a text-keyed map, or without a boolean entry, nothing changes (null reply);
// - anything else: not implemented.
void handleLaunchAtStartupCall(const platform::MethodCall& call,
                               std::unique_ptr<platform::MethodResult> result,
                               platform::LoginItemService& loginItems);

}  // namespace velqor::host
