/*
 * Runs the toast overlay's list model against a real controller and a fake clock, so that
 * durations can be checked to the millisecond without waiting. The controller's signals add and
 * clear rows, and the scheduler's time removes them when they expire. Plain toasts clear whatever
 * is there, while custom ones add up beside the others. Toasts raised before any overlay is
 * attached are held by the controller and handed over once, to the first overlay that attaches.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/notification/CustomToast.h"
#include "core/notification/InAppNotificationController.h"
#include "core/notification/ToastOverlayModel.h"
#include "support/FakeTimerScheduler.h"
#include "support/ModelCheck.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;

// Shares one controller, already attached to the overlay, and one manual clock. The member order
// matters: the overlay is built on the scheduler and the check on the overlay, so each must be
// declared after what it uses, and is destroyed before it.
class ToastOverlayModelTest : public ::testing::Test {
  protected:
    ToastOverlayModelTest() { overlay.attach(&controller); }

    // Reduces each row to its kind and message, in row order, so a test can compare the whole
    // screen at once.
    std::vector<QString> onScreen() const {
        std::vector<QString> out;
        for (const auto& toast : overlay.toasts()) {
            out.push_back(toast.typeName() + QLatin1Char(' ') + toast.message);
        }
        return out;
    }

    testing::FakeTimerScheduler scheduler;
    InAppNotificationController controller;
    ToastOverlayModel overlay{scheduler};
    testing::ModelCheck check{&overlay};
};

TEST_F(ToastOverlayModelTest, AnErrorToastGivesWayToTheNextToast) {
    controller.showErrorToast(QStringLiteral("core failed"));
    scheduler.advance(2s);
    controller.showInfoToast(QStringLiteral("copied"));
    EXPECT_EQ(onScreen(), std::vector<QString>{QStringLiteral("info copied")});
    // The error toast's own 5 s end changes nothing; the info toast stays 3 s.
    scheduler.advance(2999ms);
    EXPECT_EQ(onScreen(), std::vector<QString>{QStringLiteral("info copied")});
    // The info toast appeared at 2 s, so the step above reached 4.999 s and this one reaches its
    // end at 5 s.
    scheduler.advance(1ms);
    EXPECT_TRUE(onScreen().empty());
}

TEST_F(ToastOverlayModelTest, ToastsStayForTheirDuration) {
    struct Case {
        std::function<void()> show;
        std::chrono::milliseconds stays;
    };
    // The duration belongs to the toast, not to its kind: info stays 3 s by default but 5 s when
    // asked, and a custom toast brings its own.
    const std::vector<Case> cases{
        {[&] { controller.showErrorToast(QStringLiteral("e")); }, 5s},
        {[&] { controller.showSuccessToast(QStringLiteral("s")); }, 3s},
        {[&] { controller.showInfoToast(QStringLiteral("i")); }, 3s},
        {[&] { controller.showInfoToast(QStringLiteral("selected"), 5s); }, 5s},
        {[&] {
             CustomToast{QStringLiteral("c"), AlertType::error, QStringLiteral("error"), 5s}.show(
                 controller);
         },
         5s},
    };
    // All rows share one overlay and one clock. Each must leave the overlay empty, or the count of
    // one in the next round would be wrong.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        cases[i].show();
        // Stops 1 ms before the end, so a toast that leaves too early and one that stays too long
        // are both caught.
        scheduler.advance(cases[i].stays - 1ms);
        EXPECT_EQ(overlay.rowCount(), 1);
        scheduler.advance(1ms);
        EXPECT_EQ(overlay.rowCount(), 0);
    }
}

TEST_F(ToastOverlayModelTest, CustomToastsStandBottomLeftBesideTheOthers) {
    controller.showInfoToast(QStringLiteral("first"));
    // show() goes through the controller but sends no dismissal, so the info toast stays as row 0
    // and the custom ones follow in the order shown.
    CustomToast{QStringLiteral("saved"), AlertType::success, QStringLiteral("success"), 3s}.show(
        controller);
    CustomToast{QStringLiteral("failed"), AlertType::error, QStringLiteral("error"), 5s}.show(
        controller);
    EXPECT_EQ(onScreen(),
              (std::vector<QString>{QStringLiteral("info first"), QStringLiteral("success saved"),
                                    QStringLiteral("error failed")}));
    const auto toasts = overlay.toasts();
    EXPECT_FALSE(toasts[0].bottomLeft());
    EXPECT_TRUE(toasts[1].bottomLeft());
    EXPECT_EQ(toasts[2].accentColor().rgba(), 0xFFFF3A30u);
    // Roles for the view: the kind's icon unless the toast names one.
    EXPECT_EQ(overlay.data(overlay.index(0), ToastOverlayModel::IconRole).toString(),
              QStringLiteral("info"));
    EXPECT_EQ(overlay.data(overlay.index(2), ToastOverlayModel::BottomLeftRole).toBool(), true);
    EXPECT_EQ(overlay.data(overlay.index(2), ToastOverlayModel::DurationMsRole).toInt(), 5000);
    // A controller toast dismisses the custom ones too.
    controller.showSuccessToast(QStringLiteral("next"));
    EXPECT_EQ(onScreen(), std::vector<QString>{QStringLiteral("success next")});
}

TEST(CustomToast, KindsTakeTheStyleOfTheControllerToasts) {
    struct Case {
        AlertType type;
        NotificationType kind;
        const char* text;
    };
    for (const auto& c :
         {Case{AlertType::info, NotificationType::info, "AlertType.info"},
          Case{AlertType::error, NotificationType::error, "AlertType.error"},
          Case{AlertType::success, NotificationType::success, "AlertType.success"}}) {
        // A custom toast differs from a plain one of the same kind by its corner; the kind itself
        // carries over one to one.
        const Toast toast = CustomToast{QStringLiteral("m"), c.type, {}, 4s}.toToast();
        EXPECT_EQ(toast.type, c.kind);
        EXPECT_EQ(toast.corner, ToastCorner::bottomLeft);
        EXPECT_EQ(toast.duration, 4s);
        EXPECT_EQ(toText(c.type), QString::fromLatin1(c.text));
    }
}

TEST(ToastOverlayModel, FollowsOnlyTheAttachedController) {
    testing::FakeTimerScheduler scheduler;
    InAppNotificationController first;
    InAppNotificationController second;
    ToastOverlayModel overlay(scheduler);
    overlay.attach(&first);
    // Attaching a second controller replaces the first instead of adding to it, so the toast from
    // the first never becomes a row.
    overlay.attach(&second);
    first.showInfoToast(QStringLiteral("ignored"));
    second.showInfoToast(QStringLiteral("shown"));
    ASSERT_EQ(overlay.rowCount(), 1);
    // Detaching stops new toasts but leaves the rows already shown, which is why the earlier
    // message is still in front below.
    overlay.attach(nullptr);
    second.showInfoToast(QStringLiteral("ignored too"));
    EXPECT_EQ(overlay.toasts().front().message, QStringLiteral("shown"));
}

}  // namespace
}  // namespace velqor

// Toasts shown before the overlay exists (during start-up) appear once it
// attaches, by the same rules: a later plain toast replaces an earlier one,
// custom toasts add up.
TEST(ToastOverlayModelHeldTest, ToastsShownBeforeTheOverlayAppearWhenItAttaches) {
    velqor::testing::FakeTimerScheduler scheduler;
    velqor::InAppNotificationController controller;
    // Nothing is attached yet, so these three are held. The error replaces the first one, and the
    // custom toast then joins the error, which leaves two.
    controller.showInfoToast(QStringLiteral("first"));
    controller.showErrorToast(QStringLiteral("database kept"));
    velqor::CustomToast custom;
    custom.message = QStringLiteral("custom");
    controller.showCustomToast(custom);

    velqor::ToastOverlayModel overlay{scheduler};
    overlay.attach(&controller);
    std::vector<QString> shown;
    for (const auto& toast : overlay.toasts()) {
        shown.push_back(toast.message);
    }
    EXPECT_EQ(shown,
              (std::vector<QString>{QStringLiteral("database kept"), QStringLiteral("custom")}));
    // Attaching has already emptied the held toasts.
    EXPECT_TRUE(controller.takeHeld().empty());  // handed over once

    // An overlay attached later starts empty, so start-up toasts are not shown a second time.
    velqor::ToastOverlayModel second{scheduler};
    second.attach(&controller);
    EXPECT_TRUE(second.toasts().empty());
}
