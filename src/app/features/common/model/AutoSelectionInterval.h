#pragma once

namespace velqor {

// The automatic-selection update interval's slider: 1 to 7 days in 7
// divisions, so its eight stops are 1 + k·6/7 (k = 0..7); the value shown is
// the nearest whole number of days (two neighbouring stops both read 4).
class AutoSelectionInterval {
  public:
    static constexpr int kDivisions = 7;
    static constexpr double kMin = 1.0;
    static constexpr double kMax = 7.0;

    // The exact value of stop `k` (clamped to 0..7).
    static double stopValue(int k);
    // The stop nearest to `days`.
    static int nearestStop(double days);
    // `days` to the nearest whole number, a half away from zero.
    static int wholeDays(double days);
};

}  // namespace velqor
