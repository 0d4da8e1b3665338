/*
 * Connects the main window to the plug-in registry and the login-item service. setUp installs the
 * channel handler and then runs the plug-in registration, while each show or hide event runs the
 * launch hook. Both services are held by reference and must outlive the window.
 */
#include "host/MainWindow.h"

#include <QEvent>

#include "host/LaunchAtStartupHandler.h"
#include "platform/host/HostContext.h"
#include "platform/login/LoginItemService.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/window/WindowLaunchHook.h"

namespace velqor::host {

MainWindow::MainWindow(platform::PluginRegistry& registry, platform::LoginItemService& loginItems,
                       PluginRegistration registerPlugins)
    : registry_(registry), loginItems_(loginItems), registerPlugins_(std::move(registerPlugins)) {}

MainWindow::~MainWindow() {
    // channel_ is still null when setUp was never called.
    if (channel_) {
        channel_->setMethodCallHandler({});
    }
}

void MainWindow::setUp() {
    // The engine exists with the view; installing the content must not move
    // or resize the window.
    const QRect frame = geometry();
    setResizeMode(QQuickView::SizeRootObjectToView);
    setGeometry(frame);

    channel_ = std::make_unique<platform::MethodChannel>(
        registry_.messenger(), QString::fromLatin1(platform::kLaunchAtStartupChannel));
    // The handler captures the service rather than the window, so it touches no window member when
    // a call arrives.
    auto* loginItems = &loginItems_;
    channel_->setMethodCallHandler([loginItems](const platform::MethodCall& call,
                                                std::unique_ptr<platform::MethodResult> result) {
        handleLaunchAtStartupCall(call, std::move(result), *loginItems);
    });

    if (registerPlugins_) {
        registerPlugins_(registry_);
    }
}

bool MainWindow::event(QEvent* event) {
    // The base class goes first, so the hook runs after Qt has processed the show or hide.
    const bool handled = QQuickView::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        runLaunchHook();
    }
    return handled;
}

void MainWindow::runLaunchHook() {
    // Looked up at each event, so a hook published after the window was created is still found;
    // without one nothing happens.
    if (auto hook = registry_.service<platform::WindowLaunchHook>()) {
        hook->onWindowOrdered(this);
    }
}

}  // namespace velqor::host
