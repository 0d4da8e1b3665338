#pragma once

#include <QString>
#include <functional>

#include "core/localization/TextSpan.h"

namespace velqor {

// Builds the span shown for a link of a rich text, given the link's visible
// text; the caller makes the span clickable (typically by setting its link).
using SpanBuilder = std::function<TextSpan(const QString& linkText)>;

}  // namespace velqor
