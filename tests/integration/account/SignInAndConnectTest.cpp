#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bootstrap/AppSession.h"
#include "host/MainWindow.h"
#include "host/RegisterGeneratedPlugins.h"
#include "host/WindowServices.h"
#include "platform/channel/InProcessMessenger.h"
#include "platform/clipboard/QtClipboard.h"
#include "platform/network/LinuxNetworkInfo.h"
#include "platform/packages/UnavailableInstalledAppLister.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/SecureStore.h"
#include "support/EventLoop.h"
#include "support/FakeLoginItemService.h"
#include "support/FindObject.h"
#include "support/RunTask.h"
#include "support/StandInAccountService.h"

// The whole application in this process, offscreen, put together as the
// executable does it (the host's window and plug-ins, the in-memory secret
// store), against the account service's stand-in on a free port and the
// core on this process's core port, as the run command wires them:
// a person signs in with the e-mailed code from the stand-in's console, sees
// the provisioned profile on home and connects.

namespace velqor {
namespace {

using testing::findObject;
using testing::processEventsUntil;
using testing::StandInAccountService;

// An upper bound for a single wait, not for the whole test, which makes several of them in a row.
constexpr int kScreenLimitMs = 20000;

// The walk up to the root matters for opacity: a child of a fully transparent parent still reports
// its own opacity, often 1, though nothing of it is drawn. A null item skips the loop and yields
// false through the last comparison. Position and clipping are not looked at, so an item scrolled
// out of view counts as shown.
bool itemOnScreen(const QQuickItem* item) {
    for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() == 0) {
            return false;
        }
    }
    return item != nullptr;
}

