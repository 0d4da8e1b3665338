#include <gtest/gtest.h>

#include "utils/Throttler.h"

namespace velqor {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(Throttler, RunsAtMostOncePerPeriodInclusive) {
    microseconds now{5'000'000};
    Throttler throttler(std::chrono::seconds(1), [&now] { return now; });
    int runs = 0;
    const auto action = [&runs] { ++runs; };

    struct Step {
        microseconds at;
        int runsAfter;
    };
    // The first call runs; calls up to and including 1 s after a run do not.
    for (const auto& step : {Step{microseconds{5'000'000}, 1}, Step{microseconds{5'500'000}, 1},
                             Step{microseconds{6'000'000}, 1}, Step{microseconds{6'000'001}, 2},
                             Step{microseconds{6'000'002}, 2}, Step{microseconds{7'000'001}, 2},
                             Step{microseconds{9'000'000}, 3}}) {
        now = step.at;
        throttler.call(action);
        EXPECT_EQ(runs, step.runsAfter) << step.at.count();
    }
}

TEST(Throttler, PeriodCountsFromTheEndOfTheRun) {
    microseconds now{0};
    Throttler throttler(std::chrono::seconds(1), [&now] { return now; });
    int runs = 0;
    // The action itself takes 0.5 s.
    throttler.call([&] {
        ++runs;
        now += milliseconds(500);
    });
    now = microseconds{1'400'000};
    throttler.call([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    now = microseconds{1'500'001};
    throttler.call([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace velqor
