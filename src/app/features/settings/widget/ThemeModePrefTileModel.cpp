/*
 * Builds the theme mode row and runs the picker behind it. make() is static so that a page can
 * place the row among its own tiles; the caller supplies the parent and decides where the
 * subscription is kept. Data goes round in a loop: the picker writes the chosen mode to the theme
 * preference, and the listener on that preference updates the icon and subtitle, so the tap code
 * never touches the tile.
 */
#include "features/settings/widget/ThemeModePrefTileModel.h"

#include <QPointer>

#include "core/async/FireAndForget.h"
#include "core/localization/Translations.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/model/SettingsTexts.h"
#include "features/settings/widget/ActionTile.h"

namespace velqor {

namespace {

// The arguments are taken by value because the coroutine outlives the call that starts it; a
// reference could dangle once the dialog is awaited.
QCoro::Task<void> pickThemeMode(QPointer<ProviderContainer> container,
                                std::shared_ptr<const Translations> t) {
    if (!container) {
        co_return;
    }
    const AppThemeMode current = container->read(themePreferencesProvider);
    const QString title = t->pages().settings().general().themeMode();
    auto& dialogs = container->notifier(dialogNotifierProvider);
    std::function<QString(const AppThemeMode&)> label = [t](const AppThemeMode& mode) {
        return SettingsTexts::themeMode(mode, *t);
    };
    // The picker expects a plain callback that cannot be awaited, so the write is started
    // detached. It captures the guarded pointer because it may be called after the container is
    // gone.
    std::function<void()> onReset = [container] {
        if (container) {
            fireAndForget(
                container->notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::system),
                "theme mode reset");
        }
    };
    auto picking = dialogs.showSettingPicker<AppThemeMode>(
        title, current, {AppThemeMode::system, AppThemeMode::light, AppThemeMode::black}, label,
        onReset);
    auto chosen = co_await std::move(picking);
    // An empty answer means that nothing was picked, so the stored mode is kept. The second
    // container test covers the time the picker was open.
    if (!chosen || !container) {
        co_return;
    }
    co_await container->notifier(themePreferencesProvider).changeThemeMode(*chosen);
}

}  // namespace

ThemeModePrefTileModel::ThemeModePrefTileModel(QObject* parent) : PreferencePageModel(parent) {}

PreferenceTile* ThemeModePrefTileModel::make(ProviderContainer& container,
                                             const std::shared_ptr<const Translations>& texts,
                                             QObject* parent,
                                             const std::function<void(Subscription)>& keep) {
    QPointer<ProviderContainer> target(&container);
    // The icon starts empty and no subtitle is given, since both depend on the stored mode and are
    // filled in by the listener below.
    auto* tile = ActionTile::makeAction(
        QStringLiteral("choice"), texts->pages().settings().general().themeMode(), QString(),
        [target, texts] { return pickThemeMode(target, texts); }, parent);
    // The listener holds the tile as a raw pointer, so whoever receives the subscription must drop
    // it no later than the tile is destroyed.
    keep(container.listen(
        themePreferencesProvider,
        [tile, texts](const auto&, const AppThemeMode& mode) {
            tile->setIcon(SettingsTexts::themeModeIcon(mode));
            tile->setSubtitle(SettingsTexts::themeMode(mode, *texts));
        },
        true));
    return tile;
}

void ThemeModePrefTileModel::buildTiles(ProviderContainer& container,
                                        const std::shared_ptr<const Translations>& t) {
    // The lambda lends this page's own keep() to the static function, which has no instance to
    // store the subscription in.
    add(make(container, t, this, [this](Subscription sub) { keep(std::move(sub)); }));
}

}  // namespace velqor
