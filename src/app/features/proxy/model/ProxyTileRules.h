#pragma once

#include <QColor>
#include <QString>

namespace velqor {

// The rules of the proxies page's grid and tiles.
class ProxyTileRules {
  public:
    static constexpr int tileWidth = 268;
    static constexpr int tileHeight = 72;

    // Columns for an available width: width / 268, rounded down, at least 1.
    static int gridColumns(double width);
    // The delay figure: empty for 0 (untested), "×" above 65000, else the number.
    static QString delayText(qint64 delay);
    // The colour of a delay figure by the theme's brightness: below 800,
    // 800 to 1499, 1500 and above.
    static QColor delayColor(qint64 delay, bool dark);
};

}  // namespace velqor
