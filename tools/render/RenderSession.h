#pragma once

#include <QCoro/QCoroTask>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "core/localization/AppLocale.h"
#include "core/state/Override.h"
#include "core/theme/AppThemeMode.h"
#include "platform/appearance/PaletteSystemAppearance.h"
#include "platform/plugins/PluginRegistry.h"

namespace velqor {

class GuiAppLifecycle;
class ProviderContainer;
class RootView;

// The application's window as a user meets it, for renders: the root view
// mounted the way start-up mounts it, following the stored theme mode and
// locale (so every page, dialog, sheet and the drawer get the window's
// Material theme, colours, font, texts and layout direction exactly as in
// the application), over preferences in a fresh folder and without a proxy
// core. Pages open through the router by route name.
//
//   RenderSession session({.mode = AppThemeMode::dark, .locale = AppLocale::fa});
//   if (session.start() && session.goNamed("logs")) return session.capture("logs.png");
class RenderSession {
  public:
    struct Options {
        AppThemeMode mode = AppThemeMode::light;
        AppLocale locale = AppLocale::en;
        QSize size{868, 668};
        // Sample data sources and the like.
        std::vector<Override> overrides;
    };

    explicit RenderSession(Options options);
    ~RenderSession();

    // Loads the preferences, stores the theme mode and the locale, mounts
    // the root view and waits until the home page shows. False (with a
    // message) when it does not within the limit.
    bool start();

    ProviderContainer& container() { return *container_; }
    RootView& root() { return *root_; }
    QQuickView& view() { return view_; }

    // Shows the page of the route `name`; false when it does not show.
    bool goNamed(const QString& name, const QVariantMap& params = {});
    // The first object named `name` in the window, popups included.
    QObject* find(const QString& name) const;
    // Whether `name` is on screen: visible and not faded out, up the tree.
    bool shown(const QString& name) const;
    // Runs the event loop until `task` ends; false (with a message naming
    // `what`) when it fails or does not end within the limit.
    bool run(QCoro::Task<void> task, const char* what);
    // Runs the event loop until `done` answers true or `limitMs` pass.
    bool waitUntil(const std::function<bool()>& done, int limitMs = 15000);
    void settle(int ms);

    // Lets animations end, then writes the window's picture to `out`.
    // Answers the process status: 0, or 1 when it cannot be written.
    int capture(const QString& out);

  private:
    Options options_;
    QTemporaryDir data_;
    platform::PluginRegistry registry_{nullptr};
    std::unique_ptr<ProviderContainer> container_;
    platform::PaletteSystemAppearance appearance_;
    std::unique_ptr<GuiAppLifecycle> lifecycle_;
    std::unique_ptr<RootView> root_;
    QQuickView view_;
};

}  // namespace velqor
