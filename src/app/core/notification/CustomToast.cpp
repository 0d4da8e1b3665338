/*
 * Turns a custom toast into the `Toast` the overlay shows. `show` passes the whole object to the
 * controller, which calls back into `toToast` and then numbers the result.
 */
#include "core/notification/CustomToast.h"

#include "core/notification/InAppNotificationController.h"

namespace velqor {

Toast CustomToast::toToast() const {
    NotificationType kind = NotificationType::info;
    if (type == AlertType::success) {
        kind = NotificationType::success;
    } else if (type == AlertType::error) {
        kind = NotificationType::error;
    }
    // `id` stays 0 here; the controller's own ids start at 1.
    return Toast{.message = message,
                 .type = kind,
                 .duration = duration,
                 .corner = ToastCorner::bottomLeft,
                 .icon = icon};
}

Toast CustomToast::show(InAppNotificationController& controller) const {
    return controller.showCustomToast(*this);
}

}  // namespace velqor
