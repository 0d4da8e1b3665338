/*
 * Builds the general settings page as a list of rows, each tied to a preference or notifier in
 * both directions. Downwards, a row's operation calls one of the free coroutines here, or a helper
 * of the base class, with a weak container pointer instead of the page. Upwards, a listener
 * registered through keep sets the row's switch or subtitle, so the row shows what the state says
 * once a change has gone through. The base class drops those listeners before it replaces the
 * rows, which lets them hold plain tile pointers.
 */
#include "features/settings/widget/GeneralPageModel.h"

#include "core/analytics/AnalyticsController.h"
#include "core/async/FireAndForget.h"
#include "core/localization/Translations.h"
#include "features/auto_start/notifier/AutoStartNotifierProvider.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/connection/data/ConnectionPreferences.h"
#include "features/settings/model/SettingsTexts.h"
#include "features/settings/widget/ActionTile.h"
#include "features/settings/widget/ThemeModePrefTileModel.h"
#include "features/window/data/WindowPreferences.h"

namespace velqor {

namespace {

using Texts = std::shared_ptr<const Translations>;

// Flips whatever the controller reports at this moment; the position of the switch is not
// consulted.
QCoro::Task<void> toggleAnalytics(QPointer<ProviderContainer> container) {
    if (!container) {
        co_return;
    }
    auto& analytics = container->notifier(analyticsControllerProvider);
    if (analytics.isEnabled()) {
        co_await analytics.disableAnalytics();
    } else {
        co_await analytics.enableAnalytics();
    }
}

// The action-at-closing dialog with the current action; a chosen action is
// stored, none leaves everything as it is.
QCoro::Task<void> pickClosingAction(QPointer<ProviderContainer> container) {
    if (!container) {
        co_return;
    }
    const ActionsAtClosing current = container->read(WindowPreferences::actionAtClose);
    auto chosen = co_await container->notifier(dialogNotifierProvider).showActionAtClosing(current);
    // The container is tested a second time because it may have gone while the dialog was open.
    if (!chosen || !container) {
        co_return;
    }
    co_await container->notifier(WindowPreferences::actionAtClose).update(*chosen);
}

QCoro::Task<void> switchAutoStart(QPointer<ProviderContainer> container, bool on) {
    if (!container) {
        co_return;
    }
    auto& autoStart = container->notifier(autoStartNotifierProvider);
    if (on) {
        co_await autoStart.enable();
    } else {
        co_await autoStart.disable();
    }
}

}  // namespace

GeneralPageModel::GeneralPageModel(QObject* parent) : PreferencePageModel(parent) {}

// The order of these calls is the order of the rows on the page.
void GeneralPageModel::buildTiles(ProviderContainer& container, const Texts& t) {
    const auto& general = t->pages().settings().general();
    addThemeModeTile(container, t);
    addAnalyticsTile(container, t);
    addClosingTile(container, t);
    addAutoStartTile(container, t);
    addSwitch(container, WindowPreferences::silentStart, general.silentStart(),
              QStringLiteral("visibility_off"));
    // The stored flag disables the limit while the row shows the limit itself, hence the inverse:
    // a stored true shows the switch off, and switching it on writes false.
    auto* memory = addSwitch(container, ConnectionPreferences::disableMemoryLimit,
                             general.memoryLimit(), QStringLiteral("memory"), true);
    memory->setSubtitle(general.memoryLimitMsg());
}

PreferenceTile* GeneralPageModel::addThemeModeTile(ProviderContainer& container,
                                                   const Texts& texts) {
    // The tile is handed a way to register its subscription with this page, so that it ends with
    // the page's other listeners when the rows are rebuilt.
    return add(ThemeModePrefTileModel::make(container, texts, this,
                                            [this](Subscription sub) { keep(std::move(sub)); }));
}

PreferenceTile* GeneralPageModel::addAnalyticsTile(ProviderContainer& container,
                                                   const Texts& texts) {
    const Translations& t = *texts;
    QPointer<ProviderContainer> target(&container);
    const auto& general = t.pages().settings().general();
    // The new switch position is dropped here, since toggleAnalytics works from the controller's
    // own state.
    auto* tile = add(ActionTile::makeSwitch(
        general.enableAnalytics(), QStringLiteral("analytics"),
        [target](bool) { return toggleAnalytics(target); }, this));
    tile->setSubtitle(general.enableAnalyticsMsg());
    keep(container.listen(
        analyticsControllerProvider,
        [tile](const auto&, const AsyncValue<bool>& value) {
            // An AsyncValue can hold an earlier value while it loads or after an error. The switch
            // is on just for a settled true, so it shows off during a change. The trailing true
            // makes the listener run at once, giving the row its first state.
            tile->setChecked(value.hasValue() && !value.isLoading() && !value.hasError() &&
                             *value.value());
        },
        true));
    return tile;
}

PreferenceTile* GeneralPageModel::addClosingTile(ProviderContainer& container, const Texts& texts) {
    const Translations& t = *texts;
    QPointer<ProviderContainer> target(&container);
    auto* tile = add(ActionTile::makeAction(
        QStringLiteral("choice"), t.pages().settings().general().actionAtClosing(),
        QStringLiteral("logout"), [target] { return pickClosingAction(target); }, this));
    keep(container.listen(
        WindowPreferences::actionAtClose,
        [tile, texts](const auto&, const ActionsAtClosing& action) {
            tile->setSubtitle(SettingsTexts::actionAtClosing(action, *texts));
        },
        true));
    return tile;
}

PreferenceTile* GeneralPageModel::addAutoStartTile(ProviderContainer& container,
                                                   const Texts& texts) {
    const Translations& t = *texts;
    QPointer<ProviderContainer> target(&container);
    auto* tile = add(ActionTile::makeSwitch(
        t.pages().settings().general().autoStart(), QStringLiteral("power_settings_new"),
        [target](bool on) { return switchAutoStart(target, on); }, this));
    keep(container.listen(
        autoStartNotifierProvider,
        [tile](const auto&, const AsyncValue<AutoStartStatus>& value) {
            // As with analytics, loading and error count as off, and value() is read last, after
            // the checks that prove there is one.
            tile->setChecked(value.hasValue() && !value.isLoading() && !value.hasError() &&
                             value.value()->enabled);
        },
        true));
    return tile;
}

}  // namespace velqor
