/*
 * Fills every start-up slot with a coroutine that works through the root container. Many steps
 * only await a provider's future, so they end when that holder has its value; the others call an
 * operation on a notifier or a service, or do some work around the await. Apart from the analytics
 * switch the awaited values are not passed on, and failures leave as exceptions. The lambdas
 * capture nothing and get the container as an argument, so no captured state has to outlive a
 * suspended coroutine. A step run with a limit can go on after the runner stopped waiting, so the
 * container must outlive the work and not just the wait.
 */
#include "bootstrap/BootstrapSteps.h"

#include "core/analytics/AnalyticsController.h"
#include "core/app_info/AppInfoProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/error/AnyErrorException.h"
#include "core/localization/TranslationsProvider.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/PreferencesMigration.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/preferences/ResetPreferencesToast.h"
#include "core/state/ProviderContainer.h"
#include "features/auto_start/notifier/AutoStartNotifierProvider.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/profile/data/ProfileRepositoryImpl.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/system_tray/notifier/SystemTrayNotifierProvider.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor {

BootstrapSteps BootstrapSteps::standard() {
    BootstrapSteps steps;
    steps.directories = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(appDirectoriesProvider);
    };
    steps.appInfo = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(appInfoProvider);
    };
    steps.preferences = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(preferencesStoreProvider);
    };
    // The one slot that returns a value. A failed load is thrown and not turned into false, and
    // with no step runner around this call nothing here logs it.
    steps.analyticsEnabled = [](ProviderContainer* container) -> QCoro::Task<bool> {
        const bool enabled = co_await container->future(analyticsControllerProvider);
        co_return enabled;
    };
    steps.analytics = [](ProviderContainer* container) -> QCoro::Task<void> {
        // enableAnalytics() returns at once while the switch is still loading or in error. The
        // provider must therefore have settled first, which awaiting analyticsEnabled ensures;
        // otherwise this step would succeed without starting the reporting client.
        co_await container->notifier(analyticsControllerProvider).enableAnalytics();
    };
    steps.preferencesMigration = [](ProviderContainer* container) -> QCoro::Task<void> {
        // Awaits the store itself instead of counting on the preferences step, so a failed load
        // ends the step here, before the migration touches anything.
        auto store = co_await container->future(preferencesStoreProvider);
        const auto migrated = co_await PreferencesMigration::migrateOrClear(store);
        // The user hears where preferences that could not be used were kept
        // (the lines in app.log say why).
        for (const QString& kept : {store->setAsideCopy(), store->lastKeptCopy()}) {
            // The two copies are checked separately, so the user can get no toast, one or two.
            if (!kept.isEmpty()) {
                container->read(inAppNotificationControllerProvider)
                    ->showErrorToast(resetPreferencesToast(kept));
            }
        }
        // Thrown only after the toasts, since throwing earlier would skip them. The migration
        // returns its error as a value, while a step can report failure only by an exception.
        if (!migrated) {
            throw AnyErrorException(migrated.error());
        }
    };
    steps.windowController = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(windowNotifierProvider);
    };
    steps.showWindow = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->notifier(windowNotifierProvider).show(false);
    };
    steps.autoStart = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(autoStartNotifierProvider);
    };
    steps.logsRepository = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(logRepositoryProvider);
    };
    // Belongs to start-up only: run again while a profile is being added, it would delete the work
    // file of that add as well.
    steps.profileRepository = [](ProviderContainer* container) -> QCoro::Task<void> {
        // The host holds the single-instance lock and no add has begun: every
        // work file in configs/ is left from an earlier run, whatever its age.
        ProfileRepositoryImpl::removeWorkFiles(
            container->read(profilePathResolverProvider).directory());
        // Awaited after the removal, so a repository that is first built by this call does not
        // meet the old work files.
        co_await container->future(profileRepositoryProvider);
    };
    steps.translations = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(translationsProvider);
    };
    steps.activeProfile = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(activeProfileProvider);
    };
    steps.tavrinCore = [](ProviderContainer* container) -> QCoro::Task<void> {
        // Reading the provider only hands over the service; the waiting, and any failure of its
        // start, belongs to init().
        auto service = container->read(tavrinCoreServiceProvider);
        co_await service->init();
    };
    steps.systemTray = [](ProviderContainer* container) -> QCoro::Task<void> {
        co_await container->future(systemTrayNotifierProvider);
    };
    return steps;
}

}  // namespace velqor
