#pragma once

#include <QLocale>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "bootstrap/FeatureBindings.h"
#include "core/async/ReplaySubject.h"
#include "core/localization/AppLocale.h"
#include "core/notification/InAppNotificationController.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "core/state/Holders.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/proxy/data/ProxyRepositoryProvider.h"
#include "support/FakeConnectionRepository.h"
#include "support/FakeDisplayGeometry.h"
#include "support/FakeMacosTunHelperService.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeProxyRepository.h"
#include "support/FakeTimerScheduler.h"
#include "support/FakeUrlLauncher.h"
#include "support/FakeWindowManager.h"
#include "support/QuietProfilesUpdate.h"
#include "support/QuietSessionLink.h"
#include "support/RenderForPeople.h"
#include "support/RootViewDriver.h"
#include "support/RunTask.h"

namespace velqor::testing {

// The whole root view in a window, offscreen, on start-up's feature bindings
// (the router on the real sign-in state) over fakes: the core, the
// connection, the proxies, the tunnel helper, the account session, no active
// profile, no periodic refresh, and a platform registry with a URL launcher,
// a window manager and the display. The holders are the test's own, declared
// after this fixture and built from rootOverrides(); its TearDown calls
// unmountRoot(). Every test fails on any QML warning logged while the view
// was up.
//
// With VELQOR_RENDER_DIR set (under xvfb) render() writes the window there.
class RootViewOverFakes : protected RootViewDriver {
  protected:
    // The feature bindings, the fakes, then the test's `own` overrides.
    std::vector<Override> rootOverrides(std::vector<Override> own) {
        std::vector<Override> all = featureBindings();
        const std::vector<Override> fakes{
            platform.override(),
            quietProfilesUpdate(),
            coreServiceInitProvider.overrideWithValue(nullptr),
            accountSessionLinkProvider.overrideWithValue(std::make_shared<QuietSessionLink>()),
            connectionRepositoryProvider.overrideWithValue(
                std::make_shared<FakeConnectionRepository>()),
            macosTunHelperServiceProvider.overrideWithValue(
                std::make_shared<FakeMacosTunHelperService>()),
            proxyRepositoryProvider.overrideWithValue(std::make_shared<FakeProxyRepository>()),
            activeProfileProvider.overrideWith([](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
                auto profiles = ReplaySubject<std::optional<ProfileEntity>>::create();
                profiles->add(std::nullopt);
                return profiles;
            }),
        };
        all.insert(all.end(), fakes.begin(), fakes.end());
        all.insert(all.end(), own.begin(), own.end());
        return all;
    }

    // Puts the launcher, the window manager and the display in the registry.
    void publishPlatformFakes() {
        platform.registry.publish<platform::UrlLauncher>(launcher);
        platform.registry.publish<platform::WindowManager>(windows);
        platform.registry.publish<platform::DisplayGeometry>(
            std::make_shared<FakeDisplayGeometry>());
    }

    // Signed in before the start, as a later start finds the keychain.
    void storeSignIn(const QString& token, const std::optional<QString>& email) {
        platform.secure->values.insert(QStringLiteral("jwt_token"), token);
        if (email) {
            platform.secure->values.insert(QStringLiteral("user_email"), *email);
        }
    }

    // Mounts the root view in the theme `mode` and the `locale`, with the
    // toasts of the holders' own controller (the one the application shows
    // them through), shows the window and waits until the page named
    // `waitFor` shows. Holders on a fake `clock` get what falls due at its
    // present time run meanwhile (the router leaves its first location
    // after the frame on the holders' timers); the clock does not move.
    void showRoot(ProviderContainer& holders, QSize size, const QString& waitFor, AppThemeMode mode,
                  AppLocale locale, FakeTimerScheduler* clock = nullptr) {
        runTask(holders.notifier(themePreferencesProvider).changeThemeMode(mode));
        mountRoot(holders, size);
        if (locale != AppLocale::en) {
            runTask(holders.notifier(localePreferencesProvider).changeLocale(locale));
        }
        view->show();
        ASSERT_TRUE(processEventsUntil(
            [&] {
                if (clock != nullptr) {
                    clock->advance();
                }
                return shown(waitFor);
            },
            appearLimitMs))
            << "at " << location().toStdString() << "; " << warnings().toStdString();
        settle();
    }

    // Drops the view (failing on any warning) and puts the default locale
    // back.
    void unmountRoot() {
        unmount();
        QLocale::setDefault(QLocale::c());
    }

    QObject* drawer() { return find<QObject>(QStringLiteral("appDrawer")); }

    void render(const QString& name) { renderForPeople(*view, name, 600); }

    FakePlatformRegistry platform;
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeWindowManager> windows = std::make_shared<FakeWindowManager>();
};

}  // namespace velqor::testing
