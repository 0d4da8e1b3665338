/*
 * Resolves the two policy names to addresses and opens them through the platform's launcher.
 * address() feeds both canOpen() and open(), so the test and the launch go by the same address.
 * The container is picked up when QML completes the component; without one open() does nothing,
 * while the other two still work.
 */
#include "features/account/widget/PolicyLinksModel.h"

#include "core/app_info/BuildAddresses.h"
#include "core/logger/Logger.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/model/DrawerLink.h"
#include "platform/launcher/UrlLauncher.h"
#include "utils/ExternalLink.h"

namespace velqor {

PolicyLinksModel::PolicyLinksModel(QObject* parent) : QObject(parent) {}

void PolicyLinksModel::componentComplete() {
    if (auto* container = ProviderContainer::of(this)) {
        attach(*container);
    }
}

QString PolicyLinksModel::address(const QString& name) const {
    if (name == QLatin1String("terms")) {
        return drawerLinkAddress(DrawerLink::termsOfService, BuildAddresses::site(),
                                 BuildAddresses::storeListing());
    }
    if (name == QLatin1String("privacy")) {
        return drawerLinkAddress(DrawerLink::privacyPolicy, BuildAddresses::site(),
                                 BuildAddresses::storeListing());
    }
    // Other names, even ones the drawer knows such as "website", give an empty address.
    return QString();
}

bool PolicyLinksModel::canOpen(const QString& name) const {
    return isOpenableLink(address(name));
}

void PolicyLinksModel::open(const QString& name) {
    if (!container_) {
        return;
    }
    auto* registry = container_->read(platformRegistryProvider);
    auto launcher = registry ? registry->service<platform::UrlLauncher>() : nullptr;
    try {
        launchExternalLink(launcher.get(), address(name));
    } catch (const ExternalLinkException& failure) {
        // The failure ends in the log; unlike in the drawer, no toast is shown.
        Logger::named(QStringLiteral("PolicyAgreementFooter"))
            .warning(QStringLiteral("cannot open the link \"%1\": %2")
                         .arg(name, QString::fromUtf8(failure.what())));
    }
}

}  // namespace velqor
