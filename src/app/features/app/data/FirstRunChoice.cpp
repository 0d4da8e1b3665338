/*
 * Runs the region and language choice while the intro is not completed, then marks it completed
 * even when the choice threw. The choice gets its effects as three callbacks, each writing one
 * setting through the provider container. The container may go away while a step is suspended, so
 * the code holds it through a QPointer and checks that pointer again before use.
 */
#include "features/app/data/FirstRunChoice.h"

#include <QPointer>

#include "core/app_info/BuildInfo.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/Preferences.h"
#include "core/region/NetworkGeoIpClient.h"
#include "core/region/RegionAutoSelect.h"
#include "core/region/RegionDetector.h"
#include "core/state/ProviderContainer.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

namespace {
const Logger& appViewLogger() {
    static const Logger& named = Logger::named(QStringLiteral("App"));
    return named;
}

// The pointer is taken by value, so the coroutine frame holds its own copy. With the container
// gone the task throws instead of finishing as if the region had been stored.
QCoro::Task<void> setRegion(QPointer<ProviderContainer> container, Region region) {
    if (!container) {
        throw std::runtime_error("the application is shutting down");
    }
    co_await container->notifier(ConfigOptions::region).update(region);
}

QCoro::Task<void> resetDirectDns(QPointer<ProviderContainer> container) {
    if (!container) {
        throw std::runtime_error("the application is shutting down");
    }
    co_await container->notifier(ConfigOptions::directDnsAddress).reset();
}

QCoro::Task<void> changeLocale(QPointer<ProviderContainer> container, AppLocale locale) {
    if (!container) {
        throw std::runtime_error("the application is shutting down");
    }
    co_await container->notifier(localePreferencesProvider).changeLocale(locale);
}
}  // namespace

QCoro::Task<void> FirstRunChoice::run(ProviderContainer* container, Inputs inputs) {
    // Taken before the first suspension, while the caller's pointer is still valid; the container
    // must not be null here.
    QPointer<ProviderContainer> live(container);
    if (container->read(Preferences::introCompleted)) {
        co_return;
    }
    auto detect = inputs.detect ? inputs.detect : [] { return RegionDetector::detect(); };
    auto geoIp = inputs.geoIp
                     ? inputs.geoIp
                     : std::make_shared<NetworkGeoIpClient>(QUrl(BuildInfo::geoIpServiceUrl()));
    // The lambdas only forward to the coroutines above, so no coroutine frame depends on a
    // lambda's captures staying alive.
    RegionAutoSelect::Target target{
        .setRegion = [live](Region region) { return setRegion(live, region); },
        .resetDirectDnsAddress = [live] { return resetDirectDns(live); },
        .changeLocale = [live](AppLocale locale) { return changeLocale(live, locale); },
    };
    std::exception_ptr failure;
    try {
        RegionAutoSelect choice(std::move(detect), std::move(target), std::move(geoIp));
        co_await choice.run();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const AnyError error = AnyError::fromException(failure);
        appViewLogger().warning(QStringLiteral("first-run region auto-select failed"), error,
                                error.stackTrace);
    }
    // The container can be destroyed during the wait above; the flag is then left as it was.
    if (live) {
        co_await live->notifier(Preferences::introCompleted).update(true);
    }
}

}  // namespace velqor
