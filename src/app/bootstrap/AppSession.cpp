/*
 * Ties the start-up sequence to the host's window. The constructor builds a Bootstrap with the
 * plug-in registry and a callback that mounts the root view; start() begins loading the root
 * component and launches the coroutine that awaits Bootstrap::run(). An exception from there leads
 * to onStartUpFailed().
 */
#include "bootstrap/AppSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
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
    // Becomes null when the session is destroyed, which the callback can test; a captured this
    // could not tell.
    QPointer<AppSession> self(this);
    options.mountRoot = [self](ProviderContainer& container) {
        if (!self) {
            return;
        }
        self->root_ = std::make_unique<RootViewLoader>(self->window_, container);
        self->root_->mount();
        // Dropped only after mounting, so the compiled component is still held while the root view
        // loads.
        self->dropPreload();
    };
    bootstrap_ = std::make_unique<Bootstrap>(std::move(options), BootstrapSteps::standard());
    if (auto* app = QCoreApplication::instance()) {
        // The app's entry point makes the application this object's parent, so the destructor may
        // run only while the application is being destroyed; this signal comes earlier.
        connect(app, &QCoreApplication::aboutToQuit, this, &AppSession::tearDown);
    }
}

AppSession::~AppSession() {
    tearDown();
}

void AppSession::start() {
    preloadRootComponent();
    runStartUp(QPointer<AppSession>(this));
}

void AppSession::preloadRootComponent() {
    QQmlEngine* engine = window_ ? window_->engine() : nullptr;
    if (engine == nullptr) {
        return;
    }
    // The app's QML module lives in the resources under qrc:/Velqor/App.
    engine->addImportPath(QStringLiteral("qrc:/"));
    // Owned by the engine too, so that it never outlives it.
    preload_ = new QQmlComponent(engine, RootViewLoader::rootComponent(),
                                 QQmlComponent::Asynchronous, engine);
}

void AppSession::dropPreload() {
    // The pointer is null if the engine deleted the component first, and deleting null does
    // nothing.
    delete preload_.data();
}

QCoro::Task<void> AppSession::runStartUp(QPointer<AppSession> self) {
    bool failed = false;
    try {
        // The coroutine's frame owns its copy of self, so after this suspension it can check
        // whether the session still exists.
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
    // Start-up may have failed before the container or the window notifier was made.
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
    // Every step here can be repeated without effect, so the destructor may follow the quit
    // signal.
    dropPreload();
    root_.reset();
    bootstrap_.reset();
}

}  // namespace velqor
