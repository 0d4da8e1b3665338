/*
 * Builds the rows of the about page, answers their taps and shows what the release check found.
 * buildTiles does the wiring: it adds the rows, gives them actions that start the coroutines here,
 * and listens to the update notifier. A tap on the check row only starts the check; the result
 * comes back as a state change and goes to reactToUpdateState, which shows a toast or the dialog.
 * The row actions hold the container through a QPointer and test it first, so a tap after the
 * container is gone does nothing.
 */
#include "features/about/widget/AboutPageModel.h"

#include <QUrl>

#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/BuildAddresses.h"
#include "core/async/FireAndForget.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/localization/Translations.h"
#include "core/model/ErrorPresenter.h"
#include "core/notification/CustomToast.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/platform/PlatformClipboard.h"
#include "features/app_update/notifier/AppUpdateNotifierProvider.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/settings/widget/ActionTile.h"
#include "utils/ExternalLink.h"
#include "utils/UriUtilsProvider.h"

namespace velqor {

namespace {

using AboutTexts = std::shared_ptr<const Translations>;

// Copies the entity out of the provider, or gives nullopt while it holds no value, so callers have
// to cope with an unknown version and channel.
std::optional<AppInfoEntity> appInfoIn(ProviderContainer& container) {
    const auto info = container.read(appInfoProvider);
    if (!info.hasValue()) {
        return std::nullopt;
    }
    return *info.value();
}

// Ends once the check has been started; how long the check itself runs shows only through the
// Checking state that buildTiles listens to.
QCoro::Task<void> startUpdateCheck(QPointer<ProviderContainer> container) {
    if (container) {
        // Not awaited: the row stays tappable and a second tap checks again.
        container->notifier(appUpdateNotifierProvider).startCheck();
    }
    co_return;
}

// The address comes by value because the coroutine can outlive the caller's argument.
QCoro::Task<void> openAddress(QPointer<ProviderContainer> container, QUrl address) {
    if (!container) {
        co_return;
    }
    const auto uriUtils = container->read(uriUtilsProvider);
    co_await uriUtils->tryLaunch(std::move(address));
}

QCoro::Task<void> openWorkingDir(QPointer<ProviderContainer> container) {
    if (!container) {
        co_return;
    }
    const auto directories = container->read(appDirectoriesProvider);
    if (!directories.hasValue()) {
        co_return;
    }
    // fromLocalFile takes the whole string as a path, so a folder named "a#b" stays one folder
    // instead of gaining a fragment.
    co_await openAddress(container, QUrl::fromLocalFile(directories.value()->workingDir));
}

// Expects `path` to begin with a slash. A site ending in two slashes loses both, and "/terms" then
// supplies the single one between them. With an empty site the result is just "/terms", without a
// scheme, which is why buildTiles tests the links before enabling their rows.
QUrl sitePage(const QString& path) {
    QString site = BuildAddresses::site();
    while (site.endsWith(QLatin1Char('/'))) {
        site.chop(1);
    }
    return QUrl(site + path);
}

// States without a branch here, such as Checking, pass without any reaction.
void reactToUpdateState(ProviderContainer& container, const AboutTexts& t,
                        const AppUpdateState& state) {
    auto& toasts = *container.read(inAppNotificationControllerProvider);
    if (state.is<AppUpdateState::NotAvailable>()) {
        toasts.showCustomToast(CustomToast{t->pages().about().notAvailableMsg(), AlertType::success,
                                           QStringLiteral("success"), std::chrono::seconds(3)});
        return;
    }
    if (const auto* failed = state.as<AppUpdateState::Error>()) {
        toasts.showCustomToast(CustomToast{ErrorPresenter::presentShortError(*t, failed->error),
                                           AlertType::error, QStringLiteral("error"),
                                           std::chrono::seconds(5)});
        return;
    }
    // Available and ignored releases share one path, so a release ignored earlier still opens the
    // dialog. The pointer reaches into `state` and is good only during this call.
    const RemoteVersionEntity* release = nullptr;
    if (const auto* available = state.as<AppUpdateState::Available>()) {
        release = &available->versionInfo;
    } else if (const auto* ignored = state.as<AppUpdateState::Ignored>()) {
        release = &ignored->versionInfo;
    }
    if (release) {
        // Missing app info does not hold the dialog back: it opens with an empty current version.
        // The caller is a plain listener that cannot await, so the dialog's task is let go.
        const auto info = appInfoIn(container);
        fireAndForget(container.notifier(dialogNotifierProvider)
                          .showNewVersion(info ? info->presentVersion() : QString(), *release),
                      "new-version dialog");
    }
}

}  // namespace

AboutPageModel::AboutPageModel(QObject* parent) : PreferencePageModel(parent) {}

QString AboutPageModel::presentVersion() const {
    if (auto* holders = container()) {
        if (const auto info = appInfoIn(*holders)) {
            return info->presentVersion();
        }
    }
    return {};
}

QString AboutPageModel::fallbackRoute() const {
    return QStringLiteral("home");
}

void AboutPageModel::addToClipboard() {
    auto* holders = container();
    if (!holders) {
        return;
    }
    const auto info = appInfoIn(*holders);
    if (!info) {
        return;
    }
    // Nothing confirms the copy; a refused write changes nothing.
    (void)setClipboardText(*holders, info->format());
}

void AboutPageModel::buildTiles(ProviderContainer& container, const AboutTexts& t) {
    const auto& about = t->pages().about();
    // The actions run long after this call, so they capture a guarded pointer; a captured
    // reference would dangle once the container is gone.
    QPointer<ProviderContainer> target(&container);
    const auto info = appInfoIn(container);

    // Without app info the channel is unknown, and the row is then left out together with its busy
    // listener.
    if (info && info->release == Release::general) {
        auto* check = add(ActionTile::makeAction(
            QStringLiteral("action"), about.checkForUpdate(), QStringLiteral("update"),
            [target] { return startUpdateCheck(target); }, this));
        // The listener holds `check` as a bare pointer, so the subscription handed to keep must
        // not outlast the tile.
        keep(container.listen(
            appUpdateNotifierProvider,
            [check](const auto&, const AppUpdateState& state) {
                check->setBusy(state.is<AppUpdateState::Checking>());
            },
            true));
    }
    add(ActionTile::makeAction(
        QStringLiteral("action"), about.openWorkingDir(), QStringLiteral("folder_open"),
        [target] { return openWorkingDir(target); }, this));
    // Has to be taken before the link rows are added. Starting from an empty list it is 2 when the
    // update row is present and 1 when it is not.
    linksStart_ = int(tiles().size());
    auto* terms = add(ActionTile::makeAction(
        QStringLiteral("link"), about.termsAndConditions(), QStringLiteral("description"),
        [target] { return openAddress(target, sitePage("/terms")); }, this));
    auto* privacy = add(ActionTile::makeAction(
        QStringLiteral("link"), about.privacyPolicy(), QStringLiteral("privacy_tip"),
        [target] { return openAddress(target, sitePage("/privacy")); }, this));
    // Without a site address the two pages cannot open: drawn unavailable
    // rather than offering a tap that does nothing.
    terms->setEnabled(isOpenableLink(sitePage("/terms").toString()));
    privacy->setEnabled(isOpenableLink(sitePage("/privacy").toString()));

    // Only changes while the page is shown reach the user.
    keep(container.listen(appUpdateNotifierProvider,
                          [target, t](const auto&, const AppUpdateState& state) {
                              // The listener shares ownership of the texts through `t`, but not of
                              // the container, which it therefore tests at every change.
                              if (target) {
                                  reactToUpdateState(*target, t, state);
                              }
                          }));
}

}  // namespace velqor
