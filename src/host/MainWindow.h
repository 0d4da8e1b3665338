#pragma once

#include <QQuickView>
#include <functional>
#include <memory>

#include "platform/channel/MethodChannel.h"

namespace velqor::platform {
class PluginRegistry;
class LoginItemService;
}  // namespace velqor::platform

namespace velqor::host {

// The main window: hosts the interface engine, serves `launch_at_startup` and
// registers the plug-ins. Hidden until libApp shows it.
class MainWindow : public QQuickView {
    Q_OBJECT
  public:
    using PluginRegistration = std::function<void(platform::PluginRegistry&)>;

    MainWindow(platform::PluginRegistry& registry, platform::LoginItemService& loginItems,
               PluginRegistration registerPlugins);
    ~MainWindow() override;

    // The window set-up: engine view, frame kept, channel, plug-ins.
    void setUp();

    platform::MethodChannel* launchAtStartupChannel() const { return channel_.get(); }

  protected:
    bool event(QEvent* event) override;

  private:
    void runLaunchHook();

    platform::PluginRegistry& registry_;
    platform::LoginItemService& loginItems_;
    PluginRegistration registerPlugins_;
    std::unique_ptr<platform::MethodChannel> channel_;
};

}  // namespace velqor::host
