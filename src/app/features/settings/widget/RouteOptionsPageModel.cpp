/*
 * Fills the routing page with two plain switches and a link row that opens the smart-proxy domain
 * editor. The link row's subtitle is computed from two preferences, the user's list and the
 * provisioned one, so a listener on each recomputes the same text. The tap runs a static coroutine
 * that needs only the container, not the page: it reads the user's list, waits for the dialog and
 * writes the answer back.
 */
#include "features/settings/widget/RouteOptionsPageModel.h"

#include "core/localization/Translations.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/model/SmartProxyDomains.h"
#include "features/settings/widget/ActionTile.h"
#include "features/settings/widget/SmartProxyDomainsDialogModel.h"

namespace velqor {

RouteOptionsPageModel::RouteOptionsPageModel(QObject* parent) : PreferencePageModel(parent) {}

void RouteOptionsPageModel::buildTiles(ProviderContainer& container,
                                       const std::shared_ptr<const Translations>& t) {
    const auto& routing = t->pages().settings().routing();
    addSwitch(container, ConfigOptions::blockAds, routing.blockAds(), QStringLiteral("block"));
    addSwitch(container, ConfigOptions::resolveDestination, routing.resolveDestination(),
              QStringLiteral("security"));
    QPointer<ProviderContainer> target(&container);
    auto* domains = add(ActionTile::makeAction(
        QStringLiteral("link"), QStringLiteral("Smart proxy domains"),
        QStringLiteral("alternate_email"), [target] { return editSmartProxyDomains(target); },
        this));
    // Both lists are read afresh, whichever listener fired: with 3 user domains and 5 provisioned
    // ones, subtitle() gets (3, 5). The tile is captured as a raw pointer, so the subscriptions
    // must not outlive it.
    const auto refresh = [domains, target] {
        if (target) {
            domains->setSubtitle(SmartProxyDomains::subtitle(
                target->read(ConfigOptions::smartProxyDomains).size(),
                target->read(ConfigOptions::serverSmartProxyDomains).size()));
        }
    };
    keep(container.listen(
        ConfigOptions::smartProxyDomains, [refresh](const auto&, const auto&) { refresh(); },
        true));
    keep(container.listen(
        ConfigOptions::serverSmartProxyDomains, [refresh](const auto&, const auto&) { refresh(); },
        true));
}

QCoro::Task<void> RouteOptionsPageModel::editSmartProxyDomains(
    QPointer<ProviderContainer> container) {
    if (!container) {
        co_return;
    }
    const QStringList current = container->read(ConfigOptions::smartProxyDomains);
    auto result = co_await container->notifier(dialogNotifierProvider)
                      .show(std::make_shared<SmartProxyDomainsDialogModel>(current));
    // Cancel gives no result and leaves the preference alone, while a saved empty list is a result
    // and clears it. The container is tested again because it may have gone while the dialog was
    // open.
    if (!result || !container) {
        co_return;
    }
    // The cast must name the exact type the dialog's save() finishes with; any other type makes
    // any_cast throw.
    co_await container->notifier(ConfigOptions::smartProxyDomains)
        .update(std::any_cast<QStringList>(*result));
}

}  // namespace velqor
