/*
 * Checks how window widths map to the mobile, tablet and desktop classes, how those are written as
 * text, and when the providers built on them notify. The plain tests call the classifier directly.
 * The fixture's test feeds classes into the notifier and records what two listeners get, one on
 * the class and one on the mobile flag that follows from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/router/Breakpoint.h"
#include "core/router/BreakpointProviders.h"
#include "core/state/ProviderContainer.h"
#include "core/state/ProviderLogObserver.h"
#include "support/FakeTimerScheduler.h"

namespace velqor {
namespace {

TEST(Breakpoint, ClassifiesWidths) {
    struct Case {
        double width;
        Breakpoints expected;
    };
    for (const auto& c : {
             // Each limit belongs to the wider class: 599.9 is mobile and 600 tablet, 839.99
             // tablet and 840 desktop. A negative width counts as mobile. NaN must come out as
             // desktop; it compares false with any limit, so the way classify orders its
             // comparisons decides where it lands.
             Case{0, Breakpoints::mobile},
             Case{-1, Breakpoints::mobile},
             Case{599.9, Breakpoints::mobile},
             Case{600, Breakpoints::tablet},
             Case{700, Breakpoints::tablet},
             Case{839, Breakpoints::tablet},
             Case{839.99, Breakpoints::tablet},
             Case{840, Breakpoints::desktop},
             Case{1000, Breakpoints::desktop},
             Case{std::numeric_limits<double>::infinity(), Breakpoints::desktop},
             Case{std::numeric_limits<double>::quiet_NaN(), Breakpoints::desktop},
         }) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Breakpoint::classify(c.width), c.expected);
    }
    EXPECT_TRUE(Breakpoint::of(320).isMobile());
    EXPECT_FALSE(Breakpoint::of(600).isMobile());
}

TEST(Breakpoint, TextForms) {
    EXPECT_EQ(Breakpoint::of(599.5).toString(),
              QStringLiteral("Breakpoint{name: mobile, width: 599.5}"));
    EXPECT_EQ(Breakpoint::of(840).toString(),
              QStringLiteral("Breakpoint{name: desktop, width: 840}"));
    EXPECT_EQ(toText(Breakpoints::tablet), QStringLiteral("Breakpoints.tablet"));
}

class BreakpointHoldersTest : public ::testing::Test {
  protected:
    testing::FakeTimerScheduler scheduler;
    ProviderContainer container{{}, {}, &scheduler};
};

// The stored class changes only on a new class; the mobile flag only when
// the window crosses the mobile width.
TEST_F(BreakpointHoldersTest, UpdatesOnlyOnANewClass) {
    std::vector<std::optional<Breakpoints>> classes;
    std::vector<std::optional<bool>> mobile;
    // The final true asks for the current value at once, which is why both lists begin with
    // nullopt, the state before the first update.
    auto classSub = container.listen(
        activeBreakpointNotifierProvider,
        [&](const auto&, const std::optional<Breakpoints>& next) { classes.push_back(next); },
        true);
    auto mobileSub = container.listen(
        isMobileBreakpointProvider,
        [&](const auto&, const std::optional<bool>& next) { mobile.push_back(next); }, true);

    auto& notifier = container.notifier(activeBreakpointNotifierProvider);
    EXPECT_EQ(notifier.breakpointName(), QString());
    notifier.update(Breakpoints::tablet);
    notifier.update(Breakpoints::tablet);
    notifier.update(Breakpoints::desktop);  // 700 -> 1000: the flag stays false
    notifier.update(Breakpoints::mobile);
    EXPECT_EQ(notifier.breakpointName(), QStringLiteral("mobile"));

    EXPECT_EQ(classes,
              (std::vector<std::optional<Breakpoints>>{std::nullopt, Breakpoints::tablet,
                                                       Breakpoints::desktop, Breakpoints::mobile}));
    // Four updates give two flag changes: the first tablet sets false, the repeated tablet and
    // desktop leave it, and mobile sets true.
    EXPECT_EQ(mobile, (std::vector<std::optional<bool>>{std::nullopt, false, true}));
}

}  // namespace
}  // namespace velqor
