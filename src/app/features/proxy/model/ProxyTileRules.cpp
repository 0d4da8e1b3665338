/*
 * Pure functions that turn a width or a delay into what the proxies page draws, with no state
 * between calls.
 */
#include "features/proxy/model/ProxyTileRules.h"

#include <algorithm>
#include <cmath>

namespace velqor {

int ProxyTileRules::gridColumns(double width) {
    // Written as a negation so that NaN, which fails every comparison, also gives one column
    // instead of reaching the integer cast.
    if (!(width > 0)) {
        return 1;
    }
    // 800 / 268 is 2.98 and gives 2 columns; 200 rounds down to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::floor(width / tileWidth)));
}

QString ProxyTileRules::delayText(qint64 delay) {
    if (delay == 0) {
        return {};
    }
    if (delay > 65000) {
        return QStringLiteral("×");
    }
    return QString::number(delay);
}

QColor ProxyTileRules::delayColor(qint64 delay, bool dark) {
    if (delay < 800) {
        // Material light green / green.
        return dark ? QColor::fromRgba(0xFF8BC34A) : QColor::fromRgba(0xFF4CAF50);
    }
    if (delay < 1500) {
        // Material orange / deep orange accent.
        return dark ? QColor::fromRgba(0xFFFF9800) : QColor::fromRgba(0xFFFF6E40);
    }
    // Material red accent / red.
    return dark ? QColor::fromRgba(0xFFFF5252) : QColor::fromRgba(0xFFF44336);
}

}  // namespace velqor
