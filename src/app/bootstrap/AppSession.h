#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>

#include "bootstrap/Bootstrap.h"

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
    static QCoro::Task<void> runStartUp(QPointer<AppSession> self);
    void onStartUpFailed();
    void tearDown();

    QPointer<QQuickView> window_;
    std::unique_ptr<RootViewLoader> root_;
    std::unique_ptr<Bootstrap> bootstrap_;
};

}  // namespace velqor
