/*
 * Serves a method channel over an in-process messenger: one method reads the registration, another
 * changes it, and both are logged in `calls`. A call to some other method is logged too, but this
 * handler gives it no answer.
 */
#pragma once

#include <QStringList>
#include <optional>

#include "platform/channel/InProcessMessenger.h"
#include "platform/channel/MethodChannel.h"
#include "platform/host/HostContext.h"

namespace velqor::testing {

// The host's side of "launch_at_startup", with the registration in a field.
struct FakeLaunchAtStartupHost {
    platform::InProcessMessenger messenger;
    // Keeps a pointer to `messenger`, which has to be declared first so that it is built before
    // the channel and destroyed after it.
    platform::MethodChannel channel{&messenger,
                                    QString::fromLatin1(platform::kLaunchAtStartupChannel)};
    bool registered = false;
    QStringList calls;
    // What "launchAtStartupIsEnabled" answers instead of the registration.
    std::optional<platform::EncodableValue> isEnabledAnswer;
    bool refuseChanges = false;

    FakeLaunchAtStartupHost() {
        channel.setMethodCallHandler([this](const platform::MethodCall& call,
                                            std::unique_ptr<platform::MethodResult> result) {
            calls << QString::fromStdString(call.method);
            if (call.method == "launchAtStartupIsEnabled") {
                result->success(isEnabledAnswer.value_or(platform::EncodableValue(registered)));
            } else if (call.method == "launchAtStartupSetEnabled") {
                const auto* value = call.arguments.find("setEnabledValue");
                // A missing or non-bool argument leaves the registration as it is, just as a
                // refusal does.
                if (value && value->get<bool>() && !refuseChanges) {
                    registered = *value->get<bool>();
                }
                // Logs the value asked for, not the outcome: a refused request for true still
                // reads "launchAtStartupSetEnabled true".
                calls.last() += value && value->get<bool>() && *value->get<bool>()
                                    ? QStringLiteral(" true")
                                    : QStringLiteral(" false");
                // A refused change also reports success, so this reply alone does not tell the
                // caller about the refusal.
                result->success();
            }
        });
    }
};

}  // namespace velqor::testing
