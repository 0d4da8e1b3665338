/*
 * Measures contrast from relative luminance and uses it to search for the faintest blend that can
 * still be read. Each candidate is blended to an opaque colour first, because ratio() ignores
 * alpha.
 */
#include "core/theme/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace velqor {

namespace {

double linearChannel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& color) {
    return 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF()) +
           0.0722 * linearChannel(color.blueF());
}

}  // namespace

double ColorContrast::ratio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // Ordering by luminance makes the arguments interchangeable; black and white give (1 + 0.05) /
    // (0 + 0.05) = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ColorContrast::over(const QColor& foreground, double alpha, const QColor& background) {
    const double a = std::clamp(alpha, 0.0, 1.0);
    const auto mix = [a](int top, int bottom) {
        // Black at 0.38 over white gives 255 * 0.62 = 158.1, so 158 per channel.
        return static_cast<int>(std::lround(top * a + bottom * (1 - a)));
    };
    return QColor::fromRgb(mix(foreground.red(), background.red()),
                           mix(foreground.green(), background.green()),
                           mix(foreground.blue(), background.blue()));
}

QColor ColorContrast::faintestReadable(const QColor& foreground, const QColor& background,
                                       std::initializer_list<QColor> against, double minimumAlpha,
                                       double minimumRatio) {
    // Rounding up keeps the start at or above the minimum: 0.375 starts at 38 %. With an empty
    // `against` the first candidate is returned.
    for (int percent = static_cast<int>(std::ceil(minimumAlpha * 100)); percent <= 100; ++percent) {
        const QColor candidate = over(foreground, percent / 100.0, background);
        if (std::all_of(against.begin(), against.end(), [&](const QColor& behind) {
                return ratio(candidate, behind) >= minimumRatio;
            })) {
            return candidate;
        }
    }
    return foreground;
}

}  // namespace velqor
