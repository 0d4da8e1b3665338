#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>

#include "bootstrap/Bootstrap.h"

class QQmlComponent;
class QQuickView;

namespace velqor {

namespace platform {
class PluginRegistry;
}

class RootViewLoader;

// The application's life inside the host: runs start-up into the host's
// window and tears down on quit (root view first, then the holders). When
// start-up fails, nothing is left that cannot be closed: a window on screen
// ends the process when it is closed, and without one the process ends.
class AppSession : public QObject {
    Q_OBJECT

  public:
    AppSession(QQuickView* window, platform::PluginRegistry* registry, QObject* parent = nullptr);
    ~AppSession() override;

    void start();
    Bootstrap& bootstrap() { return *bootstrap_; }

  private:
    // Compiles the root component on the QML engine's loader thread while
    // the start-up steps run: the Qt Quick modules its files import are
    // registered and its types loaded by the time the root view is mounted,
    // which then waits for none of it. It creates no object; mounting loads
    // the same address and takes the compiled types from the engine's cache
    // (or waits for the load still under way), and reports an error there as
    // it would without the preload.
    void preloadRootComponent();
    void dropPreload();
    static QCoro::Task<void> runStartUp(QPointer<AppSession> self);
    void onStartUpFailed();
    void tearDown();

    QPointer<QQuickView> window_;
    QPointer<QQmlComponent> preload_;
    std::unique_ptr<RootViewLoader> root_;
    std::unique_ptr<Bootstrap> bootstrap_;
};

}  // namespace velqor
