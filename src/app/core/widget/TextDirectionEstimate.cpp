/*
 * Gives QML the detected direction as an int, or -1 when StringX detects none.
 */
#include "core/widget/TextDirectionEstimate.h"

#include "core/utils/StringX.h"

namespace velqor {

int TextDirectionEstimate::of(const QString& text) const {
    const auto direction = StringX::textDirection(text);
    return direction ? static_cast<int>(*direction) : -1;
}

}  // namespace velqor
