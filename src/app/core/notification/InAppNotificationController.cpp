#include "core/notification/InAppNotificationController.h"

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

Toast InAppNotificationController::show(const QString& message, NotificationType type,
                                        std::chrono::milliseconds duration) {
    const Toast toast{.id = nextId_++, .message = message, .type = type, .duration = duration};
    emit dismissAllRequested();
    emit toastRequested(toast);
    return toast;
}

}  // namespace velqor
