#pragma once

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <memory>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "platform/display/DisplayGeometry.h"
#include "platform/links/DeepLinkService.h"
#include "platform/process/TerminationSignals.h"
#include "platform/tray/TrayManager.h"
#include "platform/window/WindowManager.h"

namespace velqor {

// The main window: restores its size, place and maximised state at start,
// shows and hides it, saves its geometry and runs the quit sequence. Its
// value only tells that initialisation ended. Logs on "WindowNotifier".
//
// A termination signal (SIGTERM, SIGINT, SIGHUP) runs the quit sequence
// too.
//
// Where the desktop has no system tray, hiding minimises instead, so that
// the window is never out of reach.
//
// Close requests are intercepted from initialisation on, before the window
// is first shown: until a view takes them over (WindowWrapper), a close
// request hides the window, so that closing it during start-up never leaves
// a process without a window.
class WindowNotifier : public AsyncNotifier<bool>,
                       public platform::WindowListener,
                       private AppLogger<WindowNotifier> {
    Q_OBJECT

  public:
    using AppLogger::logger;
    static constexpr std::chrono::milliseconds kAbortConnectionLimit{2000};
    static constexpr std::chrono::milliseconds kHelperShutdownLimit{5000};

    ~WindowNotifier() override;

    QCoro::Task<void> initWindowState();
    bool checkWindowVisivility(const QPointF& position, const QSizeF& size) const;
    QCoro::Task<void> saveWindowState();

    QCoro::Task<void> show(bool focus = true);
    QCoro::Task<void> hide();
    QCoro::Task<void> showOrHide();
    // The quit sequence: connection, helper, tray icon, window.
    QCoro::Task<void> exit();
    // The quit sequence's first step on its own (a sign-out runs it): aborts
    // the connection of `container`, waiting at most kAbortConnectionLimit.
    // Nothing when no connection holder was ever built there.
    static QCoro::Task<void> abortConnectionOf(ProviderContainer& container);

    Q_INVOKABLE void showWindow() { fireOperation(show(true)); }
    Q_INVOKABLE void hideWindow() { fireOperation(hide()); }
    Q_INVOKABLE void quit() { fireOperation(exit()); }

    platform::WindowManager* windowManager() const { return windowManager_.get(); }
    // Whether hidden windows can be brought back through a tray icon.
    bool trayAvailable() const { return tray_ && tray_->isAvailable(); }

    // A view handles close requests from now on (until it releases them).
    void takeOverCloseRequests() { ++closeHandlers_; }
    void releaseCloseRequests() { --closeHandlers_; }

    // Hides the window unless a view handles close requests.
    void onWindowClose() override;

  protected:
    QCoro::Task<bool> build() override;

  private:
    static void fireOperation(QCoro::Task<void> task);

    std::shared_ptr<platform::WindowManager> windowManager_;
    std::shared_ptr<platform::DisplayGeometry> displays_;
    std::shared_ptr<platform::TrayManager> tray_;
    std::shared_ptr<platform::DeepLinkService> links_;
    std::shared_ptr<platform::TerminationSignals> terminations_;
    int closeHandlers_ = 0;
    bool listening_ = false;
};

}  // namespace velqor
