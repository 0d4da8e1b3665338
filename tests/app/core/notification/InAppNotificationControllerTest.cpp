/*
 * Checks what the notification controller asks of a view, without any view present. One test
 * writes the dismiss and show signals into a single log, because their relative order is what
 * matters; the other compares the toast returned to the caller with the one sent in the signal and
 * checks the accent colours.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QString>
#include <vector>

#include "core/notification/InAppNotificationController.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;

// Records the controller's requests in the order the view receives them.
struct ViewLog {
    // The lambdas capture this and are connected without a context object, so the log must stay at
    // its address and the controller must not emit after the log is gone. Declaring the log after
    // the controller is enough here, since nothing is emitted during destruction of the locals.
    explicit ViewLog(InAppNotificationController& controller) {
        QObject::connect(&controller, &InAppNotificationController::dismissAllRequested,
                         [this] { steps.push_back(QStringLiteral("dismiss")); });
        QObject::connect(&controller, &InAppNotificationController::toastRequested,
                         [this](const Toast& toast) {
                             steps.push_back(QStringLiteral("show %1 %2 %3ms")
                                                 .arg(toast.typeName(), toast.message)
                                                 .arg(toast.durationMs()));
                         });
    }
    std::vector<QString> steps;
};

TEST(InAppNotificationController, EachToastFirstDismissesTheOnesOnScreen) {
    InAppNotificationController controller;
    ViewLog view(controller);

    controller.showErrorToast(QStringLiteral("core failed"));
    controller.showInfoToast(QStringLiteral("copied"));
    controller.showSuccessToast(QStringLiteral("saved"));
    // An explicit duration overrides the 3 s that an info toast gets by default.
    controller.showInfoToast(QStringLiteral("selected automatically"), 5s);

    // Four toasts give eight steps: the dismissal precedes even the first toast, when nothing has
    // been shown yet.
    EXPECT_EQ(view.steps, (std::vector<QString>{
                              QStringLiteral("dismiss"),
                              QStringLiteral("show error core failed 5000ms"),
                              QStringLiteral("dismiss"),
                              QStringLiteral("show info copied 3000ms"),
                              QStringLiteral("dismiss"),
                              QStringLiteral("show success saved 3000ms"),
                              QStringLiteral("dismiss"),
                              QStringLiteral("show info selected automatically 5000ms"),
                          }));
}

TEST(InAppNotificationController, ReturnsTheShownToastWithItsStyle) {
    InAppNotificationController controller;
    QSignalSpy shown(&controller, &InAppNotificationController::toastRequested);

    const auto error = controller.showErrorToast(QStringLiteral("e"));
    const auto info = controller.showInfoToast(QStringLiteral("i"));
    const auto success = controller.showSuccessToast(QStringLiteral("s"));

    // Fatal, because reading the first recorded signal needs at least one entry.
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(shown.at(0).at(0).value<Toast>(), error);
    EXPECT_NE(error.id, info.id);
    // rgba() packs the colour as 0xAARRGGBB, so the leading FF means fully opaque.
    EXPECT_EQ(error.accentColor().rgba(), 0xFFFF3A30u);
    EXPECT_EQ(info.accentColor().rgba(), 0xFF47AFFFu);
    EXPECT_EQ(success.accentColor().rgba(), 0xFF32BC32u);
}

}  // namespace
}  // namespace velqor
