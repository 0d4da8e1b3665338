/*
 * Dispatches a channel call by its method name to read or change the login item, and answers the
 * result exactly once on each path.
 */
#include "host/LaunchAtStartupHandler.h"

#include "platform/login/LoginItemService.h"

namespace velqor::host {

namespace {
bool isTextKeyedMap(const platform::EncodableValue& value) {
    const auto* map = value.get<platform::EncodableMap>();
    if (!map) {
        return false;
    }
    // One key that is not text rejects the whole map; an empty map passes this test.
    for (const auto& entry : *map) {
        if (!entry.first.get<std::string>()) {
            return false;
        }
    }
    return true;
}
}  // namespace

void handleLaunchAtStartupCall(const platform::MethodCall& call,
                               std::unique_ptr<platform::MethodResult> result,
                               platform::LoginItemService& loginItems) {
    if (call.method == "launchAtStartupIsEnabled") {
        result->success(platform::EncodableValue(loginItems.isEnabled()));
        return;
    }
    if (call.method == "launchAtStartupSetEnabled") {
        if (isTextKeyedMap(call.arguments)) {
            // A map without a boolean "setEnabledValue" changes nothing.
            if (const auto* entry = call.arguments.find("setEnabledValue")) {
                if (const auto* enabled = entry->get<bool>()) {
                    loginItems.setEnabled(*enabled);
                }
            }
        }
        // The reply is the same whether or not the setting changed, so a caller learns the actual
        // state only by asking launchAtStartupIsEnabled.
        result->success();
        return;
    }
    result->notImplemented();
}

}  // namespace velqor::host
