#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/window/WindowListener.h"

namespace velqor {

class ProviderContainer;
class WindowNotifier;

// Lives as long as the root view: saves the window's geometry whenever the
// user moves, resizes, maximises or restores it, and applies the close
// action ("action_at_close") to close requests, which it takes over from the
// window controller (that intercepts them from its initialisation on).
class WindowWrapper : public QObject, public platform::WindowListener {
    Q_OBJECT

  public:
    // `hasContent` tells whether application content is on screen.
    WindowWrapper(ProviderContainer& container, std::function<bool()> hasContent,
                  QObject* parent = nullptr);
    ~WindowWrapper() override;

    // After the first frame: close requests stay intercepted.
    void onFirstFrame();

    void onWindowClose() override;
    void onWindowFocus() override {}
    void onWindowMoved() override { save(); }
    void onWindowResized() override { save(); }
    void onWindowMaximize() override { save(); }
    void onWindowUnmaximize() override { save(); }

    // What a close request does; completes when it has been handled.
    QCoro::Task<void> handleClose();
    bool closingDialogShown() const { return closingDialogShown_; }

  private:
    void save();

    ProviderContainer& container_;
    QPointer<WindowNotifier> notifier_;
    std::function<bool()> hasContent_;
    bool closingDialogShown_ = false;
};

}  // namespace velqor
