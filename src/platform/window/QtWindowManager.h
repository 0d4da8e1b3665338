#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <optional>
#include <vector>

#include "platform/window/WindowLaunchHook.h"
#include "platform/window/WindowManager.h"

namespace velqor::platform {

// The window manager of the host's main window (a QWindow). It is also the
// window's launch hook: until the application has prepared the window
// (waitUntilReadyToShow), a window shown by anyone else is hidden again, so
// the window stays hidden at launch until the application shows it.
class QtWindowManager : public QObject, public WindowManager, public WindowLaunchHook {
    Q_OBJECT
  public:
    struct Options {
        // Whether positions can be read and set; by default everywhere but Wayland.
        std::optional<bool> canPlaceWindows;
        // Ends the application after destroy(); by default QCoreApplication::quit.
        std::function<void()> quit;
    };

    explicit QtWindowManager(QWindow* window, Options options = {});
    ~QtWindowManager() override;

    void ensureInitialized() override;
    void waitUntilReadyToShow(const WindowOptions& options) override;
    bool canPlaceWindows() const override { return canPlace_; }
    void setPosition(const QPointF& position) override;
    std::optional<QPointF> getPosition() const override;
    QSizeF getSize() const override;
    void maximize() override;
    bool isMaximized() const override;
    void minimize() override;
    void show() override;
    void focus() override;
    void hide() override;
    bool isVisible() const override;
    void setSkipTaskbar(bool skip) override;
    void setPreventClose(bool prevent) override;
    void destroy() override;
    // Linux desktops have no dock: the label is only kept.
    void setBadgeLabel(const QString& label) override { badgeLabel_ = label; }
    const QString& badgeLabel() const { return badgeLabel_; }
    void addListener(WindowListener* listener) override;
    void removeListener(WindowListener* listener) override;

    void onWindowOrdered(QWindow* window) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void notify(void (WindowListener::*callback)());

    QPointer<QWindow> window_;
    bool canPlace_;
    std::function<void()> quit_;
    bool readyToShow_ = false;
    bool preventClose_ = false;
    bool wasMaximized_ = false;
    std::vector<WindowListener*> listeners_;
    QString badgeLabel_;
};

}  // namespace velqor::platform
