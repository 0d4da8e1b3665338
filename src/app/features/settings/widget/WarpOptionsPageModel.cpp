/*
 * Builds the WARP page: the master switch, the row that generates a configuration, and the option
 * rows gated by the switch. Turning WARP on stores the flag first and then starts a generation,
 * the same one the generate row starts by hand. The notifier's state flows back through listeners,
 * which set that row's busy mark, error text and enabled state. Callbacks hold the container
 * through a guarded pointer, because they may run or resume after it is gone.
 */
#include "features/settings/widget/WarpOptionsPageModel.h"

#include "core/localization/Translations.h"
#include "features/common/model/SettingConverters.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/model/SettingsTexts.h"
#include "features/settings/notifier/WarpOptionNotifierProvider.h"
#include "features/settings/widget/ActionTile.h"
#include "features/settings/widget/ChoicePreferenceWidget.h"
#include "features/settings/widget/ValuePreferenceWidget.h"

namespace velqor {

namespace {

using RangeTile = ValuePreferenceWidget<OptionalRange, QString>;
using TextTile = ValuePreferenceWidget<QString>;

// A WARP range row: "Not set" for the unset range; the empty text stores it.
RangeTile::Options rangeOptions(QString title, QString icon, QString notSet) {
    // The functions are stored in the tile and called later, so notSet is captured by value.
    // Passing true to tryParse() is what lets a user clear a range again by emptying the field.
    return {
        .title = std::move(title),
        .icon = std::move(icon),
        .presentValue = [notSet](const OptionalRange& range) -> std::optional<QString> {
            return range.present(notSet);
        },
        .formatInputValue = [](const OptionalRange& range) -> std::optional<QString> {
            return range.format();
        },
        .inputToValue = [](const QString& text) { return OptionalRange::tryParse(text, true); }};
}

QCoro::Task<void> generate(QPointer<ProviderContainer> container) {
    if (container) {
        co_await container->notifier(warpOptionNotifierProvider).genWarps();
    }
}

}  // namespace

WarpOptionsPageModel::WarpOptionsPageModel(QObject* parent) : PreferencePageModel(parent) {}

QCoro::Task<void> WarpOptionsPageModel::changeWarp(QPointer<ProviderContainer> container, bool on) {
    if (!container) {
        co_return;
    }
    // The flag is stored before the generation starts, so the generate row already counts WARP as
    // on when the loading state arrives. In the opposite order its refresh would still read the
    // old flag.
    co_await container->notifier(ConfigOptions::enableWarp).update(on);
    // Turning WARP off only stores the flag. The container is tested again because the write above
    // may have suspended this coroutine.
    if (on && container) {
        co_await generate(container);
    }
}

void WarpOptionsPageModel::buildTiles(ProviderContainer& container,
                                      const std::shared_ptr<const Translations>& t) {
    const auto& warp = t->pages().settings().warp();
    const QString notSet = t->common().notSet();
    const auto& enabled = ConfigOptions::enableWarp;
    QPointer<ProviderContainer> target(&container);

    // A tile with its own action is used here instead of addSwitch(), because turning it on must
    // also start a generation. The tile does not check itself; the listener below does so from the
    // stored value.
    auto* flag = add(ActionTile::makeSwitch(
        warp.enable(), QStringLiteral("cloud"),
        [target](bool on) { return changeWarp(target, on); }, this));
    keep(container.listen(
        enabled, [flag](const auto&, const bool& on) { flag->setChecked(on); }, true));

    addGenerateTile(container, *t);

    enableWhile(container, enabled,
                add(new ChoicePreferenceWidget<WarpDetourMode, QString>(
                    container, ConfigOptions::warpDetourMode,
                    {.title = warp.detourMode(),
                     .icon = QStringLiteral("alt_route"),
                     .choices = {WarpDetourMode::proxyOverWarp, WarpDetourMode::warpOverProxy},
                     .presentChoice = [t](const WarpDetourMode& mode) {
                         return SettingsTexts::warpDetourMode(mode, *t);
                     }})));
    // The key is masked in the subtitle, and the field opens empty instead of holding the stored
    // key, so the dialog does not reveal it either.
    enableWhile(
        container, enabled,
        add(new TextTile(container, ConfigOptions::warpLicenseKey,
                         {.title = warp.licenseKey(),
                          .icon = QStringLiteral("key"),
                          .presentValue = [notSet](const QString& key) -> std::optional<QString> {
                              return SettingsTexts::maskedLicenseKey(key, notSet);
                          },
                          .formatInputValue = [](const QString&) -> std::optional<QString> {
                              return QString();
                          }})));
    // With no presentation function, the subtitle is the value's plain text form from
    // SettingInputRules::textOf().
    enableWhile(
        container, enabled,
        add(new TextTile(container, ConfigOptions::warpCleanIp,
                         {.title = warp.cleanIp(), .icon = QStringLiteral("auto_awesome")})));
    // The field is limited to digits, but digits alone can still be out of range, as 70000 is for
    // a port, so isPort checks the text as well before toInt converts it.
    enableWhile(container, enabled,
                add(new ValuePreferenceWidget<int>(container, ConfigOptions::warpPort,
                                                   {.title = warp.port(),
                                                    .icon = QStringLiteral("hub"),
                                                    .validateInput = SettingConverters::isPort,
                                                    .inputToValue = SettingConverters::toInt,
                                                    .digitsOnly = true})));
    enableWhile(
        container, enabled,
        add(new RangeTile(container, ConfigOptions::warpNoise,
                          rangeOptions(warp.noise().count(), QStringLiteral("layers"), notSet))));
    enableWhile(container, enabled,
                add(new TextTile(
                    container, ConfigOptions::warpNoiseMode,
                    {.title = warp.noise().mode(), .icon = QStringLiteral("power_settings_new")})));
    enableWhile(container, enabled,
                add(new RangeTile(container, ConfigOptions::warpNoiseSize,
                                  rangeOptions(warp.noise().size(),
                                               QStringLiteral("settings_ethernet"), notSet))));
    enableWhile(
        container, enabled,
        add(new RangeTile(container, ConfigOptions::warpNoiseDelay,
                          rangeOptions(warp.noise().delay(), QStringLiteral("schedule"), notSet))));
}

// This row is not gated by enableWhile() because its enabled state depends on two things, the WARP
// flag and whether a generation is running. A single refresh function sets it from both.
void WarpOptionsPageModel::addGenerateTile(ProviderContainer& container, const Translations& t) {
    QPointer<ProviderContainer> target(&container);
    auto* tile = add(ActionTile::makeAction(
        QStringLiteral("action"), t.pages().settings().warp().generateConfig(),
        QStringLiteral("build"), [target] { return generate(target); }, this));
    const QString missing = t.pages().settings().warp().missingConfig();
    // Everything is read again on each call, so it does not matter which of the two listeners
    // fired or in what order. Repeated calls cost little, as the tile's setters emit nothing when
    // the value is unchanged.
    const auto refresh = [tile, target, missing] {
        if (!target) {
            return;
        }
        const bool on = target->read(ConfigOptions::enableWarp);
        const auto state = target->read(warpOptionNotifierProvider);
        const bool running = state.isLoading();
        // With WARP on and a generation running, the row is disabled and busy, which blocks a
        // second tap. When the run ends, it is enabled and no longer busy. With WARP off it is
        // disabled in either case.
        tile->setEnabled(on && !running);
        tile->setBusy(running);
        // The error shows only while WARP is on and nothing is running, so starting a retry clears
        // the text at once, even if the state still carries the earlier error. Switching WARP off
        // clears it too.
        if (on && state.hasError() && !running) {
            tile->setSubtitle(missing, true);
        } else {
            tile->setSubtitle(QString());
        }
    };
    // Both subscriptions are needed: the first reacts to the switch, the second to a generation
    // starting, failing or finishing.
    keep(container.listen(
        ConfigOptions::enableWarp, [refresh](const auto&, const auto&) { refresh(); }, true));
    keep(container.listen(
        warpOptionNotifierProvider, [refresh](const auto&, const auto&) { refresh(); }, true));
}

}  // namespace velqor
