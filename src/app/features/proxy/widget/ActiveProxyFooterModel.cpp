/*
 * Gathers settings, connection status and the active proxy into plain fields, from which the
 * getters derive the card, the addresses and the delay texts on each read. onAttach() sets up the
 * follows; each callback stores its value and then emits the shared changed() signal, so bindings
 * to the properties read again. The actions work through the container and do nothing while there
 * is none.
 */
#include "features/proxy/widget/ActiveProxyFooterModel.h"

#include <QUrl>

#include "core/app_info/BuildAddresses.h"
#include "core/error/AnyError.h"
#include "core/localization/Translations.h"
#include "core/logger/Logger.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformClipboard.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/model/TestSites.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/proxy/model/ActiveProxyDelayText.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "features/proxy/notifier/ShowIpProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "platform/launcher/UrlLauncher.h"

namespace velqor {

// A default Translations fills the pointer until onAttach() delivers another, because the delay
// getters dereference it without a check.
ActiveProxyFooterModel::ActiveProxyFooterModel(QObject* parent)
    : PageModel(QStringLiteral("ActiveProxyFooter"), parent),
      translations_(std::make_shared<Translations>()) {}

ActiveProxyFooterModel::~ActiveProxyFooterModel() = default;

void ActiveProxyFooterModel::onAttach(ProviderContainer&) {
    followTranslations([this](std::shared_ptr<const Translations> translations) {
        translations_ = std::move(translations);
        emit changed();
    });
    follow(ConfigOptions::serverIosReviewMode, [this](const auto&, const bool& next) {
        reviewMode_ = next;
        emit changed();
    });
    follow(connectionNotifierProvider,
           [this](const auto&, const AsyncValue<ConnectionStatus>& next) {
               // A status not yet known counts as disconnected.
               connected_ = next.value() && next.value()->is<ConnectionStatus::Connected>();
               emit changed();
           });
    follow(activeProxyNotifierProvider,
           [this](const auto&, const AsyncValue<tvcore::OutboundInfo>& next) {
               // Leaving the data state clears the proxy too, so no old exit address or delay
               // remains on show during loading or after an error.
               proxyIsData_ = next.isData();
               proxy_ = next.isData() ? next.value() : std::nullopt;
               emit changed();
           });
    follow(ConfigOptions::serviceMode, [this](const auto&, const ServiceMode& next) {
        serviceMode_ = next;
        emit changed();
    });
    follow(ConfigOptions::mixedPort, [this](const auto&, const int& next) {
        port_ = next;
        emit changed();
    });
    follow(ConfigOptions::serverIpCheckUrl, [this](const auto&, const QString& next) {
        serverIpCheckUrl_ = next;
        emit changed();
    });
}

bool ActiveProxyFooterModel::cardVisible() const {
    // All three conditions must hold: a proxy still held after the connection drops does not keep
    // the card visible.
    return !reviewMode_ && connected_ && proxy_.has_value();
}

QString ActiveProxyFooterModel::organisation() const {
    return proxy_ ? QString::fromStdString(proxy_->ipinfo().org()) : QString();
}

QString ActiveProxyFooterModel::ip() const {
    return proxy_ ? QString::fromStdString(proxy_->ipinfo().ip()) : QString();
}

QString ActiveProxyFooterModel::proxyAddress() const {
    // port_ is 0 until the mixedPort option is delivered, so a text read before that ends in ":0".
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString ActiveProxyFooterModel::ipCheckUrl() const {
    // Decided on each read, so a new option value takes effect, or falls back to the built-in
    // page, without further state.
    return TestSites::isLaunchableUrl(serverIpCheckUrl_) ? serverIpCheckUrl_
                                                         : BuildAddresses::ipInfoPage();
}

int ActiveProxyFooterModel::delayKind() const {
    // Without a proxy the delay counts as 0, the same input as a proxy reporting 0; the three
    // delay getters share this rule so that kind, text and label agree. The cast passes the
    // enumerator's number to QML, so the order of the kinds is part of the contract with the
    // views.
    return static_cast<int>(
        ActiveProxyDelayText::of(proxy_ ? proxy_->urltestdelay() : 0, *translations_).kind);
}

QString ActiveProxyFooterModel::delayText() const {
    return ActiveProxyDelayText::of(proxy_ ? proxy_->urltestdelay() : 0, *translations_).text;
}

QString ActiveProxyFooterModel::delayLabel() const {
    return ActiveProxyDelayText::of(proxy_ ? proxy_->urltestdelay() : 0, *translations_)
        .accessibilityLabel;
}

void ActiveProxyFooterModel::urlTest() {
    if (!container()) {
        return;
    }
    // QML invokes this method, and an exception must not unwind into its engine, so whatever the
    // call throws is caught and logged.
    try {
        container()->notifier(activeProxyNotifierProvider).urlTest();
    } catch (...) {
        const auto error = AnyError::fromCurrentException();
        Logger::named(QStringLiteral("ActiveProxyFooter"))
            .error(QStringLiteral("Error during URL test: %1").arg(error.text), error);
    }
}

void ActiveProxyFooterModel::openIpCheck() {
    if (!container()) {
        return;
    }
    // The registry or the launcher may be null. The || below stops before a null launcher is used,
    // and both cases end in the same warning as a failed launch.
    auto* registry = container()->read(platformRegistryProvider);
    auto launcher = registry ? registry->service<platform::UrlLauncher>() : nullptr;
    if (!launcher || !launcher->launch(QUrl(ipCheckUrl()))) {
        Logger::named(QStringLiteral("UriUtils"))
            .warning(QStringLiteral("cannot launch [%1]").arg(ipCheckUrl()));
    }
}

void ActiveProxyFooterModel::copyProxyAddress() {
    if (!container()) {
        return;
    }
    // Built once, so the clipboard and the toast carry the same text.
    const QString address = proxyAddress();
    if (!setClipboardText(*container(), address)) {
        Logger::named(QStringLiteral("ActiveProxyFooter"))
            .warning(QStringLiteral("cannot copy the proxy address"));
        // Without this return the toast would confirm a copy that did not happen.
        return;
    }
    auto notifications = container()->read(inAppNotificationControllerProvider);
    notifications->showInfoToast(QStringLiteral("Proxy address copied · ") + address);
}

}  // namespace velqor
