#pragma once

#include <QColor>
#include <initializer_list>

namespace velqor {

// Contrast between colours as the web's accessibility guidelines measure
// it: from 1 (the same luminance) to 21 (black on white). Text wants at
// least 4.5 and large or disabled text and the parts of a control at least
// 3 against what lies behind them.
class ColorContrast {
  public:
    // The contrast ratio of two opaque colours.
    static double ratio(const QColor& a, const QColor& b);

    // `foreground` laid over `background` at `alpha` (0 to 1), opaque.
    static QColor over(const QColor& foreground, double alpha, const QColor& background);

    // `foreground` over `background` at the lowest alpha from `minimumAlpha`
    // up (in steps of 1 %) whose colour has at least `minimumRatio` against
    // every colour of `against`; `foreground` itself when none has.
    static QColor faintestReadable(const QColor& foreground, const QColor& background,
                                   std::initializer_list<QColor> against, double minimumAlpha,
                                   double minimumRatio);
};

}  // namespace velqor
