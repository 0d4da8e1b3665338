/*
 * Converts between days and slider stops, clamping input that is out of range.
 */
#include "features/common/model/AutoSelectionInterval.h"

#include <algorithm>
#include <cmath>

namespace velqor {

double AutoSelectionInterval::stopValue(int k) {
    const int stop = std::clamp(k, 0, kDivisions);
    // The product is a double, so nothing is truncated: stop 3 gives 1 + 6 * 3 / 7, about 3.57,
    // and stop 4 about 4.43.
    return kMin + (kMax - kMin) * stop / kDivisions;
}

int AutoSelectionInterval::nearestStop(double days) {
    if (!std::isfinite(days)) {
        return 0;
    }
    // For 4 days this is 3 * 7 / 6 = 3.5, which rounds away from zero to stop 4.
    const double stop = std::round((days - kMin) * kDivisions / (kMax - kMin));
    return static_cast<int>(std::clamp(stop, 0.0, static_cast<double>(kDivisions)));
}

int AutoSelectionInterval::wholeDays(double days) {
    // The clamp keeps the value within int range before the cast; NaN and infinities read as 0.
    return std::isfinite(days) ? static_cast<int>(std::clamp(std::round(days), -1e9, 1e9)) : 0;
}

}  // namespace velqor
