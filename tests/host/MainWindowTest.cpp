/*
 * Tests the main window's set-up, its launch hook and the application delegate's start, with fakes
 * for the login item service and the notification request. The plugin registry links the parts:
 * the window takes its hook from it, and plugin registration leaves its keys there in order.
 * Set-up runs the registration callback passed to the constructor, so a test can look at the
 * window's state at that very moment.
 */
#include <gtest/gtest.h>

#include <QTextStream>

#include "host/AppDelegate.h"
#include "host/MainWindow.h"
#include "host/NotificationAuthorizer.h"
#include "host/RegisterGeneratedPlugins.h"
#include "platform/channel/InProcessMessenger.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/window/WindowLaunchHook.h"
#include "support/EventLoop.h"
#include "support/FakeLoginItemService.h"

using namespace velqor;
using velqor::testing::FakeLoginItemService;

namespace {

// Keeps the window's visibility as it was during the call, which shows that the hook ran after the
// show or hide and not before it.
class CountingHook : public platform::WindowLaunchHook {
  public:
    void onWindowOrdered(QWindow* window) override {
        ++calls;
        lastVisible = window->isVisible();
    }
    int calls = 0;
    bool lastVisible = false;
};

// Ends each request with the error given at construction; std::nullopt means that there was none.
class FakeAuthorizer : public host::NotificationAuthorizer {
  public:
    explicit FakeAuthorizer(std::optional<QString> error) : error_(std::move(error)) {}
    void requestAuthorization(std::function<void(std::optional<QString>)> completion) override {
        ++requests;
        // Completes before returning, so a test can read the output as soon as
        // applicationDidFinishLaunching() is back.
        completion(error_);
    }
    int requests = 0;

  private:
    std::optional<QString> error_;
};

}  // namespace

TEST(MainWindow, SetUpKeepsFrameInstallsChannelThenRegistersPluginsInOrder) {
    platform::InProcessMessenger messenger;
    platform::PluginRegistry registry(&messenger);
    FakeLoginItemService loginItems;
    bool channelReadyAtRegistration = false;
    // Filled in only after the constructor has returned, so the callback must first run in
    // setUp(); run from the constructor, it would dereference null.
    host::MainWindow* windowPtr = nullptr;
    host::MainWindow window(registry, loginItems, [&](platform::PluginRegistry& r) {
        channelReadyAtRegistration = windowPtr->launchAtStartupChannel() != nullptr;
        host::RegisterGeneratedPlugins(r);
    });
    windowPtr = &window;
    const QRect frame(40, 50, 868, 668);
    window.setGeometry(frame);
    window.setUp();

    EXPECT_EQ(window.geometry(), frame);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(channelReadyAtRegistration);

    QStringList expected;
    for (const auto& p : host::generatedPlugins()) {
        expected << p.key;
    }
    // The expected keys come from the same list that registration is checked against, so a plugin
    // dropped from that list would go unnoticed. The fixed size and the three fixed positions
    // catch it; index 14 is the fifteenth key.
    EXPECT_EQ(expected.size(), 19);
    EXPECT_EQ(registry.registeredKeys(), expected);
    EXPECT_EQ(expected.first(), "app_links");
    EXPECT_EQ(expected.at(14), "sqlite3");
    EXPECT_EQ(expected.last(), "window_manager");
}

TEST(MainWindow, LaunchHookRunsAfterEveryShowAndHide) {
    platform::InProcessMessenger messenger;
    platform::PluginRegistry registry(&messenger);
    auto hook = std::make_shared<CountingHook>();
    registry.publish<platform::WindowLaunchHook>(hook);
    FakeLoginItemService loginItems;
    host::MainWindow window(registry, loginItems, {});
    window.setUp();
    // Set-up alone must not count as showing the window.
    EXPECT_EQ(hook->calls, 0);

    window.show();
    // Waits on the count, as the hook may be called from the event loop after show() has returned.
    EXPECT_TRUE(velqor::testing::processEventsUntil([&] { return hook->calls >= 1; }));
    EXPECT_TRUE(hook->lastVisible);
    window.hide();
    EXPECT_TRUE(velqor::testing::processEventsUntil([&] { return hook->calls >= 2; }));
    EXPECT_FALSE(hook->lastVisible);
}

TEST(AppDelegate, KeepsRunningAndReportsOnlyAuthorizationErrors) {
    EXPECT_FALSE(host::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_TRUE(host::AppDelegate::applicationSupportsSecureRestorableState());

    QString text;
    QTextStream out(&text);
    // No error text, so the request is made but nothing may be written.
    FakeAuthorizer denied(std::nullopt);
    host::AppDelegate::applicationDidFinishLaunching(denied, out);
    EXPECT_EQ(denied.requests, 1);
    EXPECT_TRUE(text.isEmpty());

    FakeAuthorizer failing(QString("no bus"));
    host::AppDelegate::applicationDidFinishLaunching(failing, out);
    EXPECT_EQ(text, "Error requesting notification authorization: no bus\n");
}
