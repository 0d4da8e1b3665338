#pragma once

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/Subscription.h"
#include "core/localization/AppLocale.h"
#include "core/localization/Strings.h"
#include "core/notification/ToastOverlayModel.h"
#include "core/router/Breakpoints.h"
#include "core/theme/AppThemeMode.h"
#include "core/theme/ThemeController.h"
#include "features/app/data/FirstRunRoutine.h"
#include "features/app/model/AppLifecycleState.h"

class QQuickView;

namespace velqor {

class AppLifecycle;
class FrameScheduler;
class InteractionRecorder;
class InAppNotificationController;
class ProviderContainer;
namespace platform {
class SystemAppearance;
}

// The application's root view: what start-up mounts into the host's window
// once the sequence is through. It keeps the theme (ThemeController, exposed
// to QML as `Theme`), the interface texts (`Strings`) and the toasts on
// screen (`Toasts`), lays the window out right to left for Arabic and
// Persian, publishes the window's width class after the frame in which it
// changed, follows the application's lifecycle (logging "current app state"
// and the state's text on the logger "App" at the first build and at every
// change, and on every return to the foreground setting the core up again
// and asking the account session for its re-check, neither awaited), and
// runs the first-run routine once after its first frame, even when the
// window stays hidden. It keeps the tray (systemTrayNotifierProvider) and the
// periodic subscription refresh (foregroundProfilesUpdateNotifierProvider)
// alive for its whole life. Once mounted, the user's interactions with the window
// become breadcrumbs of the error reports while reporting is on
// (InteractionRecorder). QML: Main.qml and features/app/widget/App.qml.
class RootView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by start-up")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localeChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
    Q_PROPERTY(velqor::ThemeController* theme READ theme CONSTANT)
    Q_PROPERTY(velqor::ToastOverlayModel* toasts READ toasts CONSTANT)
    Q_PROPERTY(velqor::Strings* strings READ strings CONSTANT)

  public:
    struct Services {
        ProviderContainer& container;
        platform::SystemAppearance& appearance;
        AppLifecycle& lifecycle;
        // Default: the window's own (QuickFrameScheduler), made by mount().
        FrameScheduler* frames = nullptr;
        // The steps of the first-run routine; default: from the holders
        // (Preferences.introCompleted and FirstRunChoice).
        std::function<FirstRunRoutine::Steps()> firstRunSteps{};
        // Follow the theme mode and locale preferences (themePreferencesProvider,
        // localePreferencesProvider) and the string tree (translationsProvider)
        // from the first build on; they need the loaded preference store.
        // Without, setThemeMode/setLocale decide and the texts stay English.
        bool followPreferences = true;
    };

    explicit RootView(Services services, QObject* parent = nullptr);
    ~RootView() override;

    // Shows the root view in `view`: exposes the container and the view's
    // objects to its engine, loads Main.qml when nothing is loaded yet, hands
    // it this root view, then start()s.
    void mount(QQuickView& view);

    // The first build; later calls do nothing.
    void start();

    // The window's current logical width, from the view at every change.
    // When its class differs from the one before (and at the first
    // measurement) the class is stored after the current frame.
    Q_INVOKABLE void measureWidth(double width);

    // Sets the core up again and asks for the account session's re-check,
    // neither awaited.
    void onResume();

    // The theme mode and interface locale.
    void setThemeMode(AppThemeMode mode);
    void setLocale(AppLocale locale);
    // The controller whose toasts the overlay shows.
    void setNotificationController(InAppNotificationController* controller);

    QString title() const { return QStringLiteral("Velqor"); }
    bool rightToLeft() const { return locale_.isRightToLeft(); }
    QString localeName() const { return locale_.platformLocaleName(); }
    AppLocale locale() const { return locale_; }
    ThemeController* theme() { return &theme_; }
    ToastOverlayModel* toasts() { return &toasts_; }
    Strings* strings() { return &strings_; }

  signals:
    void localeChanged();

  private:
    FrameScheduler& frames();
    void applyTheme();
    void applyFont(const QString& family);
    void lifecycleChanged(std::optional<AppLifecycleState> state, bool firstBuild);
    FirstRunRoutine::Steps defaultFirstRunSteps();

    ProviderContainer& container_;
    platform::SystemAppearance& appearance_;
    AppLifecycle& lifecycle_;
    FrameScheduler* frames_;
    std::unique_ptr<FrameScheduler> ownFrames_;
    std::unique_ptr<InteractionRecorder> recorder_;
    std::function<FirstRunRoutine::Steps()> firstRunSteps_;
    bool followPreferences_;

    ThemeController theme_;
    ToastOverlayModel toasts_;
    Strings strings_;
    AppThemeMode mode_ = AppThemeMode::system;
    AppLocale locale_ = AppLocale::en;
    QFont defaultFont_;
    QString appliedFamily_;

    bool started_ = false;
    std::optional<AppLifecycleState> lifecycleState_;
    std::optional<Breakpoints> measured_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velqor
