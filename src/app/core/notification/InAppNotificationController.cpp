#include "core/notification/InAppNotificationController.h"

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
    emit toastRequested(toast);
    return toast;
}

Toast InAppNotificationController::show(const QString& message, NotificationType type,
                                        std::chrono::milliseconds duration) {
    const Toast toast{.id = nextId_++,
                      .message = message,
                      .type = type,
                      .duration = duration,
                      .corner = ToastCorner::bottomStart,
                      .icon = QString()};
    emit dismissAllRequested();
    emit toastRequested(toast);
    return toast;
}

}  // namespace velqor
