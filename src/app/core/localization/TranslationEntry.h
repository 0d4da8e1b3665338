#pragma once

#include <QString>
#include <variant>

#include "core/localization/TranslationBuilder.h"

namespace velqor {

// What a lookup by key path gives: the text of a constant or composed entry,
// or the builder of an entry that takes parameters.
using TranslationEntry = std::variant<QString, TranslationBuilder>;

}  // namespace velqor
