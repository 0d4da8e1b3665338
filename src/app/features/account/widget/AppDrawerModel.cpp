/*
 * Backs the navigation drawer: mirrors the account summary for QML and turns named actions into
 * calls on the container's providers. Link names go through one table to an address, and that same
 * address decides both whether a link is offered and what gets launched. The actions need an
 * attached container and do nothing without one, while the link queries work without it. Sign-out
 * runs as a detached task that holds no reference to this model.
 */
#include "features/account/widget/AppDrawerModel.h"

#include <optional>

#include "core/app_info/BuildAddresses.h"
#include "core/async/FireAndForget.h"
#include "core/error/AnyError.h"
#include "core/logger/Logger.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/model/DrawerLink.h"
#include "features/account/notifier/AccountSummaryProvider.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "platform/launcher/UrlLauncher.h"
#include "utils/ExternalLink.h"

namespace velqor {

namespace {

// Exact, case-sensitive match; an unknown name gives nullopt, from which linkAddress() makes an
// empty string.
std::optional<DrawerLink> drawerLinkNamed(const QString& name) {
    static const std::pair<const char*, DrawerLink> names[] = {
        {"contactUs", DrawerLink::contactUs},  {"website", DrawerLink::website},
        {"rateUs", DrawerLink::rateUs},        {"privacy", DrawerLink::privacyPolicy},
        {"terms", DrawerLink::termsOfService}, {"download", DrawerLink::download},
    };
    for (const auto& [text, link] : names) {
        if (name == QLatin1String(text)) {
            return link;
        }
    }
    return std::nullopt;
}

const Logger& drawerLogger() {
    return Logger::named(QStringLiteral("AppDrawer"));
}

// Signs out; a failure ends here, logged.
QCoro::Task<void> signOutLogged(QPointer<AuthNotifier> auth) {
    if (!auth) {
        co_return;
    }
    try {
        co_await auth->signOut();
    } catch (...) {
        drawerLogger().warning(QStringLiteral("sign-out failed"), AnyError::fromCurrentException());
    }
}

}  // namespace

AppDrawerModel::AppDrawerModel(QObject* parent) : PageModel(QStringLiteral("AppDrawer"), parent) {}

AppDrawerModel::~AppDrawerModel() = default;

void AppDrawerModel::onAttach(ProviderContainer&) {
    follow(accountSummaryProvider, [this](const auto&, const AccountSummary& next) {
        // Compared first, so that QML bindings on `email` are evaluated again only when the
        // summary differs from the held one.
        if (next != account_) {
            account_ = next;
            emit accountChanged();
        }
    });
}

QString AppDrawerModel::linkAddress(const QString& name) const {
    const auto link = drawerLinkNamed(name);
    return link ? drawerLinkAddress(*link, BuildAddresses::site(), BuildAddresses::storeListing())
                : QString();
}

bool AppDrawerModel::canOpenLink(const QString& name) const {
    return isOpenableLink(linkAddress(name));
}

QString AppDrawerModel::unavailableReason(const QString& name) const {
    if (canOpenLink(name)) {
        return {};
    }
    return QStringLiteral("Not available: this build has no site address");
}

void AppDrawerModel::openLink(const QString& name) {
    if (!container()) {
        return;
    }
    auto* registry = container()->read(platformRegistryProvider);
    // Without a registry the launcher is null and is still passed on, so the outcome is decided in
    // launchExternalLink().
    auto launcher = registry ? registry->service<platform::UrlLauncher>() : nullptr;
    // Only ExternalLinkException becomes a log entry and a toast; anything else thrown leaves this
    // method.
    try {
        launchExternalLink(launcher.get(), linkAddress(name));
    } catch (const ExternalLinkException& failure) {
        drawerLogger().warning(QStringLiteral("cannot open the link \"%1\": %2")
                                   .arg(name, QString::fromUtf8(failure.what())));
        container()
            ->read(inAppNotificationControllerProvider)
            ->showErrorToast(QStringLiteral("Could not open the link"));
    }
}

void AppDrawerModel::goToRoute(const QString& name) {
    if (container()) {
        container()->notifier(appRouterProvider).goNamed(name);
    }
}

void AppDrawerModel::logout() {
    if (container()) {
        // The task gets the notifier and not the model, so the drawer can close and be destroyed
        // while the sign-out is still running.
        fireAndForget(signOutLogged(&container()->notifier(authNotifierProvider)), "sign-out");
    }
}

void AppDrawerModel::exitApp() {
    if (container()) {
        container()->notifier(windowNotifierProvider).quit();
    }
}

}  // namespace velqor
