/*
 * Carries out the logs page's actions through a ProviderContainer, which is found when the QML
 * object is complete or set by hand. The FromView methods start a share and hand its task to
 * fireAndForget, while the others return the task to be awaited; both kinds end in share().
 * Without a container, sharing and going back do nothing.
 */
#include "features/log/widget/LogsPageModel.h"

#include <QUrl>

#include "core/async/FireAndForget.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/log/data/LogPathResolverProvider.h"
#include "features/log/notifier/LogsOverviewNotifierProvider.h"
#include "utils/UriUtilsProvider.h"

namespace velqor {

void LogsPageModel::componentComplete() {
    setContainer(ProviderContainer::of(this));
    // Worked out this once: a later setContainer() or route change leaves canGoBack as it is, and
    // without a container it is false.
    const bool canGoBack = container_ && container_->notifier(appRouterProvider).hasWayBack();
    if (canGoBack != canGoBack_) {
        canGoBack_ = canGoBack;
        emit canGoBackChanged();
    }
}

void LogsPageModel::setContainer(ProviderContainer* container) {
    container_ = container;
}

QCoro::Task<void> LogsPageModel::share(bool core) {
    // A QPointer also reads as null once the container has been destroyed.
    if (!container_) {
        co_return;
    }
    const auto paths = container_->read(logPathResolverProvider);
    const auto uri = container_->read(uriUtilsProvider);
    // Made before the co_await: g++ 12 mishandles a conditional's temporaries
    // inside an awaited expression.
    QUrl file = QUrl::fromLocalFile(paths.appFile());
    if (core) {
        file = QUrl::fromLocalFile(paths.coreFile());
    }
    co_await uri->tryShareOrLaunchFile(std::move(file));
}

QCoro::Task<void> LogsPageModel::shareCoreLogs() {
    return share(true);
}

QCoro::Task<void> LogsPageModel::shareAppLogs() {
    return share(false);
}

void LogsPageModel::shareCoreLogsFromView() {
    fireAndForget(shareCoreLogs(), "logs page: share core logs");
}

void LogsPageModel::shareAppLogsFromView() {
    fireAndForget(shareAppLogs(), "logs page: share app logs");
}

void LogsPageModel::back() {
    if (!container_) {
        return;
    }
    container_->notifier(appRouterProvider).back();
}

}  // namespace velqor
