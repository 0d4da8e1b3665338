/*
 * Mirrors the busy flag, the stored region and the stored interval from the container into plain
 * fields for the view, and turns the sheet's controls into list operations. Those operations go
 * through run(), which starts runOperation() without waiting for it. That coroutine holds its own
 * subscriptions and guarded pointers, so it can outlast the sheet. No operation hands its outcome
 * back to the sheet's fields; they change when a listener fires.
 */
#include "features/common/widget/AutoAppsSelectionSheetModel.h"

#include <functional>

#include "core/async/FireAndForget.h"
#include "core/localization/StringTable.h"
#include "core/localization/Translations.h"
#include "core/logger/Logger.h"
#include "core/state/ProviderContainer.h"
#include "features/common/model/AutoSelectionInterval.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/notifier/AppProxyLoading.h"
#include "features/per_app_proxy/notifier/PerAppProxyProvider.h"

namespace velqor {

namespace {

const Logger& sheetLog() {
    return Logger::named(QStringLiteral("AutoAppsSelectionModal"));
}

// Wraps a plain value in a task, so that a function that is not itself a coroutine can return it
// where a task is expected.
QCoro::Task<bool> answer(bool value) {
    co_return value;
}

// The operation's result as success or not; an error value is logged.
QCoro::Task<bool> succeeded(QCoro::Task<tl::expected<void, AnyError>> task, QString what) {
    // The task is a by-value parameter, so it lives in this coroutine's frame across the await.
    const auto done = co_await task;
    if (!done) {
        sheetLog().error(QStringLiteral("error in [%1]").arg(what), done.error(),
                         done.error().stackTrace);
    }
    co_return done.has_value();
}

}  // namespace

AutoAppsSelectionSheetModel::AutoAppsSelectionSheetModel(
    ProviderContainer& container, AppProxyMode mode,
    std::shared_ptr<const Translations> translations)
    : BottomSheetModel(false),
      container_(&container),
      mode_(mode),
      translations_(translations ? std::move(translations)
                                 : std::make_shared<const Translations>()) {
    busySubscription_ = container.listen(
        appProxyLoadingProvider,
        [this](const auto&, const bool& next) {
            busy_ = next;
            emit stateChanged();
        },
        true);
    regionSubscription_ = container.listen(
        PerAppProxyPreferences::autoAppsSelectionRegion,
        [this](const auto&, const std::optional<Region>& next) {
            // Any stored region counts as on, whichever it is; an empty optional means off.
            autoSelectionOn_ = next.has_value();
            emit stateChanged();
        },
        true);
    intervalSubscription_ = container.listen(
        PerAppProxyPreferences::autoAppsSelectionUpdateInterval,
        [this](const auto&, const double& next) {
            interval_ = next;
            emit stateChanged();
        },
        true);
    memberSubscription_ = container.subscribe(perAppProxyProvider(std::optional(mode)));
    // The holders are kept while the sheet is open.
    connect(this, &DialogModel::finished, this, [this] {
        // Cancelling on finish rather than on destruction matters because a shared owner may keep
        // the finished model alive. An operation still running is not stopped by this.
        busySubscription_.cancel();
        regionSubscription_.cancel();
        intervalSubscription_.cancel();
        memberSubscription_.cancel();
    });
}

AutoAppsSelectionSheetModel::~AutoAppsSelectionSheetModel() = default;

int AutoAppsSelectionSheetModel::intervalStop() const {
    return AutoSelectionInterval::nearestStop(interval_);
}

int AutoAppsSelectionSheetModel::intervalDays() const {
    return AutoSelectionInterval::wholeDays(interval_);
}

QString AutoAppsSelectionSheetModel::intervalLabel() const {
    // translations_ is not null here: the constructor puts a default Translations in place of a
    // null pointer.
    StringTable strings(translations_);
    return strings.f(QStringLiteral("common.interval.day"),
                     {{QStringLiteral("n"), intervalDays()}});
}

void AutoAppsSelectionSheetModel::viewReady() {
    if (openingRunDone_ || isFinished()) {
        return;
    }
    // Set before the switch state is looked at, so an opening with automatic selection already on
    // uses up the one run too. Turning it off later and calling this again starts nothing.
    openingRunDone_ = true;
    if (!autoSelectionOn_) {
        run(Operation::apply);
    }
}

void AutoAppsSelectionSheetModel::setSwitch(bool on) {
    if (isFinished()) {
        return;
    }
    run(on ? Operation::apply : Operation::clear);
}

void AutoAppsSelectionSheetModel::setIntervalStop(int k) {
    if (!container_ || isFinished()) {
        return;
    }
    // interval_ is left alone here; it follows once the listener reports the stored value.
    fireAndForget(container_->notifier(PerAppProxyPreferences::autoAppsSelectionUpdateInterval)
                      .update(AutoSelectionInterval::stopValue(k)),
                  "auto selection interval");
}

void AutoAppsSelectionSheetModel::performNow() {
    // A request made while busy is dropped, not queued.
    if (!busy_ && !isFinished()) {
        run(Operation::apply);
    }
}

void AutoAppsSelectionSheetModel::resetToDefault() {
    if (!busy_ && !isFinished()) {
        run(Operation::revert);
    }
}

void AutoAppsSelectionSheetModel::run(Operation operation) {
    // The coroutine is static and gets copies of the container pointer and the mode, so nothing in
    // it reads this object's fields after the sheet is gone. The sheet itself is passed as a
    // guarded pointer.
    fireAndForget(runOperation(container_, mode_, operation, this), "auto selection sheet");
}

QCoro::Task<void> AutoAppsSelectionSheetModel::runOperation(
    QPointer<ProviderContainer> container, AppProxyMode mode, Operation operation,
    QPointer<AutoAppsSelectionSheetModel> sheet) {
    if (!container) {
        co_return;
    }
    // The list and the busy flag stay while the operation runs, even when
    // the sheet is dismissed meanwhile.
    const auto list = perAppProxyProvider(std::optional(mode));
    Subscription keepList = container->subscribe(list);
    Subscription keepBusy = container->subscribe(appProxyLoadingProvider);
    // Guarded because the action is run later by doAsync(); if the notifier has gone by then, the
    // action answers false.
    QPointer<PerAppProxy> member = &container->notifier(list);
    // This lambda is not a coroutine: it reads its captures and returns the operation's task at
    // once, so the task does not depend on the lambda's lifetime. Apply already yields a bool,
    // while clear and revert yield an expected value and pass through succeeded().
    std::function<QCoro::Task<bool>()> action = [member, operation]() -> QCoro::Task<bool> {
        if (!member) {
            return answer(false);
        }
        switch (operation) {
            case Operation::apply:
                return member->applyAutoSelection();
            case Operation::clear:
                return succeeded(member->clearAutoSelected(),
                                 QStringLiteral("clear auto selected"));
            case Operation::revert:
                return succeeded(member->revertForceDeselection(),
                                 QStringLiteral("revert force deselection"));
        }
        // Each enumerator returns above; this covers a value outside the enumeration.
        return answer(false);
    };
    co_await container->notifier(appProxyLoadingProvider).doAsync<bool>(std::move(action));
    // The sheet may have been closed or destroyed during the await, so both are checked again. The
    // operation's result is not consulted: a clear that reported an error, logged by succeeded(),
    // closes the sheet as well.
    if (operation == Operation::clear && sheet && !sheet->isFinished()) {
        sheet->dismiss();
    }
}

}  // namespace velqor
