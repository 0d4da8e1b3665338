#pragma once

#include <QString>
#include <variant>

#include "core/localization/TextSpan.h"

namespace velqor {

// What an entry builder gives: a text, or the span tree of a rich text.
using TranslationResult = std::variant<QString, TextSpan>;

}  // namespace velqor
