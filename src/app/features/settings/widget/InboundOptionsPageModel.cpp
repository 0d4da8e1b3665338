/*
 * Builds the page for the service mode, the proxy port and LAN sharing, and carries out the LAN
 * switch. The first two rows edit their preferences through dialogs of their own, while the third
 * runs changeLanSharing, which stores the flag, reconnects and may then show a QR code. That
 * sequence is static and works on a weak container pointer, so it can finish after the page has
 * gone, and it stops at the next check once the container has.
 */
#include "features/settings/widget/InboundOptionsPageModel.h"

#include "core/localization/Translations.h"
#include "core/logger/Logger.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "features/common/model/SettingConverters.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/model/SettingsTexts.h"
#include "features/settings/widget/ActionTile.h"
#include "features/settings/widget/ChoicePreferenceWidget.h"
#include "features/settings/widget/ValuePreferenceWidget.h"
#include "platform/network/NetworkInfo.h"

namespace velqor {

namespace {

// Gives nothing when the registry is null, when it has no network service, or when that service
// reports no Wi-Fi address.
std::optional<QString> wifiAddress(ProviderContainer& container) {
    auto* registry = container.read(platformRegistryProvider);
    auto info = registry != nullptr ? registry->service<platform::NetworkInfo>() : nullptr;
    return info ? info->wifiIPv4() : std::nullopt;
}

}  // namespace

InboundOptionsPageModel::InboundOptionsPageModel(QObject* parent) : PreferencePageModel(parent) {}

void InboundOptionsPageModel::buildTiles(ProviderContainer& container,
                                         const std::shared_ptr<const Translations>& t) {
    const auto& inbound = t->pages().settings().inbound();
    // No parent is passed to these rows; add makes the page their parent. The presenter captures t
    // by value because it is called again on later changes, after buildTiles has returned.
    add(new ChoicePreferenceWidget<ServiceMode, QString>(
        container, ConfigOptions::serviceMode,
        {.title = inbound.serviceMode(),
         .icon = QStringLiteral("tune"),
         .choices = {ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun},
         .presentChoice = [t](const ServiceMode& mode) {
             return SettingsTexts::serviceMode(mode, *t);
         }}));
    add(new ValuePreferenceWidget<int>(container, ConfigOptions::mixedPort,
                                       {.title = QStringLiteral("Proxy port"),
                                        .icon = QStringLiteral("hub"),
                                        .validateInput = SettingConverters::isPort,
                                        .inputToValue = SettingConverters::toInt,
                                        .digitsOnly = true}));
    QPointer<ProviderContainer> target(&container);
    auto* lan = add(ActionTile::makeSwitch(
        inbound.allowConnectionFromLan(), QStringLiteral("share"),
        [target](bool on) { return changeLanSharing(target, on); }, this));
    keep(container.listen(
        ConfigOptions::allowConnectionFromLan,
        [lan](const auto&, const bool& on) { lan->setChecked(on); }, true));
}

QCoro::Task<void> InboundOptionsPageModel::changeLanSharing(QPointer<ProviderContainer> container,
                                                            bool on) {
    if (!container) {
        co_return;
    }
    // The write is awaited first, so the reconnect below starts after the new value has been
    // handed to the preference.
    co_await container->notifier(ConfigOptions::allowConnectionFromLan).update(on);
    if (!container) {
        co_return;
    }
    auto pending = container->future(activeProfileProvider);
    std::optional<ProfileEntity> profile;
    // Separates a failed read from having no active profile: an empty profile is still passed to
    // reconnect, while a failed read skips it. Either way the QR step can follow.
    bool readable = true;
    try {
        profile = co_await pending;
    } catch (...) {
        // An unreadable active profile is said where it is shown; a running
        // connection is left as it is rather than taken down.
        Logger::named(QStringLiteral("InboundOptionsPageModel"))
            .warning(QStringLiteral("active profile unreadable, not reconnecting"),
                     AnyError::fromCurrentException());
        readable = false;
    }
    if (!container) {
        co_return;
    }
    if (readable) {
        co_await container->notifier(connectionNotifierProvider).reconnect(std::move(profile));
    }
    // Switching off ends here, as there is nothing to share.
    if (!on || !container) {
        co_return;
    }
    const auto address = wifiAddress(*container);
    if (!address) {
        co_return;
    }
    // Read after the waits above, so the code carries the port in force now rather than at the
    // time of the toggle.
    const int port = container->read(ConfigOptions::mixedPort);
    co_await container->notifier(dialogNotifierProvider)
        .showQrCode(SettingsTexts::lanShareQrData(*address, port),
                    SettingsTexts::lanShareCaption(*address, port));
}

}  // namespace velqor
