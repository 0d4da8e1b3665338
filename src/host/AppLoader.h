#pragma once

#include <QString>

namespace velqor::platform {
struct HostContext;
}

namespace velqor::host {

// Loads libApp from the executable's directory and runs its entry point.
// Returns the entry's result, or -1 with `error` set when it cannot be loaded.
int loadAndRunApp(const QString& directory, platform::HostContext& context, QString& error);

}  // namespace velqor::host
