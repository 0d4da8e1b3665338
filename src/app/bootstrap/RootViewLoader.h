#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QQuickView;

namespace velqor {

class GuiAppLifecycle;
class ProviderContainer;
class RootView;
class WindowWrapper;
namespace platform {
class PaletteSystemAppearance;
}

// The one place that puts the root view into the host's window: routes QML
// engine warnings to the "app" logger, mounts the RootView (theme, strings,
// toasts, lifecycle, first-run choice) with the root component, wraps it in
// the window wrapper, and after the first frame intercepts close requests.
// Unmounting (or destroying it) removes the root view first, as the quit
// order requires.
class RootViewLoader : public QObject {
    Q_OBJECT

  public:
    RootViewLoader(QQuickView* window, ProviderContainer& container, QObject* parent = nullptr);
    ~RootViewLoader() override;

    // The root component.
    static QUrl rootComponent() { return QUrl(QStringLiteral("qrc:/Velqor/App/Main.qml")); }

    void mount();
    void unmount();
    // Whether application content is on screen.
    bool hasContent() const;

  private:
    void onFirstFrame();

    QPointer<QQuickView> window_;
    ProviderContainer& container_;
    std::unique_ptr<WindowWrapper> wrapper_;
    std::unique_ptr<platform::PaletteSystemAppearance> appearance_;
    std::unique_ptr<GuiAppLifecycle> lifecycle_;
    std::unique_ptr<RootView> rootView_;
    QMetaObject::Connection firstFrame_;
    bool firstFrameSeen_ = false;
};

}  // namespace velqor
