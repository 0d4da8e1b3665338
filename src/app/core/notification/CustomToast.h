#pragma once

#include <QString>
#include <chrono>

#include "core/notification/AlertType.h"
#include "core/notification/Toast.h"

namespace velqor {

class InAppNotificationController;

// A toast with its own kind, icon and duration, shown at the window's bottom
// left corner (also in right-to-left layouts) without dismissing the toasts
// already on screen. It takes the style of the success toasts for `success`,
// of the error toasts for `error` and of the information toasts otherwise.
// Callers use 3 s with the "success" icon for successes and 5 s with the
// "error" icon for errors.
struct CustomToast {
    QString message;
    AlertType type = AlertType::info;
    // The icon's name (see assets/icons); empty: the kind's own icon.
    QString icon;
    std::chrono::milliseconds duration{3000};

    // The toast as the overlay shows it (without an id).
    Toast toToast() const;
    // Shows it through the application's toast overlay.
    Toast show(InAppNotificationController& controller) const;
};

}  // namespace velqor
