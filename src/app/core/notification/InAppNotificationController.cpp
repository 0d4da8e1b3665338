/*
 * Numbers each toast and either emits it to a listening view or holds it until `takeHeld` collects
 * it. Info, error and success toasts go through `show`, which replaces what is there, while custom
 * toasts are added beside it.
 */
#include "core/notification/InAppNotificationController.h"

#include <QMetaMethod>

#include "core/notification/CustomToast.h"

namespace velqor {

InAppNotificationController::InAppNotificationController(QObject* parent) : QObject(parent) {}

Toast InAppNotificationController::showInfoToast(const QString& message,
                                                 std::chrono::milliseconds duration) {
    return show(message, NotificationType::info, duration);
}

Toast InAppNotificationController::showErrorToast(const QString& message) {
    return show(message, NotificationType::error, errorDuration);
}

Toast InAppNotificationController::showSuccessToast(const QString& message) {
    return show(message, NotificationType::success, successDuration);
}

Toast InAppNotificationController::showCustomToast(const CustomToast& custom) {
    Toast toast = custom.toToast();
    toast.id = nextId_++;
    if (!anyoneListening()) {
        held_.push_back(toast);
        return toast;
    }
    emit toastRequested(toast);
    return toast;
}

std::vector<Toast> InAppNotificationController::takeHeld() {
    // Leaves an empty list behind, so a second call does not deliver the same toasts again.
    return std::exchange(held_, {});
}

bool InAppNotificationController::anyoneListening() const {
    // `toastRequested` alone decides; a connection to `dismissAllRequested` does not count as
    // listening.
    return isSignalConnected(QMetaMethod::fromSignal(&InAppNotificationController::toastRequested));
}

Toast InAppNotificationController::show(const QString& message, NotificationType type,
                                        std::chrono::milliseconds duration) {
    const Toast toast{.id = nextId_++,
                      .message = message,
                      .type = type,
                      .duration = duration,
                      .corner = ToastCorner::bottomStart,
                      .icon = QString()};
    if (!anyoneListening()) {
        // Stands in for the dismiss signal: with A and custom B held, a plain C leaves just C.
        held_.clear();
        held_.push_back(toast);
        return toast;
    }
    // Must come before the toast request, or a directly connected view would remove the new toast
    // as well.
    emit dismissAllRequested();
    emit toastRequested(toast);
    return toast;
}

}  // namespace velqor
