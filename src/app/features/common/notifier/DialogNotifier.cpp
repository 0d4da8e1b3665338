/*
 * Puts dialog models on screen and turns the way they close into typed results. A typical method
 * here builds a model, passes it to show and awaits it; show finds the presenter through the root
 * navigator key and resumes when the model emits finished. Alerts are also remembered, so that a
 * new one can close an earlier one of its kind. What a dialog can trigger outside itself, such as
 * opening a link or quitting, is given to its model as a callback.
 */
#include "features/common/notifier/DialogNotifier.h"

#include <QPointer>

#include "core/app_info/BuildAddresses.h"
#include "core/async/Completer.h"
#include "core/async/FireAndForget.h"
#include "core/localization/TranslationsProvider.h"
#include "core/logger/Logger.h"
#include "core/router/RootNavKey.h"
#include "core/state/ProviderContainer.h"
#include "features/common/widget/ActionsAtClosingDialogModel.h"
#include "features/common/widget/ConfirmationDialogModel.h"
#include "features/common/widget/CustomAlertDialogModel.h"
#include "features/common/widget/DialogPresenter.h"
#include "features/common/widget/NewVersionDialogModel.h"
#include "features/common/widget/NoActiveProfileDialogModel.h"
#include "features/common/widget/ProxyInfoDialogModel.h"
#include "features/common/widget/QrCodeDialogModel.h"
#include "features/common/widget/SortProfilesDialogModel.h"
#include "features/common/widget/WarpLicenseDialogModel.h"
#include "features/common/widget/WindowClosingDialogModel.h"
#include "features/window/data/WindowPreferences.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "utils/UriUtilsProvider.h"

