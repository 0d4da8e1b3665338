/*
 * Keeps the platform's tray in step with the application and turns tray clicks into operations of
 * other notifiers. build() finds the tray, registers as its listener, watches its inputs, waits
 * for them and then sets icon, tooltip, badge and menu. Clicks come back through the listener
 * methods, and a menu click is dispatched by its key in handleMenuItem(). The tray pointer and the
 * listener flag outlive a single build, so a rebuild reuses both.
 */
#include "features/system_tray/notifier/SystemTrayNotifier.h"

#include <stdexcept>

#include "core/async/FireAndForget.h"
#include "core/error/AnyErrorException.h"
#include "core/localization/TranslationsProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/SystemAppearanceProvider.h"
#include "core/utils/EnumNames.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/system_tray/model/TrayPresentation.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "platform/window/WindowManager.h"

namespace velqor {

namespace {
// Stores the service in `keep`, which shares its ownership with the caller, and returns the same
// object as a plain pointer for a null test. When the registry is null or reading it throws a
// logic_error, `keep` stays as it was.
template <typename T>
T* platformService(const Ref& ref, std::shared_ptr<T>& keep) {
    try {
        if (auto* registry = ref.read(platformRegistryProvider); registry != nullptr) {
            keep = registry->service<T>();
        }
    } catch (const std::logic_error&) {
        // No platform registry: no such service.
    }
    return keep.get();
}

// A failed tray call becomes an exception that ends build(), so the steps after it are not run.
void orThrow(const tl::expected<void, QString>& result) {
    if (!result) {
        throw AnyErrorException(AnyError::of(ErrorKind::other, result.error()));
    }
}
}  // namespace

SystemTrayNotifier::~SystemTrayNotifier() {
    // The tray is shared and may outlive this object, so it must not keep a pointer to it.
    if (tray_ && listenerRegistered_) {
        tray_->removeListener(this);
    }
}

QString SystemTrayNotifier::assetPath(const QString& relative) {
    return QStringLiteral(":/Velqor/App/") + relative;
}

std::vector<platform::TrayMenuItem> SystemTrayNotifier::withAssetIcons(
    std::vector<platform::TrayMenuItem> items) {
    for (auto& item : items) {
        // An item without an icon keeps its empty path; with the prefix it would name a resource
        // that is no image. "assets/images/tray_icon.ico" becomes
        // ":/Velqor/App/assets/images/tray_icon.ico".
        if (!item.iconPath.isEmpty()) {
            item.iconPath = assetPath(item.iconPath);
        }
        // The same is done for nested items; an empty submenu ends the recursion.
        item.submenu = withAssetIcons(std::move(item.submenu));
    }
    return items;
}

QCoro::Task<bool> SystemTrayNotifier::build() {
    const Ref ref = this->ref();
    // Once found, the tray is kept for later builds; a lookup that found nothing is repeated by
    // the next one.
    if (!tray_) {
        platformService(ref, tray_);
    }
    if (!tray_ || !tray_->isAvailable()) {
        if (!noTrayLogged_) {
            noTrayLogged_ = true;
            logger().info(
                QStringLiteral("no system tray on this desktop: no tray icon, and hiding the "
                               "window minimises it"));
        }
        co_return false;
    }
    // Builds repeat on the same object, so the flag keeps this to one registration, matching the
    // one removal in the destructor.
    if (!listenerRegistered_) {
        tray_->addListener(this);
        listenerRegistered_ = true;
    }

    // Every input is watched before the first wait, so that a change during
    // the wait starts the build again.
    auto translationsTask = ref.watchFuture(translationsProvider);
    auto proxyTask = ref.watchFuture(activeProxyNotifierProvider);
    auto connectionTask = ref.watchFuture(connectionNotifierProvider);
    const ServiceMode mode = ref.watch(ConfigOptions::serviceMode);

    // A failure to load the translations is not caught and fails the build, since no text can be
    // made without them. The two waits below have fallbacks instead.
    const std::shared_ptr<const Translations> translations = co_await translationsTask;
    // Repeated after each wait, because this build may have been overtaken while it was suspended
    // and must then leave the tray alone.
    if (!ref.mounted()) {
        co_return false;
    }
    // Stays 0 when the active outbound cannot be had, which makes a connected status show as
    // connecting.
    int delay = 0;
    std::optional<AnyError> proxyFailure;
    try {
        const tvcore::OutboundInfo outbound = co_await proxyTask;
        delay = outbound.urltestdelay();
    } catch (...) {
        // Kept for later, so that the warning is written only if this build is still current.
        proxyFailure = AnyError::fromCurrentException();
    }
    if (!ref.mounted()) {
        co_return false;
    }
    if (proxyFailure) {
        logger().warning(QStringLiteral("error getting active proxy"), proxyFailure);
    }
    // The fallback when the connection's status fails: the tray then shows disconnected and its
    // menu offers to connect.
    ConnectionStatus status = ConnectionStatus::disconnected();
    std::optional<AnyError> connectionFailure;
    try {
        status = co_await connectionTask;
    } catch (...) {
        connectionFailure = AnyError::fromCurrentException();
    }
    if (!ref.mounted()) {
        co_return false;
    }
    if (connectionFailure) {
        logger().warning(QStringLiteral("error getting connection status"), connectionFailure);
    }

    const ConnectionStatus shown = TrayPresentation::shownStatus(status, delay);
    // Read and not watched, so a change of appearance alone does not start a build; the next one
    // picks it up.
    const auto appearance = ref.read(systemAppearanceProvider);
    const bool dark = appearance && appearance->prefersDark();
    orThrow(tray_->setIcon(assetPath(TrayPresentation::iconOf(shown, dark))));
    orThrow(tray_->setToolTip(TrayPresentation::toolTipOf(shown, delay, *translations)));
    std::shared_ptr<platform::WindowManager> window;
    // The badge is optional: without a window service it is skipped, while a failing tray call
    // ends the build.
    if (platformService(ref, window) != nullptr) {
        window->setBadgeLabel(TrayPresentation::badgeOf(shown, delay));
    }
    orThrow(tray_->setContextMenu(
        withAssetIcons(TrayPresentation::menuOf(shown, mode, *translations))));
    co_return true;
}

void SystemTrayNotifier::onTrayIconMouseDown() {
    if (!ref().mounted()) {
        return;
    }
    fireAndForget(ref().container().notifier(windowNotifierProvider).showOrHide(),
                  "tray icon click");
}

void SystemTrayNotifier::onTrayIconRightMouseDown() {
    if (tray_) {
        tray_->popUpContextMenu();
    }
}

void SystemTrayNotifier::onTrayMenuItemClick(const platform::TrayMenuItem& item) {
    if (item.key) {
        fireAndForget(handleMenuItem(*item.key), "tray menu");
    }
}

// The key is taken by value because the caller does not wait: the coroutine can outlive the menu
// item it came from.
QCoro::Task<void> SystemTrayNotifier::handleMenuItem(QString key) {
    if (!ref().mounted()) {
        co_return;
    }
    ProviderContainer* container = &ref().container();
    if (key == QLatin1String("connection")) {
        co_await container->notifier(connectionNotifierProvider).toggleConnection();
    } else if (key == QLatin1String("quit")) {
        co_await container->notifier(windowNotifierProvider).exit();
    } else if (const auto mode = enumFromName<ServiceMode>(key)) {
        logger().debug(QStringLiteral("switching service mode: [%1]").arg(key));
        co_await container->notifier(ConfigOptions::serviceMode).update(*mode);
    }
}

}  // namespace velqor