class SignInAndConnect : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(service.start()) << service.errorOutput().toStdString();
        // Set before the window and the session exist, so that the address is in place whenever
        // they read it; TearDown unsets it again.
        qputenv("VELQOR_ACCOUNT_SERVICE_URL", service.baseAddress().toString().toUtf8());

        registry.publish<platform::Clipboard>(std::make_shared<platform::QtClipboard>());
        registry.publish<platform::InstalledAppLister>(
            std::make_shared<platform::UnavailableInstalledAppLister>());
        registry.publish<platform::NetworkInfo>(std::make_shared<platform::LinuxNetworkInfo>());
        window = std::make_unique<host::MainWindow>(
            registry, loginItems,
            [](platform::PluginRegistry& plugins) { host::RegisterGeneratedPlugins(plugins); });
        window->setUp();
        // These services need the finished window, so they come after it, and before the session,
        // which is handed the registry.
        host::registerWindowServices(registry, window.get());
        session = std::make_unique<AppSession>(window.get(), &registry);
        session->start();
    }

    void TearDown() override {
        // Disconnects only when the label says so; the same button would start a connection
        // otherwise. The wait's result is not checked, so teardown goes on after 10 s at the
        // latest.
        if (auto* label = item(QStringLiteral("home_connection_label"));
            label && label->property("text").toString() == "Connected") {
            click(QStringLiteral("home_connection_button"));
            processEventsUntil([&] { return appLog().contains("connection status: DISCONNECTED"); },
                               10000);
        }
        // The session was given plain pointers to the window and the registry, so it goes before
        // the window.
        session.reset();
        window.reset();
        qunsetenv("VELQOR_ACCOUNT_SERVICE_URL");
    }

    // Gives null for an item that is missing and for one that is hidden, so callers need no
    // separate check for visibility.
    QQuickItem* item(const QString& name) {
        auto* found = findObject<QQuickItem>(window->contentItem(), name);
        return itemOnScreen(found) ? found : nullptr;
    }
    bool waitShown(const QString& name, int timeoutMs = kScreenLimitMs) {
        return processEventsUntil([&] { return item(name) != nullptr; }, timeoutMs);
    }
    // The assertion leaves this helper, not the test that called it; the failure is recorded and
    // the test runs on. The click lands on the item's centre in scene coordinates: an unscaled
    // item of 100 by 40 at (20, 10) is pressed at (70, 30).
    void click(const QString& name) {
        auto* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Types `text` into the field as a person would.
    void type(const QString& field, const QString& text) {
        auto* target = item(field);
        ASSERT_NE(target, nullptr) << field.toStdString();
        // Key events are sent to the window, which passes them to the item with active focus, so
        // the field must have it before the first key.
        target->forceActiveFocus();
        // toLatin1 gives 0 for a character outside Latin-1, so this can type plain addresses and
        // codes but not arbitrary text.
        for (const QChar c : text) {
            QTest::keyClick(window.get(), c.toLatin1());
        }
    }
    QString text(const QString& name) {
        auto* target = item(name);
        return target ? target->property("text").toString() : QString();
    }
    // Reads the whole file anew at each call, so a polling condition sees lines added since the
    // last look. A file that cannot be opened reads as empty, which keeps such a condition
    // waiting.
    static QString appLog() {
        QFile file(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velqor/app.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    // Must stay below dir, whose path its initialiser uses; likewise registry takes the address of
    // messenger above it.
    StandInAccountService service{dir.filePath("service")};
    platform::InProcessMessenger messenger;
    platform::PluginRegistry registry{&messenger};
    testing::FakeLoginItemService loginItems;
    std::unique_ptr<host::MainWindow> window;
    std::unique_ptr<AppSession> session;
};

TEST_F(SignInAndConnect, EmailedCodeSignsInAndTheProvisionedProfileConnects) {
    const QString email = QStringLiteral("someone@example.com");
    ASSERT_TRUE(waitShown(QStringLiteral("emailButton"))) << appLog().toStdString();
    click(QStringLiteral("emailButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("emailField")));
    type(QStringLiteral("emailField"), email);
    click(QStringLiteral("sendCodeButton"));
    const auto code = service.takeCode(email, kScreenLimitMs);
    ASSERT_TRUE(code) << service.outputLines().join('\n').toStdString();
    ASSERT_TRUE(waitShown(QStringLiteral("codeField")));
    type(QStringLiteral("codeField"), *code);
    click(QStringLiteral("verifyButton"));

    ASSERT_TRUE(waitShown(QStringLiteral("homePage"))) << appLog().toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] { return text(QStringLiteral("usageTitle")) == "Velqor local servers"; },
        kScreenLimitMs))
        << text(QStringLiteral("usageTitle")).toStdString() << appLog().toStdString();
    EXPECT_FALSE(text(QStringLiteral("usageDaysLeft")).isEmpty());
    EXPECT_FALSE(text(QStringLiteral("usageTraffic")).isEmpty());
    ASSERT_TRUE(processEventsUntil(
        [&] { return text(QStringLiteral("home_connection_label")) == "Tap to connect"; },
        kScreenLimitMs))
        << text(QStringLiteral("home_connection_label")).toStdString();

    // Pressed again only when no connection started (the page may still
    // be settling after the sign-in).
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A try that sees CONNECTING leaves the loop at once, since another press would act on the
        // connection just started. The log keeps the line, so a connection that is already past
        // that state is still noticed. After three tries of 5 s the wait below reports the
        // failure.
        click(QStringLiteral("home_connection_button"));
        if (processEventsUntil([&] { return appLog().contains("connection status: CONNECTING"); },
                               5000)) {
            break;
        }
    }
    ASSERT_TRUE(processEventsUntil(
        [&] { return appLog().contains("connection status: CONNECTED"); }, kScreenLimitMs))
        << appLog().toStdString();
    // The core measures its outbounds right after the start: "Connected"
    // with no tap.
    ASSERT_TRUE(processEventsUntil(
        [&] { return text(QStringLiteral("home_connection_label")) == "Connected"; },
        kScreenLimitMs))
        << text(QStringLiteral("home_connection_label")).toStdString();

    const QString log = appLog();
    EXPECT_FALSE(log.contains(*code)) << log.toStdString();
    EXPECT_FALSE(log.contains("account session failed")) << log.toStdString();
    // The token the sign-in stored is in no log line either.
    auto secure = registry.service<platform::SecureStore>();
    // The read has two layers: the outer one tells whether the store answered, the inner one
    // whether it holds a token. Both are asserted before the double dereference.
    ASSERT_NE(secure, nullptr);
    const auto token = testing::runTask(secure->read(QStringLiteral("jwt_token")));
    ASSERT_TRUE(token.has_value() && token->has_value());
    EXPECT_FALSE(log.contains(**token)) << log.toStdString();
}

}  // namespace
}  // namespace velqor