namespace velqor {

QCoro::Task<std::optional<std::any>> DialogNotifier::show(std::shared_ptr<DialogModel> model) {
    auto& navKey = ref().container().notifier(rootNavKeyProvider);
    // The cast gives null both for no element and for one that cannot present dialogs, so one test
    // covers both.
    auto* presenter = dynamic_cast<DialogPresenter*>(navKey.currentElement());
    if (!presenter) {
        co_return std::nullopt;
    }
    Completer<std::optional<std::any>> closed;
    DialogModel* raw = model.get();
    // Connected before the model is presented, so that a finish during presenting is not missed.
    // The lambda holds a raw pointer because a shared one, stored in the model's own connection,
    // would keep the model alive; the model parameter does that until the result has been read.
    QObject::connect(raw, &DialogModel::finished, raw,
                     [closed, raw] { closed.complete(raw->result()); });
    presenter->present(model);
    auto result = co_await closed.future();
    co_return result;
}

// Alerts of one kind: the same title, or for untitled ones the same text.
bool sameAlertKind(const CustomAlertDialogModel& a, const CustomAlertDialogModel& b) {
    // A titled and an untitled alert never match. Two alerts with one title match even when their
    // texts differ; two untitled ones need equal texts.
    return a.hasTitle() == b.hasTitle() &&
           (a.hasTitle() ? a.title() == b.title() : a.body() == b.body());
}

QCoro::Task<void> DialogNotifier::showCustomAlertFromErr(PresentedError error) {
    auto model = CustomAlertDialogModel::fromPresented(error);
    // Closing one finishes its caller's wait, which may change the list.
    const auto open = openAlerts_;
    // Emptied first and refilled with the alerts that stay. The loop runs over the copy, so a
    // caller that resumes inside ok() and shows another alert cannot disturb the iteration.
    // Destroyed and finished alerts are not carried over, which keeps the list short.
    openAlerts_.clear();
    for (const auto& alert : open) {
        if (alert && !alert->isFinished()) {
            if (sameAlertKind(*alert, *model)) {
                alert->ok();
            } else {
                openAlerts_.push_back(alert);
            }
        }
    }
    // Recorded before the wait, so that the next error can find it. The entry needs no removal
    // afterwards: its QPointer turns null when the model is destroyed.
    openAlerts_.push_back(model.get());
    co_await show(model);
}

QCoro::Task<bool> DialogNotifier::showConfirmation(QString message, QString title) {
    auto result = co_await show(
        std::make_shared<ConfirmationDialogModel>(std::move(title), std::move(message)));
    // The presence test comes first, as there is nothing to cast after a dismissal. The model has
    // to finish with exactly a bool, because any_cast throws for another type.
    co_return result&& std::any_cast<bool>(*result);
}

QCoro::Task<void> DialogNotifier::showQrCode(QString data, QString message) {
    co_await show(std::make_shared<QrCodeDialogModel>(std::move(data), std::move(message)));
}

namespace {

// Drops a dialog's result for callers that only wait for the closing. The task is taken by value,
// so this coroutine's frame owns it until the dialog has closed.
QCoro::Task<void> ignoreResult(QCoro::Task<std::optional<std::any>> shown) {
    co_await shown;
}

}  // namespace

QCoro::Task<bool> DialogNotifier::showWarpLicense() {
    auto result = co_await show(std::make_shared<WarpLicenseDialogModel>(
        currentTranslations(), BuildAddresses::warpSite(), linkOpener()));
    co_return result&& std::any_cast<bool>(*result);
}

QCoro::Task<void> DialogNotifier::showProxyInfo(const tvcore::OutboundInfo& outbound) {
    // This method is not a coroutine itself: the model is built from outbound during the call, and
    // no frame of this method holds the reference across the wait.
    return ignoreResult(show(std::make_shared<ProxyInfoDialogModel>(
        outbound, currentTranslations(), BuildAddresses::mapService(), linkOpener())));
}

QCoro::Task<void> DialogNotifier::showNoActiveProfile() {
    co_await show(std::make_shared<NoActiveProfileDialogModel>(
        NoActiveProfileDialogModel::downloadPageOf(BuildAddresses::site()), linkOpener()));
}

QCoro::Task<void> DialogNotifier::showSortProfiles() {
    co_await show(std::make_shared<SortProfilesDialogModel>(ref().container()));
}

QCoro::Task<bool> DialogNotifier::showExperimentalFeatureNotice() {
    // The core options report no option as experimental, so there is never a
    // notice to show.
    co_return true;
}

QCoro::Task<void> DialogNotifier::showNewVersion(QString currentVersion,
                                                 RemoteVersionEntity newVersion) {
    co_await show(std::make_shared<NewVersionDialogModel>(std::move(currentVersion),
                                                          std::move(newVersion), linkOpener()));
}

QCoro::Task<std::optional<ActionsAtClosing>> DialogNotifier::showActionAtClosing(
    ActionsAtClosing current) {
    auto result = co_await show(std::make_shared<ActionsAtClosingDialogModel>(current));
    // A dismissal gives none and not the current action, so the caller can tell it from a choice.
    // The cast names the enumeration because std::any does not convert; an int inside it would
    // throw.
    if (!result) {
        co_return std::nullopt;
    }
    co_return std::any_cast<ActionsAtClosing>(*result);
}

QCoro::Task<void> DialogNotifier::showWindowClosing() {
    // The callbacks belong to the dialog's model and may run after the container is gone, so they
    // hold a QPointer and then do nothing. They look up their notifier when they run, not when
    // they are made.
    QPointer<ProviderContainer> container(&ref().container());
    WindowClosingDialogModel::Actions actions{
        .storeChoice =
            [container](ActionsAtClosing action) {
                if (container) {
                    fireAndForget(
                        container->notifier(WindowPreferences::actionAtClose).update(action),
                        "store the close action");
                }
            },
        .quit =
            [container] {
                if (container) {
                    fireAndForget(container->notifier(windowNotifierProvider).exit(), "quit");
                }
            },
        .hide =
            [container] {
                if (container) {
                    fireAndForget(container->notifier(windowNotifierProvider).hide(),
                                  "hide the window");
                }
            },
    };
    co_await show(std::make_shared<WindowClosingDialogModel>(std::move(actions)));
}

std::shared_ptr<const Translations> DialogNotifier::currentTranslations() {
    auto translations = ref().container().read(translationsProvider).value();
    return translations ? *translations : nullptr;
}

LinkOpener DialogNotifier::linkOpener() {
    std::shared_ptr<UriUtils> uri = ref().container().read(uriUtilsProvider);
    // The opener holds the shared UriUtils and not this notifier, so it does not depend on the
    // notifier's lifetime. QUrl takes "maps/view" as a valid relative address, which is why
    // isRelative is tested besides isValid.
    return [uri](const QUrl& url) {
        // An address setting left empty gives no absolute address: nothing
        // to open (a relative one could name a local file).
        if (!url.isValid() || url.isRelative()) {
            Logger::named(QStringLiteral("DialogNotifier"))
                .warning(QStringLiteral("no address to open [%1]").arg(url.toString()));
            return;
        }
        fireAndForget(uri->tryLaunch(url), "open a dialog's link");
    };
}

}  // namespace velqor
