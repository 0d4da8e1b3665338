#pragma once

class QQuickView;

namespace velqor::platform {

class BinaryMessenger;
class PluginRegistry;

// What the host hands to libApp's entry point.
struct HostContext {
    QQuickView* window = nullptr;
    BinaryMessenger* messenger = nullptr;
    PluginRegistry* plugins = nullptr;
};

// libApp's one exported entry point: `extern "C" int velqorAppMain(HostContext*)`.
using AppEntryPoint = int (*)(HostContext*);
inline constexpr const char* kAppEntrySymbol = "velqorAppMain";
inline constexpr const char* kAppLibraryName = "App";
inline constexpr const char* kLaunchAtStartupChannel = "launch_at_startup";

}  // namespace velqor::platform
