#include "bootstrap/AppSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickView>

#include "bootstrap/RootViewLoader.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/window/notifier/WindowNotifierProvider.h"

namespace velqor {

AppSession::AppSession(QQuickView* window, platform::PluginRegistry* registry, QObject* parent)
    : QObject(parent), window_(window) {
    Bootstrap::Options options;
    options.overrides.push_back(platformRegistryProvider.overrideWithValue(registry));
    QPointer<AppSession> self(this);
    options.mountRoot = [self](ProviderContainer& container) {
        if (!self) {
            return;
        }
        self->root_ = std::make_unique<RootViewLoader>(self->window_, container);
        self->root_->mount();
    };
    bootstrap_ = std::make_unique<Bootstrap>(std::move(options), BootstrapSteps::standard());
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &AppSession::tearDown);
    }
}

AppSession::~AppSession() {
    tearDown();
}

void AppSession::start() {
    runStartUp(QPointer<AppSession>(this));
}

QCoro::Task<void> AppSession::runStartUp(QPointer<AppSession> self) {
    bool failed = false;
    try {
        co_await self->bootstrap_->run();
    } catch (...) {
        // The failing step has logged its error.
        failed = true;
    }
    if (failed && self) {
        self->onStartUpFailed();
    }
}

void AppSession::onStartUpFailed() {
    auto* container = bootstrap_->container();
    if (container != nullptr && container->exists(windowNotifierProvider)) {
        if (auto* manager = container->notifier(windowNotifierProvider).windowManager()) {
            manager->setPreventClose(false);
        }
    }
    if (window_ && window_->isVisible()) {
        // Closing what is on screen ends the process.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            app->setQuitOnLastWindowClosed(true);
        }
        return;
    }
    // Start-up may fail before the event loop runs: end the process from it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

void AppSession::tearDown() {
    root_.reset();
    bootstrap_.reset();
}

}  // namespace velqor
