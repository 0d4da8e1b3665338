#pragma once

#include <QString>
#include <vector>

#include "core/localization/TranslationKind.h"
#include "core/localization/TranslationParameter.h"

namespace velqor {

// What the base (English) table says about one key path.
struct TranslationKeyInfo {
    QString path;
    TranslationKind kind = TranslationKind::text;
    std::vector<TranslationParameter> parameters;
    // Only English holds it; every locale shows the English text.
    bool englishOnly = false;
    // Reached by key path only: no typed accessor.
    bool keyPathOnly = false;
};

}  // namespace velqor
